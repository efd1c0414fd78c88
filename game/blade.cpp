/*
 * Turns the blade about the player by quarter turns and keeps 22 hit circles along it for cutting
 * enemies. Each UpdateBlade centres the image on the shaken player, starts a turn if the blade is
 * idle and one button was pressed, then moves the angle π/8 toward BladeTargetAngle(Step). The
 * points are rebuilt last, so the cuts in HitEnemiesWithBlade and the drawn circles both use this
 * frame's angle. A cut changes the enemy's state, plays a sound and adds SP to g_player.
 */
#include "game/blade.h"

#include "game/enemies.h"
#include "game/geometry.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/trig.h"
#include "kit/kit.h"

// The game's pi, not pi to full precision, sets the timing of the turns.
const double g_quarterAngles[QuarterCount] = {0.0, GamePi / 2, GamePi, GamePi * 3 / 2};

namespace {

constexpr double FullTurn = 2 * GamePi;
constexpr double TurnSpeed = GamePi / 8;  // a quarter of a quarter turn per frame
constexpr double PointRadius = 8.0;
constexpr double PointFirstGap = 8.0;
constexpr double PointSpacing = 4.0;
constexpr int CutVolume = 196;
constexpr double CutSp = 0.15;

// The image's top left, so that its centre lies on the shaken player.
void CentreOn(Blade& blade, const Player& player) {
    // The shake moves the image sideways only; halving by shift truncates odd widths.
    blade.X = (player.X + player.ShakeX) - (blade.W >> 1);
    blade.Y = player.Y - (blade.H >> 1);
}

void StartTurn(Blade& blade, const Player& player) {
    if (blade.Turn != TurnIdle) return;
    // A count of exactly 1 on one side and 0 on the other starts a turn. Both sides, or a count
    // above 1, start nothing, and nothing starts while a turn runs.
    const bool left = player.BladeLeftCount == 1 && player.BladeRightCount == 0;
    const bool right = player.BladeLeftCount == 0 && player.BladeRightCount == 1;
    if (!left && !right) return;
    PlaySound(g_seSwing, KitPlayBack, 1);
    blade.Step += left ? -1 : 1;
    blade.Turn = left ? TurnNegative : TurnPositive;
}

// The angle accumulates from the last target; the frame after it reaches or
// passes the target sets it exactly and ends the turn.
void StepTurn(Blade& blade) {
    // From 0 toward π/2 the angle goes π/8, π/4, 3π/8, then about π/2 over four frames. The next
    // frame finds it no longer below the target, or past it by rounding, and snaps it.
    const double target = BladeTargetAngle(blade.Step);
    if (blade.Turn == TurnPositive) {
        if (target > blade.Angle) {
            blade.Angle += TurnSpeed;
        } else {
            blade.Angle = target;
            blade.Turn = TurnIdle;
        }
    } else if (blade.Turn == TurnNegative) {
        if (blade.Angle > target) {
            blade.Angle -= TurnSpeed;
        } else {
            blade.Angle = target;
            blade.Turn = TurnIdle;
        }
    }
}

// Point i starts 8 + 4i pixels straight above the centre: point 0 at 8, point 21 at 92. Each is
// then rotated about the centre; dx comes out zero, so X = cx - s·dy and Y = cy + c·dy. At π/2
// point 0 lands 8 pixels to the right.
void BuildPoints(Blade& blade, const Player& player) {
    const double cx = player.X + player.ShakeX;
    const double cy = player.Y;
    const double c = GameCos(blade.Angle);
    const double s = GameSin(blade.Angle);
    for (int i = 0; i < BladePointCount; ++i) {
        BladePoint& point = blade.Points[i];
        point.X = cx;
        point.Y = cy - PointSpacing * i - PointFirstGap;
        point.R = PointRadius;
        const double dx = (point.X - player.X) - player.ShakeX;
        const double dy = point.Y - cy;
        point.X = (c * dx - s * dy) + player.X + player.ShakeX;
        point.Y = (s * dx + c * dy) + cy;
    }
}

// Tests against the enemy's current hit radius, HitRNow.
bool Touches(const BladePoint& point, const Enemy& enemy) {
    return CirclesTouch(enemy.X, enemy.Y, enemy.HitRNow, point.X, point.Y, point.R);
}

// The enemy leaves EnemyAlive, so later points this frame skip it and each enemy is cut at most
// once. Every cut adds 0.15 SP.
void Cut(Enemy& enemy) {
    enemy.State = EnemyHit;
    const int sound = g_player.Special != SpecialNone ? g_seLightning : g_seCrash;
    SetSoundVolume(CutVolume, sound);
    PlaySound(sound, KitPlayBack, 1);
    AddPlayerSp(g_player, CutSp);
}

}  // namespace

// The magnitude splits into full turns plus a quarter: step 5 gives 2π + π/2, and step -6 gives
// -(2π + π). Widening to 64 bits keeps the negation of the lowest int32 from overflowing.
double BladeTargetAngle(int32_t step) {
    if (step == 0) return 0.0;
    const int64_t magnitude = step < 0 ? -static_cast<int64_t>(step) : step;
    const double angle =
        static_cast<double>(magnitude / QuarterCount) * FullTurn + g_quarterAngles[magnitude % QuarterCount];
    return step < 0 ? -angle : angle;
}

void StartBlade(Blade& blade, const Player& player) {
    // Points are built here so the first frame's cuts already have positions.
    blade.Angle = 0.0;
    blade.Step = 0;
    blade.Turn = TurnIdle;
    CentreOn(blade, player);
    BuildPoints(blade, player);
}

void UpdateBlade(Blade& blade, Player& player) {
    CentreOn(blade, player);
    StartTurn(blade, player);
    StepTurn(blade);
    BuildPoints(blade, player);
}

void DrawBlade(const Blade& blade) {
    if (g_player.State == PlayerDead) return;
    // The draw position is the image centre, rebuilt from the top left stored by CentreOn.
    DrawRotatedImage(static_cast<int>(blade.X) + (blade.W >> 1), static_cast<int>(blade.Y) + (blade.H >> 1), 1.0,
                     blade.Angle, *blade.Graph, 1, 0);
    // The circles shown are the ones the cuts test, special attack or not.
    if (!g_showHitCircles) return;
    const KitColour red = GetColour(255, 0, 0);
    for (const BladePoint& point : blade.Points) {
        DrawCircle(static_cast<int>(point.X), static_cast<int>(point.Y), static_cast<int>(point.R), red, 0, 1);
    }
}

void HitEnemiesWithBlade(Blade& blade) {
    if (g_groupCount <= 0) return;
    for (EnemyGroup& group : g_groups) {
        for (const BladePoint& point : blade.Points) {
            // Groups with no live members are skipped for every point.
            if (group.AliveCount <= 0) continue;
            for (Enemy& enemy : group.Members) {
                if (enemy.State == EnemyAlive && Touches(point, enemy)) Cut(enemy);
            }
        }
    }
}
