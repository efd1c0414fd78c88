#include "game/formations.h"

#include "game/boss.h"

void (*const g_formationInits[EnemyTypeCount])(EnemyGroup& group) = {
    InitVFormation, InitWaveColumn, InitFastColumn, InitSwoop, InitChaser, InitBoss,
};
void (*const g_formationThinks[EnemyTypeCount])(Enemy& enemy) = {
    ThinkVFormation, ThinkWaveColumn, ThinkFastColumn, ThinkSwoop, ThinkChaser, ThinkBoss,
};

void InitVFormation(EnemyGroup&) {}
void InitWaveColumn(EnemyGroup&) {}
void InitFastColumn(EnemyGroup&) {}
void InitSwoop(EnemyGroup&) {}
void InitChaser(EnemyGroup&) {}
void ThinkVFormation(Enemy&) {}
void ThinkWaveColumn(Enemy&) {}
void ThinkFastColumn(Enemy&) {}
void ThinkSwoop(Enemy&) {}
void ThinkChaser(Enemy&) {}
int DriftRandom() { return 0; }
