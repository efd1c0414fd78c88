// Where every game-logic fixture starts: a fresh test double and the game's
// state as the program starts, the pad input's included (the one reset the
// game itself uses); with the pictures and sounds loaded where a test draws
// or plays them, those loads left out of the record.
#pragma once

#include "game/graphics.h"
#include "game/sounds.h"
#include "game/state.h"
#include "tests/double/kit_double.h"

inline void ResetToProgramStart() {
    kd::Reset();
    ResetGameState();
}

inline void ResetWithLoadedAssets() {
    ResetToProgramStart();
    LoadGraphics();
    LoadSounds();
    kd::g.calls.clear();
}
