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
