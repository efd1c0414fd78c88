/*
 * Runs the enemy bullet pool as fixed records marked free, flying or bursting, with g_bulletCount
 * kept in step by FreeBullet, SpawnBullets and ClearBullets. The shot builders fill templates and
 * pass them to SpawnBullets, which writes them into the run beginning at the first free record, so
 * the pool must already be packed. CollideBullets hurts the player or turns cut bullets into
 * bursts, MoveBullets frees bullets past the bounds before moving the rest, and ShowBullets draws
 * and advances bursts until they free their records. Freed records stay in place until
 * CompactBullets closes the gaps.
 */
#include "game/bullets.h"

#include "game/blade.h"
#include "game/burst.h"
#include "game/geometry.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/title.h"
#include "game/trig.h"
#include "kit/kit.h"

namespace {

constexpr double AimedShotSpeed = 5.5;
constexpr double AngledShotSpeed = 1.9;
constexpr double AngledShotStep = 2 * GamePi / 15;  // 24 degrees
// A column of sixty lasers 8 pixels apart spans from y down to y + 472.
constexpr double LaserSpacing = 8.0;
constexpr double LaserFallSpeed = 25.0;

// A bullet further out than this is freed without moving.
constexpr double BoundLeft = -240.0;
constexpr double BoundRight = 880.0;
constexpr double BoundTop = -240.0;
constexpr double BoundBottom = 720.0;

// SP for one cut: a normal bullet gives 0.15, while cutting a whole sixty-laser column gives 60 x
// 0.0035 = 0.21.
constexpr double CutSpNormal = 0.15;
constexpr double CutSpLaser = 0.0035;
constexpr int CutVolumeNormal = 140;
constexpr int CutVolumeSpecial = 196;
constexpr int CutSoundNormal = 3;  // entry of g_seBurn
constexpr int CutSoundSpecial = 2;
constexpr int CrashVolumeOnDeath = 255;

// Only the state and the count change; the record keeps its place and data until CompactBullets
// moves live records over it.
void FreeBullet(Bullet& bullet) {
    bullet.State = BulletFree;
    g_bulletCount -= 1;
}

void FireAtAngle(double x, double y, int* graph, double power, double radius, double angle, double speed) {
    // Value-initialised, so the fields the builder leaves alone, BurstFrame among them, start at
    // zero; SpawnBullets sets State itself.
    Bullet shot{};
    shot.X = x;
    shot.Y = y;
    shot.Vx = GameCos(angle) * speed;
    shot.Vy = GameSin(angle) * speed;
    shot.Kind = BulletNormal;
    shot.Power = power;
    shot.Graph = graph;
    shot.R = radius;
    SpawnBullets(&shot, 1);
}

void HitPlayer(const Bullet& bullet) {
    // Defence lowers damage but never heals: Power 10 against Defence 4 costs 6 HP, and Power 3
    // against Defence 4 costs none, yet the hurt sound and shake still follow while HP stays above
    // 0.
    const double damage = bullet.Power - g_player.Defence;
    g_player.Hp -= damage > 0.0 ? damage : 0.0;
    if (g_player.Hp > 0.0) {
        if (g_voiceOn) PlaySound(g_voiceDamage[GetRandom(VoiceDamageCount - 1)], KitPlayBack, 1);
        PlaySound(g_seHurt, KitPlayBack, 1);
        // Leaving PlayerNormal stops CollideBullets from hitting the player again in the same
        // pass.
        g_player.State = PlayerHitShake;
    } else {
        if (g_voiceOn) PlaySound(g_voiceLose[GetRandom(VoiceLoseCount - 1)], KitPlayBack, 1);
        SetSoundVolume(CrashVolumeOnDeath, g_seCrash);
        PlaySound(g_seDeath, KitPlayBack, 1);
        g_player.State = PlayerDying;
    }
}

void CutBullet(Bullet& bullet) {
    // CollideBullets passes over bursting bullets, so on later frames they neither hurt the player
    // nor count as cut.
    bullet.State = BulletBursting;
    if (g_player.Special == SpecialNone) {
        SetSoundVolume(CutVolumeNormal, g_seBurn[CutSoundNormal]);
        PlaySound(g_seBurn[CutSoundNormal], KitPlayBack, 1);
    } else {
        SetSoundVolume(CutVolumeSpecial, g_seBurn[CutSoundSpecial]);
        PlaySound(g_seBurn[CutSoundSpecial], KitPlayBack, 1);
    }
    AddPlayerSp(g_player, bullet.Kind == BulletLaser ? CutSpLaser : CutSpNormal);
}

// The burst over the bullet, twice its drawn size.
void DrawBurst(const Bullet& bullet) {
    // R is cut to an int before doubling: with R 6.7, d is 12, giving a square 24 pixels wide.
    const int d = 2 * static_cast<int>(bullet.R);
    DrawStretchedImage(static_cast<int>(bullet.X - d), static_cast<int>(bullet.Y - d), static_cast<int>(bullet.X + d),
                       static_cast<int>(bullet.Y + d), BurstImage(bullet.BurstFrame), 1);
}

// The last step of a burst frees the record.
void StepBurst(Bullet& bullet) {
    if (AdvanceBurst(bullet.BurstFrame)) FreeBullet(bullet);
}

// A laser adds its light to what lies under it.
void DrawBullet(const Bullet& bullet) {
    const bool laser = bullet.Kind == BulletLaser;
    // Additive blending covers only the laser's own image and is switched off again before the
    // burst is drawn.
    if (laser) SetBlendMode(KitBlendAdd, 255);
    DrawStretchedImage(static_cast<int>(bullet.X - bullet.R), static_cast<int>(bullet.Y - bullet.R),
                       static_cast<int>(bullet.X + bullet.R), static_cast<int>(bullet.Y + bullet.R),
                       bullet.Graph ? *bullet.Graph : -1, 1);
    if (laser) SetBlendMode(KitBlendNone, 0);
    if (bullet.State == BulletBursting) DrawBurst(bullet);
}

}  // namespace

void ClearBullets() {
    for (Bullet& bullet : g_bullets) bullet.State = BulletFree;
    g_bulletCount = 0;
}

void SpawnBullets(const Bullet* templates, int32_t n) {
    if (g_bulletCount >= BulletPoolSize) return;
    // This relies on the live records being packed at the front, as CompactBullets leaves them, so
    // that the first free record starts a free run to the end.
    int first = 0;
    while (first < BulletPoolSize && g_bullets[first].State != BulletFree) ++first;
    // Everything behind the first free record is free while spawning runs.
    for (int32_t i = 0; i < n && first + i < BulletPoolSize; ++i) {
        const Bullet& from = templates[i];
        Bullet& to = g_bullets[first + i];
        to.X = from.X;
        to.Y = from.Y;
        to.Vx = from.Vx;
        to.Vy = from.Vy;
        to.Kind = from.Kind;
        to.Power = from.Power;
        to.Graph = from.Graph;
        to.R = from.R;
        to.State = BulletFlying;
        to.BurstFrame = 0.0;
        g_bulletCount += 1;
        // With 990 live records and a 60-laser column, records 990 to 999 are filled and the other
        // fifty templates are dropped.
        if (g_bulletCount >= BulletPoolSize) return;
    }
}

void FireAimedShot(double x, double y, int* graph, double power, double radius) {
    // The angle runs from the spawn point to the player's position at the moment of firing.
    const double angle = GameAtan2(g_player.Y - y, g_player.X - x);
    FireAtAngle(x, y, graph, power, radius, angle, AimedShotSpeed);
}

void FireAngledShot(double x, double y, int* graph, double power, double radius, double index) {
    // Index 0 fires along +x, and index 15 completes a full turn.
    FireAtAngle(x, y, graph, power, radius, index * AngledShotStep, AngledShotSpeed);
}

void FireLaserColumn(double x, double y, double vx, double power, int* graph, double radius) {
    Bullet column[LaserColumnLength];
    for (int i = 0; i < LaserColumnLength; ++i) {
        Bullet& laser = column[i];
        laser = Bullet{};
        laser.X = x;
        laser.Y = y + LaserSpacing * i;
        laser.Vx = vx;
        laser.Vy = LaserFallSpeed;
        laser.Kind = BulletLaser;
        laser.Power = power;
        laser.Graph = graph;
        laser.R = radius;
        PlaySound(g_seLaser, KitPlayBack, 1);
    }
    SpawnBullets(column, LaserColumnLength);
    // Lasers of earlier columns still in the pool move too, so every live laser takes the latest
    // column's x.
    for (Bullet& bullet : g_bullets) {
        if (bullet.State != BulletFree && bullet.Kind == BulletLaser) bullet.X = x;
    }
}

void CollideBullets() {
    for (Bullet& bullet : g_bullets) {
        if (bullet.State != BulletFlying) continue;
        // Only a player in PlayerNormal with no special running can be hit, so one pass deals at
        // most one hit.
        if (g_player.State == PlayerNormal && g_player.Special == SpecialNone &&
            CirclesTouch(bullet.X, bullet.Y, bullet.R, g_player.HitX, g_player.HitY, g_player.HitR)) {
            HitPlayer(bullet);  // the bullet flies on
        }
        if (g_player.State == PlayerDead) continue;
        for (const BladePoint& point : g_blade.Points) {
            if (CirclesTouch(bullet.X, bullet.Y, bullet.R, point.X, point.Y, point.R)) CutBullet(bullet);
        }
    }
}

void MoveBullets() {
    for (Bullet& bullet : g_bullets) {
        if (bullet.State == BulletFree) continue;
        // The bound test comes before the move, so a bullet that has just crossed a bound moves
        // once more and is freed only on the next call.
        if (bullet.X < BoundLeft || bullet.X > BoundRight || bullet.Y < BoundTop || bullet.Y > BoundBottom) {
            FreeBullet(bullet);
            continue;
        }
        bullet.X += bullet.Vx;
        bullet.Y += bullet.Vy;
    }
}

void ShowBullets(bool draws) {
    // Only records freed during this call turn free, so skipping free records
    // visits exactly those live when the call began.
    for (Bullet& bullet : g_bullets) {
        // A bullet still bursting after this pass is met again below, drawn once more and advanced
        // again.
        if (bullet.State != BulletBursting) continue;
        if (draws) DrawBurst(bullet);
        StepBurst(bullet);
    }
    for (Bullet& bullet : g_bullets) {
        if (bullet.State == BulletFree) continue;
        if (draws) DrawBullet(bullet);
        if (bullet.State == BulletBursting) StepBurst(bullet);
    }
}

void CompactBullets() {
    int to = 0;
    for (int from = 0; from < BulletPoolSize; ++from) {
        if (g_bullets[from].State == BulletFree) continue;
        // Records only move toward the front and keep their order, so the draw order among bullets
        // is unchanged.
        if (to != from) g_bullets[to] = g_bullets[from];
        ++to;
    }
    for (int i = to; i < BulletPoolSize; ++i) g_bullets[i].State = BulletFree;
}
