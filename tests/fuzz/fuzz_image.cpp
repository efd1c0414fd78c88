// The kit's picture loaders (BMP and PNG, told apart by their first bytes)
// from arbitrary bytes. A picture that loads is also cut into tiles the way
// the game cuts its sheets, and it and its tiles are drawn plain, stretched
// and rotated across the screen's edges.
#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "tests/fuzz/fuzz_kit_support.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* InputPath = "picture";

// Draws over the screen's corners, where the clipping is tested; small, so
// that the fuzzer spends its time in the loaders.
void DrawAtEdges(int handle) {
    int w = 0, h = 0;
    if (GetImageSize(handle, &w, &h) != 0 || w <= 0 || h <= 0) FuzzFail("loaded picture has no size");
    DrawImage(-5, -7, handle, 1);
    DrawImage(KitScreenWidth - 3, KitScreenHeight - 2, handle, 1);
    DrawRotatedImage(KitScreenWidth, 0, 0.5, 0.7, handle, 1, 1);
    DrawStretchedImage(KitScreenWidth - 20, KitScreenHeight - 20, KitScreenWidth + 20, KitScreenHeight + 20, handle, 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzMakeTempDir("image");
    FuzzStartKit();
    return 0;
}

static void RunInput(const uint8_t* data, size_t size) {
    FuzzWriteFile(InputPath, data, size);
    const int handle = LoadImage(InputPath);
    if (handle >= 0) DrawAtEdges(handle);
    // The game's sheets: digits 10 across, effect frames 5 x 2 with a stride.
    int digits[10];
    if (LoadImageTiles(InputPath, 10, 10, 1, 8, 16, 0, 0, digits) == 0) {
        for (int tile : digits) DrawAtEdges(tile);
    }
    int frames[10];
    if (LoadImageTiles(InputPath, 10, 5, 2, 24, 24, 32, 32, frames) == 0) {
        for (int tile : frames) DrawAtEdges(tile);
    }
    KitFreeImages();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnterTempDir();
    RunInput(data, size);
    FuzzLeaveTempDir();
    return 0;
}
