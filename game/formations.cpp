/*
 * Lays out and moves the five ordinary formations. A group's set-up, picked from g_formationInits
 * by type, copies that type's template from g_enemyTypes into its members and places them. Each
 * member's behaviour, picked from g_formationThinks, then moves it one step per call, keeps its
 * hit circle on its centre and counts Frame toward its next shot. Shots carry the enemy's position
 * and Power and go to SpawnBullets or FireAngledShot. Set-up choices come from the kit's
 * GetRandom; the V formation's shot drift comes from DriftRandom's own state.
 */
#include "game/formations.h"

#include <cstdint>

#include "game/boss.h"
#include "game/bullets.h"
#include "game/geometry.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/trig.h"
#include "kit/kit.h"

// Indexed by type number 0 to 5 in FormationType order; slot 5, BossType, holds the boss's set-up
// and behaviour.
void (*const g_formationInits[EnemyTypeCount])(EnemyGroup& group) = {
    InitVFormation, InitWaveColumn, InitFastColumn, InitSwoop, InitChaser, InitBoss,
};
void (*const g_formationThinks[EnemyTypeCount])(Enemy& enemy) = {
    ThinkVFormation, ThinkWaveColumn, ThinkFastColumn, ThinkSwoop, ThinkChaser, ThinkBoss,
};

namespace {

// Template numbers in g_enemyTypes; the same numbers index the two tables above.
enum FormationType { TypeV = 0, TypeWave = 1, TypeFast = 2, TypeSwoop = 3, TypeChaser = 4 };

constexpr int ScreenW = KitScreenWidth;
constexpr double ShotRadius = 8.0;

constexpr double VFallSpeed = 0.5;
constexpr int32_t VShotFrames = 30;
constexpr int VDriftValues = 21;
constexpr int VDriftCentre = 10;
constexpr double VDriftScale = 10.0;
constexpr double VShotFall = 1.0;
constexpr int VShotTile = 4;

constexpr double WaveSwing = 20.0;
constexpr double WaveSpacing = 1.4;                 // image heights between members
constexpr double WaveBasePeriods = 4 * GamePi;      // two turns over the column
constexpr double WaveFrequency = 2 * GamePi / 100;  // a period per 100 pixels
constexpr double WaveFallSpeed = 1.2;
constexpr int32_t ColumnShotFrames = 15;
constexpr double ColumnShotSpeed = 1.0;
constexpr int WaveShotTile = 4;

constexpr double FastSpacing = 48.0;
constexpr double FastFallSpeed = 2.5;
constexpr int FastShotTile = 1;

constexpr int SwoopHeightMax = 128;
constexpr int SwoopSideDrawMax = 10000;
constexpr int SwoopFromRightFrom = 5000;
constexpr double SwoopSpacing = 32.0;
constexpr double SwoopCurve = 0.0046875;
constexpr double SwoopMirrorSlope = 6.0;  // the mirror about x = 320
// 1920 = 640 * 640 * SwoopCurve and 6 = 2 * 640 * SwoopCurve, so the right-hand path at x equals
// the left-hand path at 640 - x.
constexpr double SwoopMirrorLift = 1920.0;
constexpr double SwoopSpeed = 2.5;
constexpr int32_t SwoopShotFrames = 100;
constexpr double SwoopFanAngle = GamePi / 6;  // 30 degrees
constexpr int SwoopShotTile = 2;
constexpr int SwoopShotCount = 3;

constexpr double ChaserStartY = -48.0;
// It backs off within 200 pixels of the player and closes in again beyond 450.
constexpr double InitChaserNearSq = 200.0 * 200.0;
constexpr double InitChaserFarSq = 450.0 * 450.0;
constexpr KeepDistance ChaserDistance = {1.2, 3.5, InitChaserNearSq, InitChaserFarSq};
constexpr int32_t ChaserShotEvery = 5;
constexpr int ChaserShotTile = 0;
constexpr double ChaserShotRadius = 10.0;

// Copies template n into the first count members and frees the others.
void FillGroup(EnemyGroup& group, int n, int32_t count) {
    // Both counts start at count; a member past it only has State set to dead, and its other
    // fields stay as they were.
    group.MemberCount = count;
    group.AliveCount = count;
    for (int k = 0; k < GroupMemberCount; ++k) {
        if (k < count) {
            group.Members[k] = g_enemyTypes[n];
        } else {
            group.Members[k].State = EnemyDead;
        }
    }
}

// Moves the hit circle's centre along with the enemy.
void Place(Enemy& enemy, double x, double y) {
    enemy.X = x;
    enemy.Y = y;
    enemy.HitX = x;
    enemy.HitY = y;
}

// Called after each move so the hit circle follows the enemy's new centre.
void HoldHitCircle(Enemy& enemy) {
    enemy.HitX = enemy.X;
    enemy.HitY = enemy.Y;
}

// A normal bullet leaving the enemy's centre with the given velocity, the enemy's Power and radius
// 8. Its picture is a pointer into g_bulletGraphs, so tile must be 0 to 5.
Bullet ShotFrom(const Enemy& enemy, double vx, double vy, int tile) {
    Bullet shot{};
    shot.X = enemy.X;
    shot.Y = enemy.Y;
    shot.Vx = vx;
    shot.Vy = vy;
    shot.Kind = BulletNormal;
    shot.Power = enemy.Power;
    shot.Graph = &g_bulletGraphs[tile];
    shot.R = ShotRadius;
    return shot;
}

// The columns fire sideways, toward the player's side.
void FireSideways(const Enemy& enemy, int tile) {
    // An enemy level with the player (equal x) fires to the right.
    const double vx = enemy.X <= g_player.X ? ColumnShotSpeed : -ColumnShotSpeed;
    const Bullet shot = ShotFrom(enemy, vx, 0.0, tile);
    SpawnBullets(&shot, 1);
}

// Example: y = 25 gives sin(25 * 2π / 100) = sin(π/2) = 1, so x = baseX + 20.
double WaveX(double y, double baseX) { return GameSin(y * WaveFrequency) * WaveSwing + baseX; }

double SwoopY(double x, double dir, double offset) {
    // From the left: x = 0 gives y = offset, and x = 320 gives 102400 * 0.0046875 + offset = 480 +
    // offset.
    if (dir == -1.0) return (x * x) * SwoopCurve + offset;
    return ((x * x) * SwoopCurve - x * SwoopMirrorSlope) + SwoopMirrorLift + offset;
}

}  // namespace

int DriftRandom() {
    // The unsigned state wraps modulo 2^32; the result keeps bits 16 to 30.
    g_driftState = g_driftState * 1103515245u + 12345u;
    return static_cast<int>((g_driftState >> 16) & DriftRandomMax);
}

void InitVFormation(EnemyGroup& group) {
    FillGroup(group, TypeV, GroupMemberCount);
    const int32_t w = group.Members[0].W;
    const int32_t h = group.Members[0].H;
    // Half of nine image widths, so the outermost members, 4 w from the leader, stay at least w /
    // 2 inside. With w = 32, b = 144, and the leftmost centre is at least 144 - 128 = 16.
    const int32_t b = (9 * w) / 2;
    // An image too wide for the screen gives a bound of 0 or less: the kit
    // then returns 0 and the leader stands at b.
    const int32_t leaderX = b + GetRandom(ScreenW - 2 * b);
    // The halving is integer before the sign change: h = 33 gives -16.
    const double leaderY = -(h / 2);
    Place(group.Members[8], leaderX, leaderY);
    // Member 2j goes left and member 2j + 1 goes right, each row one width further out and one
    // height higher, so the V opens upward behind its leader, member 8.
    for (int j = 0; j < 4; ++j) {
        const double y = leaderY - (j + 1) * h;
        Place(group.Members[2 * j], leaderX - (j + 1) * w, y);
        Place(group.Members[2 * j + 1], leaderX + (j + 1) * w, y);
    }
}

void InitWaveColumn(EnemyGroup& group) {
    FillGroup(group, TypeWave, GroupMemberCount);
    const int a = GetRandom(ScreenW);
    double s = 0.0;
    for (int i = 0; i < GroupMemberCount; ++i) {
        Enemy& member = group.Members[i];
        // s advances by 4π / 9 per member, so the nine column centres swing ±20 px about a over
        // two full turns.
        member.BaseX = GameSin(s) * WaveSwing + a;
        // Stand where the first behaviour call will put it, not at the
        // template's -1 for the set-up frame.
        const double y = (-member.H * WaveSpacing) * i;
        Place(member, WaveX(y, member.BaseX), y);
        s = s + WaveBasePeriods / group.MemberCount;
    }
}

void InitFastColumn(EnemyGroup& group) {
    FillGroup(group, TypeFast, GroupMemberCount);
    const int a = GetRandom(ScreenW);
    // One straight column 48 px apart: member 0 at y = 0, member 8 at -384.
    for (int i = 0; i < GroupMemberCount; ++i) Place(group.Members[i], a, -FastSpacing * i);
}

void InitSwoop(EnemyGroup& group) {
    FillGroup(group, TypeSwoop, GroupMemberCount);
    const int a = GetRandom(SwoopHeightMax);
    const int d = GetRandom(SwoopSideDrawMax);
    // A d of 5000 or more brings the group in from the right.
    const double dir = d >= SwoopFromRightFrom ? 1.0 : -1.0;
    for (int i = 0; i < GroupMemberCount; ++i) {
        Enemy& member = group.Members[i];
        member.Dir = dir;
        member.BaseYOffset = a;
        // Members trail 32 px apart beyond the edge they enter from.
        const double x = dir == -1.0 ? -SwoopSpacing * i : ScreenW + SwoopSpacing * i;
        Place(member, x, SwoopY(x, dir, a));
    }
}

void InitChaser(EnemyGroup& group) {
    // A single chaser; the other eight slots are marked dead.
    FillGroup(group, TypeChaser, 1);
    const int a = GetRandom(ScreenW);
    Place(group.Members[0], a, ChaserStartY);
}

void ThinkVFormation(Enemy& enemy) {
    enemy.Y = enemy.Y + VFallSpeed;
    // X never changes, so only HitY needs to follow.
    enemy.HitY = enemy.Y;
    enemy.Frame = enemy.Frame + 1;
    // With Frame reset to 0, this fires on every 31st call.
    if (enemy.Frame > VShotFrames) {
        // r % 21 - 10 lies in -10 .. 10, so vx runs from -1.0 to 1.0 in tenths.
        const double vx = ((DriftRandom() % VDriftValues) - VDriftCentre) / VDriftScale;
        const Bullet shot = ShotFrom(enemy, vx, VShotFall, VShotTile);
        SpawnBullets(&shot, 1);
        enemy.Frame = 0;
    }
}

void ThinkWaveColumn(Enemy& enemy) {
    // X is taken from Y before Y advances, so the first call leaves the set-up's x unchanged.
    enemy.X = WaveX(enemy.Y, enemy.BaseX);
    enemy.Y = enemy.Y + WaveFallSpeed;
    HoldHitCircle(enemy);
    enemy.Frame = enemy.Frame + 1;
    // Fires on every 16th call after a reset.
    if (enemy.Frame > ColumnShotFrames) {
        FireSideways(enemy, WaveShotTile);
        enemy.Frame = 0;
    }
}

void ThinkFastColumn(Enemy& enemy) {
    enemy.Y = enemy.Y + FastFallSpeed;
    HoldHitCircle(enemy);
    enemy.Frame = enemy.Frame + 1;
    if (enemy.Frame > ColumnShotFrames) {
        FireSideways(enemy, FastShotTile);
        enemy.Frame = 0;
    }
}

void ThinkSwoop(Enemy& enemy) {
    // From the left it moves right, and from the right it moves left, 2.5 px per call; y is then
    // read off its path.
    enemy.X = enemy.Dir == -1.0 ? enemy.X + SwoopSpeed : enemy.X - SwoopSpeed;
    enemy.Y = SwoopY(enemy.X, enemy.Dir, enemy.BaseYOffset);
    HoldHitCircle(enemy);
    enemy.Frame = enemy.Frame + 1;
    // No shot while Hp is not positive. Frame keeps counting meanwhile, so the first later call
    // with Hp above 0 fires.
    if (enemy.Frame > SwoopShotFrames && enemy.Hp > 0.0) {
        // One shot aimed at the player and two more 30 degrees to either side, each at unit speed
        // from cos and sin.
        const double a = GameAtan2(g_player.Y - enemy.Y, g_player.X - enemy.X);
        const double angles[SwoopShotCount] = {a, a - SwoopFanAngle, a + SwoopFanAngle};
        Bullet fan[SwoopShotCount];
        for (int k = 0; k < SwoopShotCount; ++k) {
            fan[k] = ShotFrom(enemy, GameCos(angles[k]), GameSin(angles[k]), SwoopShotTile);
        }
        SpawnBullets(fan, SwoopShotCount);
        enemy.Frame = 0;
    }
}

void ApproachAndRetreat(Enemy& enemy, const KeepDistance& keep) {
    const double a = GameAtan2(g_player.Y - enemy.Y, g_player.X - enemy.X);
    const double dx = enemy.X - g_player.X;
    const double dy = enemy.Y - g_player.Y;
    const double d2 = dx * dx + dy * dy;
    if (enemy.Mode == ModeApproach) {
        enemy.X = enemy.X + GameCos(a) * keep.ApproachSpeed;
        enemy.Y = enemy.Y + GameSin(a) * keep.ApproachSpeed;
        if (d2 < keep.NearSq && g_player.State != PlayerDead) enemy.Mode = ModeRetreat;
    }
    if (enemy.Mode == ModeRetreat) {
        enemy.X = enemy.X - GameCos(a) * keep.RetreatSpeed;
        enemy.Y = enemy.Y - GameSin(a) * keep.RetreatSpeed;
        if (d2 > keep.FarSq) enemy.Mode = ModeApproach;
    }
}

void ThinkChaser(Enemy& enemy) {
    ApproachAndRetreat(enemy, ChaserDistance);
    enemy.Frame = CountUp(enemy.Frame);
    HoldHitCircle(enemy);
    // A shot on each call where the counted Frame is a multiple of 5; ShotIndex rises by one per
    // shot and is passed along with it.
    if (enemy.Frame % ChaserShotEvery == 0) {
        FireAngledShot(enemy.X + enemy.W / 2, enemy.Y, &g_bulletGraphs[ChaserShotTile], enemy.Power, ChaserShotRadius,
                       enemy.ShotIndex);
        enemy.ShotIndex = enemy.ShotIndex + 1.0;
    }
}
