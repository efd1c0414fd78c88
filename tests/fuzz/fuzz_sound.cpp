// The kit's sound loaders (WAV and Ogg Vorbis, told apart by their first
// bytes) from arbitrary bytes. A sound that loads is played back and looped
// through the mixer, so its length and loop points are used as the game uses
// them. Ogg tracks stream after a short head, as long music does, so the
// worker's seeks and loop jumps meet the damage too.
#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/mixer.h"
#include "tests/fuzz/fuzz_kit_support.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* InputPath = "sound";
constexpr int MixFrames = 4096;
constexpr int StreamHeadFrames = 256;

void PlayThrough(int handle) {
    int start = 0, end = 0, frames = 0;
    if (KitSoundLoop(handle, &start, &end, &frames) != 0) FuzzFail("loaded sound not found");
    if (frames == 0 && start == 0 && end == 0) return;  // refused while decoding
    if (frames < 0 || start < 0 || start >= end || end > frames) FuzzFail("loop outside the sound");
    static int16_t mix[MixFrames * KitMixChannels];
    PlaySound(handle, KitPlayBack, 1);
    PlaySound(handle, KitPlayLoop, 1);
    KitWaitForStreams();
    KitMixFrames(mix, MixFrames);
    PlaySound(handle, KitPlayBack, 0);
    KitWaitForStreams();
    KitMixFrames(mix, MixFrames);
    StopSound(handle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzMakeTempDir("sound");
    FuzzStartKit();
    KitSoundStop();  // no device thread: the target alone drives the mix
    return 0;
}

static void RunInput(const uint8_t* data, size_t size) {
    FuzzWriteFile(InputPath, data, size);
    KitSetStreamHeadFrames(StreamHeadFrames);
    const int handle = LoadSound(InputPath, 3, -1);
    if (handle >= 0) PlayThrough(handle);
    // Frees every sound; loading needs no device, so later inputs load alike.
    KitSoundStop();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnterTempDir();
    RunInput(data, size);
    FuzzLeaveTempDir();
    return 0;
}
