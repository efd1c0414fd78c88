#include "tests/fuzz/fuzz_kit_support.h"

#include <cstdlib>

#include "kit/kit.h"
#include "tests/fuzz/fuzz_support.h"

// Shut down at exit, so the leak check sees only what is really lost.
static void StopKit() { KitShutdown(); }

void FuzzStartKit() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ChangeWindowMode(1);
    if (KitInit() != 0) FuzzFail("the kit did not start");
    std::atexit(StopKit);
}
