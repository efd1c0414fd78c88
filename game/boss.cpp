#include "game/boss.h"

void InitBoss(EnemyGroup&) {}
void ThinkBoss(Enemy&) {}
