// The boss: formation 5, a shooting phase that chases the player and a laser
// phase that sweeps the screen five times.
#pragma once

#include "game/enemies.h"

void InitBoss(EnemyGroup& group);
void ThinkBoss(Enemy& boss);
