#include "tests/game/autopilot.h"

#include <cmath>

#include "game/blade.h"
#include "game/boss.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/player.h"
#include "kit/kit.h"
#include "tests/double/kit_double.h"

namespace {

// The lowest row the player can stand on keeps a chaser, which backs away
// from anything within 200 pixels, on the screen above it.
constexpr double BottomRow = 480.0;
// A point of the blade has radius 8; the flight cuts what it passes this
// close to, sideways, whatever the blade's turn.
constexpr double BladePointR = 8.0;

void Hold(int key, bool down) { kd::g.keys[key] = down ? 1 : 0; }

// A press the game sees fresh: down one frame, up the next.
void Tap(int key, bool want) { Hold(key, want && !kd::g.keys[key]); }

bool Living(const Enemy& m) { return m.State == EnemyAlive || m.State == EnemyHit; }

const Enemy* FindLeader(void (*think)(Enemy&)) {
    for (int s = 0; s < g_groupCount; ++s) {
        const Enemy& m = g_groups[s].Members[0];
        if (m.Think == think && Living(m)) return &m;
    }
    return nullptr;
}

bool SpecialReady() {
    const Player& p = g_player;
    return p.Sp >= SpecialAttackCost && p.Special == SpecialNone &&
           (p.State == PlayerNormal || p.State == PlayerHitShake);
}

// The flight goes straight up from here: does it pass through the enemy?
bool InFlightPath(const Enemy& m) {
    return m.Y < g_player.Y && std::fabs(m.X - g_player.X) <= m.HitRSpecial + BladePointR;
}

}  // namespace

const Enemy* FindBoss() { return FindLeader(ThinkBoss); }

const Enemy* FindChaser() { return FindLeader(ThinkChaser); }

const Enemy* FindPrey() {
    const Enemy* best = nullptr;
    double bestD2 = 0.0;
    for (int s = 0; s < g_groupCount; ++s) {
        for (const Enemy& m : g_groups[s].Members) {
            if (!Living(m)) continue;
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
    const Enemy* target = nullptr;
    if (const Enemy* boss = FindBoss()) {
        target = boss;
        if (boss->Mode == ModeLaser) {
            SteerToward(boss->X + (boss->Vx < 0.0 ? 40.0 : -40.0), boss->Y + 50.0);
        } else {
            SteerToward(boss->X, boss->Y + 60.0);
        }
    } else if (const Enemy* chaser = FindChaser()) {
        target = chaser;
        SteerToward(chaser->X, BottomRow);
    } else if (const Enemy* prey = FindPrey()) {
        SteerToward(prey->X, prey->Y + 50.0);
    } else {
        SteerToward(320.0, 400.0);
    }
    Tap(KeyX, target && SpecialReady() && InFlightPath(*target));
}
