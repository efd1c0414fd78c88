// The start every game-logic fixture shares: a fresh test double with the
// game's pictures and sounds loaded into it, and those loads left out of the
// record so that tests see only the calls they cause.
#pragma once

#include "game/graphics.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"

inline void ResetWithLoadedAssets() {
    kd::Reset();
    LoadGraphics();
    LoadSounds();
    kd::g.calls.clear();
}
