#include "tests/game/autopilot.h"

#include "game/blade.h"
#include "game/boss.h"
#include "game/enemies.h"
#include "game/player.h"
#include "kit/kit.h"
#include "tests/double/kit_double.h"

namespace {

void Hold(int key, bool down) { kd::g.keys[key] = down ? 1 : 0; }

}  // namespace

const Enemy* FindBoss() {
    for (int s = 0; s < g_groupCount; ++s) {
        const Enemy& m = g_groups[s].Members[0];
        if (m.Think == ThinkBoss && m.State != EnemyDead) return &m;
    }
    return nullptr;
}

const Enemy* FindPrey() {
    const Enemy* best = nullptr;
    double bestD2 = 0.0;
    for (int s = 0; s < g_groupCount; ++s) {
        for (const Enemy& m : g_groups[s].Members) {
            if (m.State != EnemyAlive && m.State != EnemyHit) continue;
            if (m.Y < 0.0 || m.Y > 480.0 || m.X < 0.0 || m.X > 640.0) continue;
            const double dx = m.X - g_player.X;
            const double dy = m.Y - g_player.Y;
            const double d2 = dx * dx + dy * dy;
            if (!best || d2 < bestD2) {
                best = &m;
                bestD2 = d2;
            }
        }
    }
    return best;
}

void SteerToward(double x, double y) {
    const double dead = 4.0;
    Hold(KeyLeft, x < g_player.X - dead);
    Hold(KeyRight, x > g_player.X + dead);
    Hold(KeyUp, y < g_player.Y - dead);
    Hold(KeyDown, y > g_player.Y + dead);
    Hold(KeyC, g_blade.Turn == TurnIdle && !kd::g.keys[KeyC]);
}

void HuntStep() {
    if (const Enemy* boss = FindBoss()) {
        if (boss->Mode == ModeLaser) {
            SteerToward(boss->X + (boss->Vx < 0.0 ? 40.0 : -40.0), boss->Y + 50.0);
        } else {
            SteerToward(boss->X, boss->Y + 60.0);
        }
    } else if (const Enemy* prey = FindPrey()) {
        SteerToward(prey->X, prey->Y + 50.0);
    } else {
        SteerToward(320.0, 400.0);
    }
}
