// The enemy bullet pool: spawning, the shot builders, bullets against the
// player and the blade, movement, drawing with the burst animation, and the
// stable compaction at the end of each frame.
#pragma once

#include <cstdint>

enum BulletKind : int32_t {
    BulletNormal = 1,
    BulletLaser = 2,
};

enum BulletState : int32_t {
    BulletFree = 0,      // record not in use
    BulletFlying = 1,    // moves, hits the player, can be cut
    BulletBursting = 2,  // moves on under the burst animation; harmless
};

// One pool record; the same record serves as a spawn template.
struct Bullet {
    double X;  // centre
    double Y;
    double Vx;  // pixels per frame
    double Vy;
    int32_t Kind;       // BulletKind
    double Power;       // damage before the player's defence
    int* Graph;         // refers to an entry of g_bulletGraphs
    int32_t State;      // BulletState
    double R;           // hit radius and half the drawn side
    double BurstFrame;  // burst animation position, 0 at spawn
};

constexpr int BulletPoolSize = 1000;
constexpr int LaserColumnLength = 60;

// Live records are always counted by g_bulletCount; between frames they are
// records 0 .. g_bulletCount - 1 and every record behind them is free.
extern Bullet (&g_bullets)[BulletPoolSize];
extern int32_t& g_bulletCount;

// A new game's pool: every record free.
void ClearBullets();
// Takes the first free record and the ones after it for up to n templates;
// what does not fit into the pool is dropped.
void SpawnBullets(const Bullet* templates, int32_t n);
// One normal bullet toward the player's position at 5.5 pixels per frame.
void FireAimedShot(double x, double y, int* graph, double power, double radius);
// One normal bullet in direction index x 24 degrees at 1.9 pixels per frame.
void FireAngledShot(double x, double y, int* graph, double power, double radius, double index);
// Sixty lasers hanging down from (x, y); then every laser in the pool is
// pinned to x.
void FireLaserColumn(double x, double y, double vx, double power, int* graph, double radius);
void CollideBullets();
void MoveBullets();
// The bullets' part of a frame's draws: every burst, each advanced at once;
// then every live bullet with its burst over it, advanced again (so a burst
// runs two steps a frame). With draws false, the advances alone.
void ShowBullets(bool draws);
void CompactBullets();
