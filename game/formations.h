// The five ordinary formations: how each lays out its members and how each
// member moves and fires; the tables that also hold the boss's pair.
#pragma once

#include <cstdint>

#include "game/enemies.h"

extern void (*const g_formationInits[EnemyTypeCount])(EnemyGroup& group);
extern void (*const g_formationThinks[EnemyTypeCount])(Enemy& enemy);

void InitVFormation(EnemyGroup& group);
void InitWaveColumn(EnemyGroup& group);
void InitFastColumn(EnemyGroup& group);
void InitSwoop(EnemyGroup& group);
void InitChaser(EnemyGroup& group);

// How the chaser and the boss keep their distance: speeds in pixels per
// frame, distances squared.
struct KeepDistance {
    double ApproachSpeed;
    double RetreatSpeed;
    double NearSq;  // a call that starts nearer to a living player turns to retreat
    double FarSq;   // a call that starts farther turns to approach
};
// One step toward the player's position or away from it, by the direction
// and distance taken where the enemy stands at the start of the call; the
// call that turns to retreat still takes its approach step first.
void ApproachAndRetreat(Enemy& enemy, const KeepDistance& keep);

void ThinkVFormation(Enemy& enemy);
void ThinkWaveColumn(Enemy& enemy);
void ThinkFastColumn(Enemy& enemy);
void ThinkSwoop(Enemy& enemy);
void ThinkChaser(Enemy& enemy);

// The V formation's drift generator: our own, never seeded, so the same
// sequence at every start; 0 .. 32767. Separate from the kit's generator.
constexpr int DriftRandomMax = 32767;
int DriftRandom();
extern uint32_t& g_driftState;  // 1 at start
