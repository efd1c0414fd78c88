#include "game/bullets.h"

Bullet g_bullets[BulletPoolSize];
int32_t g_bulletCount;

void SpawnBullets(const Bullet*, int32_t) {}
void FireAimedShot(double, double, int*, double, double) {}
void FireAngledShot(double, double, int*, double, double, double) {}
void FireLaserColumn(double, double, double, double, int*, double) {}
void CollideBullets() {}
void MoveBullets() {}
void DrawBullets() {}
void CompactBullets() {}
