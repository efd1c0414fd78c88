#include "game/blade.h"

Blade g_blade;
const double g_quarterAngles[QuarterCount] = {0.0, 1.570796327, 3.141592654, 4.712388981};

void UpdateBlade(Blade&, Player&) {}
void DrawBlade(Blade&) {}
void HitEnemiesWithBlade(Blade&) {}
double BladeTargetAngle(int32_t) { return 0.0; }
