// The mixer rendered into a buffer: buffers per handle, saturation, live
// volume, looping and the Ogg loop points.
#include <vector>

#include "assets/asset_list.h"
#include "kit/mixer.h"
#include "tests/kit/kit_test_support.h"

namespace {

class KitSound : public KitRunning {
protected:
    void SetUp() override {
        KitRunning::SetUp();
        KitMixerPauseDevice(1);  // the test alone drives the mix
    }
};

// A 16-bit stereo WAV at the mix rate: first frames at `first`, the rest at
// `rest`.
int LoadWav(const char* name, int frames, int16_t first, int firstFrames, int16_t rest) {
    std::string path = ScratchPath(name);
    FILE* f = fopen(path.c_str(), "wb");
    auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
    uint32_t bytes = (uint32_t)frames * 4;
    fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(KitMixRate);
    u32(KitMixRate * 4);
    u16(4);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(bytes);
    for (int i = 0; i < frames; i++) {
        int16_t v = i < firstFrames ? first : rest;
        fwrite(&v, 2, 1, f);
        fwrite(&v, 2, 1, f);
    }
    fclose(f);
    int handle = LoadSound(path.c_str(), 3, -1);
    remove(path.c_str());
    return handle;
}

std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out(frames * 2);
    KitMixFrames(out.data(), frames);
    return out;
}

TEST_F(KitSound, SixtyPlaysInOneFrameSoundAsThree) {
    int se = LoadWav("dc.wav", 4410, 1000, 4410, 1000);
    ASSERT_GE(se, 0);
    for (int i = 0; i < 60; i++) EXPECT_EQ(PlaySound(se, KitPlayBack, 1), 0);
    std::vector<int16_t> out = Mix(100);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[199], 3000);
    EXPECT_EQ(IsSoundPlaying(se), 1);
}

TEST_F(KitSound, EachPlayRestartsTheNextBufferFromTheTop) {
    // 1000 for the first 100 frames, then 100.
    int se = LoadWav("step.wav", 4410, 1000, 100, 100);
    ASSERT_GE(se, 0);
    PlaySound(se, KitPlayBack, 1);
    Mix(200);
    PlaySound(se, KitPlayBack, 1);
    PlaySound(se, KitPlayBack, 1);
    EXPECT_EQ(Mix(1)[0], 100 + 1000 + 1000);
    PlaySound(se, KitPlayBack, 1);  // the first buffer again, from the top
    EXPECT_EQ(Mix(1)[0], 1000 + 1000 + 1000);
}

TEST_F(KitSound, MixSaturatesInsteadOfWrapping) {
    struct Case {
        int16_t value;
        int16_t expected;
    };
    const Case cases[] = {{20000, 32767}, {-20000, -32768}, {10000, 30000}};
    for (const Case& c : cases) {
        int se = LoadWav("loud.wav", 1000, c.value, 1000, c.value);
        ASSERT_GE(se, 0);
        for (int i = 0; i < 3; i++) PlaySound(se, KitPlayBack, 1);
        EXPECT_EQ(Mix(10)[5], c.expected) << c.value;
        StopSound(se);
    }
}

TEST_F(KitSound, VolumeAppliesAtOnceAndStaysForLaterPlays) {
    int bgm = LoadWav("bgm.wav", 1000, 1000, 1000, 1000);
    ASSERT_GE(bgm, 0);
    PlaySound(bgm, KitPlayLoop, 1);
    EXPECT_EQ(Mix(10)[0], 1000);
    struct Case {
        int volume;
        int16_t expected;
    };
    const Case cases[] = {{0, 0}, {128, 1000 * 128 / 255}, {255, 1000}, {-5, 0}, {999, 1000}};
    for (const Case& c : cases) {
        SetSoundVolume(c.volume, bgm);
        EXPECT_EQ(Mix(10)[0], c.expected) << c.volume;
    }
    SetSoundVolume(128, bgm);
    StopSound(bgm);
    EXPECT_EQ(Mix(10)[0], 0);
    EXPECT_EQ(IsSoundPlaying(bgm), 0);
    PlaySound(bgm, KitPlayBack, 1);
    EXPECT_EQ(Mix(10)[0], 1000 * 128 / 255);
}

TEST_F(KitSound, BackPlaysEndAndLoopedPlaysWrap) {
    int se = LoadWav("short.wav", 100, 1000, 100, 1000);
    ASSERT_GE(se, 0);
    PlaySound(se, KitPlayBack, 1);
    std::vector<int16_t> once = Mix(150);
    EXPECT_EQ(once[99 * 2], 1000);
    EXPECT_EQ(once[100 * 2], 0);
    EXPECT_EQ(IsSoundPlaying(se), 0);
    PlaySound(se, KitPlayLoop, 1);
    std::vector<int16_t> looped = Mix(350);
    for (int i = 0; i < 350; i++) ASSERT_EQ(looped[i * 2], 1000) << i;
    EXPECT_EQ(IsSoundPlaying(se), 1);
}

TEST_F(KitSound, OggLoopPointsAreHonouredInsideTheTrack) {
    struct Case {
        const char* file;
        int start, end, frames;
    };
    const Case cases[] = {
        {"loop44.ogg", 11025, 11025 + 5512, 22050},
        {"outside44.ogg", 0, 22050, 22050},     // the loop runs past the end
        {"loop22mono.ogg", 2000, 6000, 22050},  // counted at 22050 Hz
    };
    for (const Case& c : cases) {
        int bgm = LoadSound(SourcePath(std::string("tests/kit/data/") + c.file).c_str(), 3, -1);
        ASSERT_GE(bgm, 0) << c.file;
        int start = -1, end = -1, frames = -1;
        ASSERT_EQ(KitSoundLoop(bgm, &start, &end, &frames), 0);
        EXPECT_EQ(start, c.start) << c.file;
        EXPECT_EQ(end, c.end) << c.file;
        EXPECT_NEAR(frames, c.frames, 64) << c.file;
    }
    // After the loop's end the play goes on from the loop's start.
    int bgm = LoadSound(SourcePath("tests/kit/data/loop44.ogg").c_str(), 3, -1);
    PlaySound(bgm, KitPlayLoop, 1);
    KitWaitForSoundLoads();
    std::vector<int16_t> out = Mix(20000);
    int differ = 0;
    for (int i = 0; i < 2000; i++) differ += out[(16537 + i) * 2] != out[(11025 + i) * 2];
    EXPECT_EQ(differ, 0);
    EXPECT_NE(out[(11025 + 100) * 2], 0);
}

TEST_F(KitSound, BadFilesAndCallsFailQuietly) {
    std::string junk = ScratchPath("junk.ogg");
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("OggS and nothing more", f);
    fclose(f);
    EXPECT_EQ(LoadSound(junk.c_str(), 3, -1), -1);
    remove(junk.c_str());
    EXPECT_EQ(LoadSound(ScratchPath("missing.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(LoadSound(nullptr, 3, -1), -1);
    int se = LoadWav("ok.wav", 100, 1, 100, 1);
    EXPECT_EQ(PlaySound(se, 0, 1), -1);  // a play that would block is refused
    EXPECT_EQ(PlaySound(-1, KitPlayLoop, 1), -1);
    EXPECT_EQ(IsSoundPlaying(se), 0);
}

// ---- Ogg files decode on the loader thread ----------------------------------------

int LoadOgg(const char* name) { return LoadSound(SourcePath(std::string("tests/kit/data/") + name).c_str(), 3, -1); }

int CountNonZero(const std::vector<int16_t>& out) {
    int n = 0;
    for (int16_t v : out) n += v != 0;
    return n;
}

TEST_F(KitSound, PlayAskedWhileDecodingStartsFromTheTopWhenReady) {
    KitHoldSoundLoads(1);
    int early = LoadOgg("loop44.ogg");
    ASSERT_GE(early, 0);
    EXPECT_EQ(PlaySound(early, KitPlayBack, 1), 0);
    EXPECT_EQ(IsSoundPlaying(early), 1);
    EXPECT_EQ(CountNonZero(Mix(500)), 0);  // nothing to sound yet, nothing lost
    KitWaitForSoundLoads();
    std::vector<int16_t> first = Mix(4000);
    StopSound(early);
    // The same file played once it is ready: the early play matches it frame
    // for frame, so it began at the first frame.
    int late = LoadOgg("loop44.ogg");
    KitWaitForSoundLoads();
    PlaySound(late, KitPlayBack, 1);
    std::vector<int16_t> reference = Mix(4000);
    EXPECT_GT(CountNonZero(reference), 1000);
    EXPECT_EQ(first, reference);
}

TEST_F(KitSound, CallsWhileDecodingTakeEffectWhenReady) {
    struct Case {
        const char* what;
        void (*act)(int handle);
        int sounds;
        int playing;
    };
    const Case cases[] = {
        {"played", [](int) {}, 1, 1},
        {"played, then stopped", [](int h) { StopSound(h); }, 0, 0},
        {"played at volume 0", [](int h) { SetSoundVolume(0, h); }, 0, 1},
    };
    for (const Case& c : cases) {
        KitHoldSoundLoads(1);
        int bgm = LoadOgg("loop44.ogg");
        ASSERT_GE(bgm, 0);
        PlaySound(bgm, KitPlayLoop, 1);
        c.act(bgm);
        KitWaitForSoundLoads();
        EXPECT_EQ(CountNonZero(Mix(4000)) > 0, c.sounds != 0) << c.what;
        EXPECT_EQ(IsSoundPlaying(bgm), c.playing) << c.what;
        StopSound(bgm);
    }
}

TEST_F(KitSound, DamagedOggGivesAHandleThatStaysSilent) {
    // Its headers read well; its first audio page is corrupt.
    KitHoldSoundLoads(1);
    int bgm = LoadOgg("damaged.ogg");
    ASSERT_GE(bgm, 0);
    EXPECT_EQ(PlaySound(bgm, KitPlayLoop, 1), 0);
    KitWaitForSoundLoads();
    EXPECT_EQ(IsSoundPlaying(bgm), 0);
    EXPECT_EQ(PlaySound(bgm, KitPlayBack, 1), 0);
    EXPECT_EQ(SetSoundVolume(255, bgm), 0);
    EXPECT_EQ(IsSoundPlaying(bgm), 0);
    EXPECT_EQ(CountNonZero(Mix(4000)), 0);
    int start = -1, end = -1, frames = -1;
    EXPECT_EQ(KitSoundLoop(bgm, &start, &end, &frames), 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(StopSound(bgm), 0);
    // Sounds loaded after it are not affected.
    int se = LoadOgg("loop44.ogg");
    KitWaitForSoundLoads();
    PlaySound(se, KitPlayBack, 1);
    EXPECT_GT(CountNonZero(Mix(4000)), 0);
}

TEST_F(KitSound, ShutDownDuringDecodesIsCleanAndTheKitLoadsAgain) {
    // The game's longest track when the run folder has it: its decode is still
    // under way when the kit shuts down. Queued loads behind it are dropped.
    const char* run = getenv("KORVEL_RUN_DIR");
    std::string track =
        run && *run ? std::string(run) + "/" + InRunFolder(kMusicFiles[static_cast<int>(MusicId::Stage)]) : "";
    FILE* f = track.empty() ? nullptr : fopen(track.c_str(), "rb");
    if (f) fclose(f);
    if (!f) track = SourcePath("tests/kit/data/loop44.ogg");
    ASSERT_GE(LoadSound(track.c_str(), 3, -1), 0);
    int bgm = LoadOgg("loop44.ogg");
    PlaySound(bgm, KitPlayLoop, 1);
    KitHoldSoundLoads(1);
    LoadOgg("loop22mono.ogg");
    EXPECT_EQ(KitShutdown(), 0);
    EXPECT_EQ(IsSoundPlaying(bgm), -1);

    ASSERT_EQ(KitInit(), 0);
    KitMixerPauseDevice(1);
    int again = LoadOgg("loop44.ogg");
    ASSERT_GE(again, 0);
    int start = 0, end = 0, frames = 0;
    ASSERT_EQ(KitSoundLoop(again, &start, &end, &frames), 0);
    EXPECT_NEAR(frames, 22050, 64);
}

}  // namespace

namespace {

TEST(KitSoundSilent, WithoutAnAudioDeviceEverythingElseWorks) {
    UseHeadlessDrivers();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ChangeWindowMode(1);
    ASSERT_EQ(KitInit(), 0);
    int se = LoadWav("silent.wav", 100, 500, 100, 500);
    ASSERT_GE(se, 0);
    EXPECT_EQ(PlaySound(se, KitPlayBack, 1), 0);
    EXPECT_EQ(SetSoundVolume(255, se), 0);
    EXPECT_EQ(Mix(1)[0], 500);
    EXPECT_EQ(DrawPixel(0, 0, 0xFFFFFF), 0);
    KitShutdown();
}

}  // namespace
