#include "game/enemies.h"

Enemy g_enemyTypes[EnemyTypeCount];
EnemyGroup g_groups[GroupSlotCount];
int32_t g_groupCount;

bool LoadEnemyTypes() { return true; }
void UpdateEnemyGroups() {}
void SpawnEnemyGroup() {}
void ApplyEnemyDamage() {}
void DrawEnemyGroups() {}
void CompactEnemyGroups() {}
void DrawEnemy(Enemy&) {}
void DamageEnemy(Enemy&) {}
