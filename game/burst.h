// The burst animation that the dying player, exploding enemies and bursting
// bullets share: tiles 0 to 4 of g_burnGraphs, a quarter of a tile a step
// (tile 5 is never shown).
#pragma once

#include <cstdint>

#include "game/graphics.h"

constexpr double BurstStep = 0.25;
constexpr double BurstEnd = 5.0;

// One step on; true when that step has ended the animation.
inline bool AdvanceBurst(double& frame) {
    frame += BurstStep;
    return frame >= BurstEnd;
}

inline int32_t BurstImage(double frame) { return g_burnGraphs[static_cast<int>(frame)]; }
