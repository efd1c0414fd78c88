#include "tests/fuzz/fuzz_kit_support.h"

#include <cstdlib>

#include "kit/kit.h"
#include "tests/fuzz/fuzz_support.h"

void FuzzStartKit() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ChangeWindowMode(1);
    if (KitInit() != 0) FuzzFail("the kit did not start");
}
