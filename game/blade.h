// The blade: turns about the player in quarter turns, carries 22 hit points
// along its length, and cuts the enemies it touches.
#pragma once

#include <cstdint>

struct Player;

enum BladeTurn : int32_t {
    TurnIdle = 0,
    TurnNegative = 1,  // after a blade-left press
    TurnPositive = 2,  // after a blade-right press
};

struct BladePoint {
    double X;
    double Y;
    double R;
};

constexpr int BladePointCount = 22;
constexpr int QuarterCount = 4;

struct Blade {
    double X;        // left edge of the image before turning
    double Y;        // top edge of the image before turning
    double Angle;    // radians, clockwise on screen; never wrapped
    int32_t Step;    // target orientation in quarter turns, unbounded
    int32_t Turn;    // BladeTurn
    int32_t* Graph;  // refers to g_bladeGraph
    int32_t W;
    int32_t H;
    BladePoint Points[BladePointCount];  // point 0 nearest the player
    void (*Update)(Blade& blade, Player& player);
    void (*Draw)(const Blade& blade);
};

extern Blade& g_blade;
extern const double g_quarterAngles[QuarterCount];

// A new game's blade: upright over the player, at rest.
void StartBlade(Blade& blade, const Player& player);
void UpdateBlade(Blade& blade, Player& player);
void DrawBlade(const Blade& blade);
void HitEnemiesWithBlade(Blade& blade);

// The angle that step s turns the blade to.
double BladeTargetAngle(int32_t step);
