/*
 * Runs the boss in two alternating phases timed by BossTimer, which ThinkBoss counts up each
 * frame. Below 600, a volley every fifth Frame fires two aimed shots and an angled pair from its
 * two sides while it keeps its distance. From 600 it moves to H/2 + 5, fires a laser column every
 * frame and sweeps across the screen five times. The timer then resets and shooting resumes. The
 * hit position follows the body after each move, and at Hp ≤ 0 every flying bullet bursts.
 */
#include "game/boss.h"

#include "game/bullets.h"
#include "game/formations.h"
#include "game/graphics.h"
#include "game/player.h"
#include "kit/kit.h"

namespace {

constexpr double BossStartX = KitScreenWidth / 2;
// The boss enters from well above the top edge.
constexpr double BossStartY = -333.0;

constexpr int32_t ShootingPhaseEnd = 600;  // BossTimer from which the lasers run
constexpr int32_t VolleyEvery = 5;
constexpr int ShotTile = 2;
constexpr double ShotRadius = 10.0;
constexpr int LaserTile = 3;
constexpr double LaserRadius = 16.0;

// The boss's own pair, with the same values as the chaser's.
constexpr double InitBossNearSq = 200.0 * 200.0;
constexpr double InitBossFarSq = 450.0 * 450.0;
constexpr KeepDistance BossDistance = {1.2, 5.5, InitBossNearSq, InitBossFarSq};
constexpr double RiseSpeed = 5.5;
constexpr int32_t TargetBelowTop = 5;
constexpr double SweepSpeed = 3.3;
constexpr double SweepLeftEdge = 0.0;
constexpr double SweepRightEdge = KitScreenWidth;
constexpr int32_t SweepsPerLaserPhase = 5;

// The two shots use opposite signs of ShotIndex, which each volley raises by one.
void FireAngledPair(const Enemy& boss) {
    const double half = boss.W / 2;
    FireAngledShot(boss.X - half, boss.Y, &g_bulletGraphs[ShotTile], boss.Power, ShotRadius, -boss.ShotIndex);
    FireAngledShot(boss.X + half, boss.Y, &g_bulletGraphs[ShotTile], boss.Power, ShotRadius, boss.ShotIndex);
}

void ShootingPhase(Enemy& boss) {
    boss.Frame = CountUp(boss.Frame);
    if (boss.Frame % VolleyEvery == 0) {
        const double half = boss.W / 2;
        FireAimedShot(boss.X - half, boss.Y, &g_bulletGraphs[ShotTile], boss.Power, ShotRadius);
        FireAimedShot(boss.X + half, boss.Y, &g_bulletGraphs[ShotTile], boss.Power, ShotRadius);
        FireAngledPair(boss);
        boss.ShotIndex += 1;
    }
    ApproachAndRetreat(boss, BossDistance);
}

// Each edge crossing counts one sweep. Counts 0, 2 and 4 move left and 1 and 3 move right, so the
// fifth crossing ends past the left edge.
void Sweep(Enemy& boss) {
    const int32_t c = boss.SweepCount;
    if (c % 2 == 0) {
        boss.Vx = -SweepSpeed;
        boss.X -= SweepSpeed;
        if (boss.X < SweepLeftEdge) boss.SweepCount = c + 1;
    } else {
        boss.Vx = SweepSpeed;
        boss.X += SweepSpeed;
        if (boss.X > SweepRightEdge) boss.SweepCount = c + 1;
    }
}

void LaserPhase(Enemy& boss) {
    // With H 100 the target is 55. From Y 70 the boss goes 64.5, then 59, then clamps to 55. Mode
    // is set during the move, so the arrival frame skips the branch below and the boss fires the
    // next frame.
    const int32_t target = boss.H / 2 + TargetBelowTop;
    if (boss.Y != target) {
        if (boss.Y > target) {
            boss.Y -= RiseSpeed;
            if (boss.Y < target) boss.Y = target;
        } else {
            boss.Y += RiseSpeed;
            if (boss.Y > target) boss.Y = target;
        }
        boss.Mode = ModeLaser;
        return;
    }
    if (boss.Mode != ModeLaser) {
        // Already at the target height when the phase began: start sweeping
        // from the next frame rather than standing still.
        boss.Mode = ModeLaser;
        return;
    }
    // The column takes the Vx set by last frame's Sweep, since Sweep runs after it.
    FireLaserColumn(boss.X, boss.Y, boss.Vx, boss.Power, &g_bulletGraphs[LaserTile], LaserRadius);
    boss.Frame = CountUp(boss.Frame);
    if (boss.Frame % VolleyEvery == 0) {
        FireAngledPair(boss);
        boss.ShotIndex += 1;
    }
    Sweep(boss);
    // Resetting the timer and the count sends the next frame back into the shooting phase, and the
    // next laser phase starts from sweep 0.
    if (boss.SweepCount == SweepsPerLaserPhase) {
        boss.BossTimer = 0;
        boss.SweepCount = 0;
        boss.Mode = ModeApproach;
    }
}

}  // namespace

// The boss is copied from its type as the only member, and the remaining slots are marked dead.
void InitBoss(EnemyGroup& group) {
    group.MemberCount = 1;
    group.AliveCount = 1;
    group.Members[0] = g_enemyTypes[BossType];
    for (int k = 1; k < GroupMemberCount; ++k) group.Members[k].State = EnemyDead;
    Enemy& boss = group.Members[0];
    boss.X = BossStartX;
    boss.Y = BossStartY;
    boss.HitX = BossStartX;
    boss.HitY = BossStartY;
}

void ThinkBoss(Enemy& boss) {
    boss.BossTimer = CountUp(boss.BossTimer);
    if (boss.BossTimer < ShootingPhaseEnd) {
        ShootingPhase(boss);
    } else {
        LaserPhase(boss);
    }
    // The hit position is copied after moving, so collisions use this frame's place.
    boss.HitX = boss.X;
    boss.HitY = boss.Y;
    if (boss.Hp <= 0.0) {
        // Its death bursts every bullet still flying, fresh ones included.
        for (Bullet& bullet : g_bullets) {
            if (bullet.State == BulletFlying) bullet.State = BulletBursting;
        }
    }
}
