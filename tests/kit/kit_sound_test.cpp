// The mixer rendered into a buffer: buffers per handle, the limiter, live
// volume, looping, the Ogg loop points and streamed tracks.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/asset_list.h"
#include "kit/mixer.h"
#include "tests/kit/kit_sound_support.h"
#include "tests/kit/kit_test_support.h"

namespace {

// The path of a file the build makes in the run folder; "" when it is not there.
std::string BuiltFile(const char* file) {
    const char* run = getenv("KORVEL_RUN_DIR");
    if (!run || !*run) return "";
    std::string path = std::string(run) + "/" + InRunFolder(file);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    fclose(f);
    return path;
}

const char* const NotBuilt =
    "not in $KORVEL_RUN_DIR: build everything and run the tests through ctest (./build.sh test)";

class KitSound : public KitRunning {
protected:
    void SetUp() override {
        KitRunning::SetUp();
        KitMixerPauseDevice(1);  // the test alone drives the mix
    }
};

// A 16-bit stereo WAV at the mix rate, sample(i) on both channels of frame i.
template <typename Sample>
int LoadWavOf(const char* name, int frames, Sample sample) {
    std::string path = WriteWav(name, KitMixRate, 2, 16, frames, sample);
    int handle = LoadSound(path.c_str(), 3, -1);
    remove(path.c_str());
    return handle;
}

// First frames at `first`, the rest at `rest`.
int LoadWav(const char* name, int frames, int16_t first, int firstFrames, int16_t rest) {
    return LoadWavOf(name, frames, [=](int i) { return i < firstFrames ? first : rest; });
}

// The mix as heard from now on. The limiter delays the mix by
// KitMixDelayFrames, so that many frames more are mixed and the first of them
// (what was summed before now) dropped; the plays advance by as much more.
std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out((frames + KitMixDelayFrames) * 2);
    KitMixFrames(out.data(), frames + KitMixDelayFrames);
    out.erase(out.begin(), out.begin() + KitMixDelayFrames * 2);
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

// The mix as summed: plays of handle begin at the given frames (ascending);
// the limiter's delay is taken out, so out[i] is what frame i sounds as.
std::vector<int16_t> MixWithPlays(int handle, const std::vector<int>& starts, int frames) {
    std::vector<int16_t> out((frames + KitMixDelayFrames) * 2);
    int at = 0;
    for (int start : starts) {
        KitMixFrames(out.data() + at * 2, start - at);
        PlaySound(handle, KitPlayBack, 1);
        at = start;
    }
    KitMixFrames(out.data() + at * 2, frames + KitMixDelayFrames - at);
    out.erase(out.begin(), out.begin() + KitMixDelayFrames * 2);
    return out;
}

// Silence long enough for the limiter to come back to a gain of one.
void LetTheGainRecover(int handle) {
    StopSound(handle);
    std::vector<int16_t> rest(2 * 70000);
    KitMixFrames(rest.data(), 70000);
}

// Sums beyond the 16-bit range come out turned down, just below full scale,
// never louder than the sum and never of the other sign; a sum that fits, or
// a lone sound up to full scale, comes out bit for bit.
TEST_F(KitSound, LoudSumsStayBelowFullScaleAndWhatFitsPassesUnchanged) {
    using Wave = int16_t (*)(int);
    struct Case {
        const char* what;
        Wave wave;
        std::vector<int> starts;
        bool fits;
    };
    const Case cases[] = {
        {"three DC plays at 20000", [](int) -> int16_t { return 20000; }, {0, 300, 600}, false},
        {"three DC plays at -20000", [](int) -> int16_t { return -20000; }, {0, 300, 600}, false},
        {"three sines at 25000",
         [](int i) { return (int16_t)std::lround(25000 * std::sin(6.283185307179586 * i / 97.0)); },
         {0, 300, 600},
         false},
        {"three DC plays at 10000 (sum 30000)", [](int) -> int16_t { return 10000; }, {0, 300, 600}, true},
        {"one sine at full scale",
         [](int i) { return (int16_t)std::lround(32767 * std::sin(6.283185307179586 * i / 50.0)); },
         {0},
         true},
        {"one square touching both ends",
         [](int i) -> int16_t { return i % 4 == 0 ? 32767 : (i % 4 == 2 ? -32768 : 0); },
         {100},
         true},
    };
    constexpr int Frames = 4000;
    for (const Case& c : cases) {
        int se = LoadWavOf("wave.wav", Frames, c.wave);
        ASSERT_GE(se, 0) << c.what;
        std::vector<int> sum(Frames);
        for (int start : c.starts)
            for (int i = start; i < Frames; i++) sum[i] += c.wave(i - start);
        std::vector<int16_t> out = MixWithPlays(se, c.starts, Frames);
        int loudest = 0, louder = 0, flipped = 0, changed = 0;
        for (int i = 0; i < Frames; i++) {
            const int v = out[i * 2];
            loudest = std::max(loudest, std::abs(v));
            louder += std::abs(v) > std::abs(sum[i]) + 1;
            flipped += (int64_t)v * sum[i] < 0;
            changed += v != sum[i] || out[i * 2 + 1] != v;
        }
        if (c.fits) {
            EXPECT_EQ(changed, 0) << c.what;
        } else {
            EXPECT_LT(loudest, 32767) << c.what;
            EXPECT_GT(loudest, 31000) << c.what;  // turned down no further than needed
            EXPECT_EQ(louder, 0) << c.what;
            EXPECT_EQ(flipped, 0) << c.what;
        }
        LetTheGainRecover(se);
    }
}

// Music at 20000 and an effect at 20000 on top of it from frame 2000 to
// 4000: the gain (the mix over the sum) falls in a ramp of KitMixDelayFrames
// ahead of the onset, holds the pair just below full scale and afterwards
// climbs back to exactly one, smoothly.
TEST_F(KitSound, TheGainRampsDownBeforeALoudOnsetAndClimbsBackSmoothly) {
    int bgm = LoadWav("music.wav", 1000, 20000, 1000, 20000);
    int se = LoadWav("effect.wav", 2000, 20000, 2000, 20000);
    ASSERT_GE(bgm, 0);
    ASSERT_GE(se, 0);
    constexpr int Onset = 2000, End = 4000, Frames = 60000;
    PlaySound(bgm, KitPlayLoop, 1);
    std::vector<int16_t> out = MixWithPlays(se, {Onset}, Frames);
    std::vector<double> gain(Frames);
    for (int i = 0; i < Frames; i++) gain[i] = out[i * 2] / (i >= Onset && i < End ? 40000.0 : 20000.0);

    for (int i = 0; i < Onset - KitMixDelayFrames; i++) ASSERT_EQ(out[i * 2], 20000) << i;
    for (int i = Onset; i < End; i++) {
        ASSERT_LE(out[i * 2], 32113) << i;
        ASSERT_GT(out[i * 2], 31000) << i;
    }
    double steepest = 0.0;
    for (int i = 1; i < Frames; i++) steepest = std::max(steepest, std::fabs(gain[i] - gain[i - 1]));
    EXPECT_LE(steepest, 1.0 / KitMixDelayFrames);
    // Back up: never falling, no faster than over 0.05 s to 99 %, at one within a second.
    int backAt = -1, nearlyAt = -1;
    for (int i = End + 1; i < Frames; i++) {
        ASSERT_GE(gain[i], gain[i - 1]) << i;
        if (nearlyAt < 0 && gain[i] >= 0.99) nearlyAt = i;
        if (backAt < 0 && out[i * 2] == 20000) backAt = i;
    }
    EXPECT_GT(nearlyAt - End, KitMixRate / 20);
    ASSERT_GT(backAt, 0);
    EXPECT_LT(backAt - End, KitMixRate);
    for (int i = backAt; i < Frames; i++) ASSERT_EQ(out[i * 2], 20000) << i;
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
    // The game's longest track: its decode is still under way when the kit
    // shuts down. Queued loads behind it are dropped.
    const char* stage = kMusicFiles[static_cast<int>(MusicId::Stage)];
    const std::string track = BuiltFile(stage);
    ASSERT_FALSE(track.empty()) << InRunFolder(stage) << " " << NotBuilt;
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

// ---- Mono sounds -----------------------------------------------------------------------

// What the mixer played a sound file as when it kept every sound in stereo:
// a WAV converted by SDL to 16-bit stereo at the mix rate; an Ogg decoded by
// vorbisfile, mono doubled at the mix rate, else converted by SDL alike. Sets
// *sourceChannels.
std::vector<int16_t> StereoAsBefore(const std::string& path, int* sourceChannels) {
    std::vector<Uint8> source;
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 0, rate = 0;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0) {
        OggVorbis_File ogg;
        if (ov_fopen(path.c_str(), &ogg) != 0) return {};
        channels = ov_info(&ogg, -1)->channels;
        rate = (int)ov_info(&ogg, -1)->rate;
        char pcm[4096];
        int section = 0;
        for (long n; (n = ov_read(&ogg, pcm, sizeof pcm, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section)) > 0;)
            source.insert(source.end(), pcm, pcm + n);
        ov_clear(&ogg);
    } else {
        SDL_AudioSpec wav;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV(path.c_str(), &wav, &data, &bytes)) return {};
        source.assign(data, data + bytes);
        SDL_FreeWAV(data);
        format = wav.format;
        channels = wav.channels;
        rate = wav.freq;
    }
    *sourceChannels = channels;
    std::vector<int16_t> stereo;
    if (format == AUDIO_S16SYS && rate == KitMixRate && path.compare(path.size() - 4, 4, ".ogg") == 0) {
        const int16_t* pcm = (const int16_t*)source.data();
        for (size_t i = 0; i + channels <= source.size() / 2; i += channels) {
            stereo.push_back(pcm[i]);
            stereo.push_back(pcm[i + channels - 1]);
        }
        return stereo;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, (Uint8)channels, rate, AUDIO_S16SYS, 2, KitMixRate) < 0) return {};
    std::vector<Uint8> buffer(source.size() * std::max(cvt.len_mult, 1));
    std::copy(source.begin(), source.end(), buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = (int)source.size();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return {};
    const int16_t* out = (const int16_t*)buffer.data();
    stereo.assign(out, out + (cvt.needed ? cvt.len_cvt : cvt.len) / 2);
    return stereo;
}

// Our mono effects and voices in the run folder, and mono files
// made here in the rates and sample sizes a file comes in: each is kept in
// one channel and sounds on both exactly as the stereo conversion did, at
// full volume and turned down.
TEST_F(KitSound, MonoSoundsKeepOneChannelAndSoundAsTheirStereoConversion) {
    auto noise = [](int i) {
        uint32_t x = (uint32_t)i * 2654435761u;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        return (int16_t)(x >> 16);
    };
    const std::vector<std::string> written = {
        WriteWav("mono22.wav", 22050, 1, 16, 9001, noise),
        WriteWav("mono44.wav", KitMixRate, 1, 16, 9001, noise),
        WriteWav("mono11u8.wav", 11025, 1, 8, 9001, noise),
    };
    std::vector<std::string> files = written;
    files.push_back(SourcePath("tests/kit/data/loop22mono.ogg"));
    files.push_back(SourcePath("tests/kit/data/loop44mono.ogg"));
    std::vector<const char*> ours(std::begin(kEffectFiles), std::end(kEffectFiles));
    ours.insert(ours.end(), std::begin(kVoiceFiles), std::end(kVoiceFiles));
    for (const char* sound : ours) {
        const std::string path = BuiltFile(sound);
        ASSERT_FALSE(path.empty()) << InRunFolder(sound) << " " << NotBuilt;
        files.push_back(path);
    }
    for (const std::string& file : files) {
        int sourceChannels = 0;
        const std::vector<int16_t> before = StereoAsBefore(file, &sourceChannels);
        ASSERT_GT(before.size(), 2000u) << file;
        const int se = LoadSound(file.c_str(), 3, -1);
        ASSERT_GE(se, 0) << file;
        KitWaitForSoundLoads();
        EXPECT_EQ(KitSoundChannels(se), sourceChannels) << file;
        const int frames = (int)before.size() / 2;
        for (int volume : {255, 100}) {
            SetSoundVolume(volume, se);
            PlaySound(se, KitPlayBack, 1);
            const std::vector<int16_t> out = Mix(frames + 100);
            int differ = 0;
            for (int i = 0; i < frames * 2; i++) differ += out[i] != before[i] * volume / 255;
            EXPECT_EQ(differ, 0) << file << " at volume " << volume;
            EXPECT_EQ(CountNonZero(std::vector<int16_t>(out.begin() + frames * 2, out.end())), 0) << file;
            EXPECT_EQ(IsSoundPlaying(se), 0) << file;
        }
    }
    for (const std::string& path : written) remove(path.c_str());
}

// ---- Long tracks stream ---------------------------------------------------------------

// One file loaded twice: decoded whole, and streamed after its first frames.
struct BothWays {
    int whole, streamed;
};
constexpr int StreamHead = 2000;

BothWays LoadBothWays(const char* name) {
    BothWays both;
    both.whole = LoadOgg(name);
    KitSetStreamHeadFrames(StreamHead);
    both.streamed = LoadOgg(name);
    KitSetStreamHeadFrames(0);
    KitWaitForStreams();
    return both;
}

// Mix(frames) in steps the worker keeps up with, as it does with the device.
std::vector<int16_t> MixStreams(int frames) {
    const int total = frames + KitMixDelayFrames;
    std::vector<int16_t> out(total * 2);
    for (int done = 0; done < total;) {
        KitWaitForStreams();
        const int step = std::min(total - done, 8192);
        KitMixFrames(out.data() + done * 2, step);
        done += step;
    }
    out.erase(out.begin(), out.begin() + KitMixDelayFrames * 2);
    return out;
}

// Every way the game and the kit play a track sounds the same, sample for
// sample, whether the track streams or lies decoded, in stereo or mono: loops
// (the loops of both files run from 11025 to 16537), ends, volume, stop and
// resume, three plays at once.
// Each streaming test runs on a stereo and on a mono track.
class KitSoundTrack : public KitSound, public ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(StereoAndMono, KitSoundTrack, ::testing::Values("loop44.ogg", "loop44mono.ogg"),
                         [](const auto& info) {
                             const std::string file = info.param;
                             return file.substr(0, file.find('.'));
                         });

TEST_P(KitSoundTrack, AStreamedTrackSoundsAsTheTrackDecodedWhole) {
    struct Case {
        const char* what;
        std::vector<int16_t> (*play)(int handle);
    };
    const Case cases[] = {
        {"looped over several loop ends",
         [](int h) {
             PlaySound(h, KitPlayLoop, 1);
             return MixStreams(40000);
         }},
        {"played back to its end",
         [](int h) {
             PlaySound(h, KitPlayBack, 1);
             std::vector<int16_t> out = MixStreams(24000);
             out.push_back((int16_t)IsSoundPlaying(h));
             return out;
         }},
        {"volume turned down and up while it loops",
         [](int h) {
             PlaySound(h, KitPlayLoop, 1);
             std::vector<int16_t> out = MixStreams(5000);
             SetSoundVolume(100, h);
             std::vector<int16_t> more = MixStreams(15000);
             SetSoundVolume(255, h);
             std::vector<int16_t> last = MixStreams(10000);
             out.insert(out.end(), more.begin(), more.end());
             out.insert(out.end(), last.begin(), last.end());
             return out;
         }},
        {"stopped and resumed, then played from the top",
         [](int h) {
             PlaySound(h, KitPlayLoop, 1);
             std::vector<int16_t> out = MixStreams(13000);
             StopSound(h);
             std::vector<int16_t> more = MixStreams(1000);
             PlaySound(h, KitPlayLoop, 0);
             std::vector<int16_t> resumed = MixStreams(20000);
             StopSound(h);
             PlaySound(h, KitPlayLoop, 1);
             std::vector<int16_t> again = MixStreams(20000);
             for (auto* part : {&more, &resumed, &again}) out.insert(out.end(), part->begin(), part->end());
             return out;
         }},
        {"three plays at once, a fourth restarting the first",
         [](int h) {
             std::vector<int16_t> out;
             for (int i = 0; i < 4; i++) {
                 PlaySound(h, KitPlayLoop, 1);
                 std::vector<int16_t> part = MixStreams(7000);
                 out.insert(out.end(), part.begin(), part.end());
             }
             return out;
         }},
        {"a looped play resumed as a back play goes on to the end",
         [](int h) {
             PlaySound(h, KitPlayLoop, 1);
             std::vector<int16_t> out = MixStreams(30000);
             StopSound(h);
             PlaySound(h, KitPlayBack, 0);
             std::vector<int16_t> rest = MixStreams(30000);
             out.insert(out.end(), rest.begin(), rest.end());
             out.push_back((int16_t)IsSoundPlaying(h));
             return out;
         }},
    };
    for (const Case& c : cases) {
        BothWays both = LoadBothWays(GetParam());
        ASSERT_EQ(KitSoundIsStreamed(both.whole), 0);
        ASSERT_EQ(KitSoundIsStreamed(both.streamed), 1);
        std::vector<int16_t> whole = c.play(both.whole);
        LetTheGainRecover(both.whole);
        std::vector<int16_t> streamed = c.play(both.streamed);
        LetTheGainRecover(both.streamed);
        EXPECT_GT(CountNonZero(whole), 10000) << c.what;
        EXPECT_TRUE(whole == streamed) << c.what;
    }
    EXPECT_EQ(KitMixUnderruns(), 0);
}

// A worker that falls behind: the head sounds, then the play waits (counted
// as an underrun) and goes on from where it waited to the track's end,
// nothing skipped or cut short.
TEST_P(KitSoundTrack, AStreamThatRunsDryWaitsAndIsCounted) {
    BothWays both = LoadBothWays(GetParam());
    PlaySound(both.whole, KitPlayBack, 1);
    std::vector<int16_t> reference = MixStreams(24000);  // to its end (22050) and after
    LetTheGainRecover(both.whole);
    EXPECT_EQ(KitMixUnderruns(), 0);

    KitHoldSoundLoads(1);
    PlaySound(both.streamed, KitPlayBack, 1);
    std::vector<int16_t> dry = Mix(3000);
    EXPECT_GT(KitMixUnderruns(), 0);
    EXPECT_EQ(IsSoundPlaying(both.streamed), 1);
    EXPECT_TRUE(std::equal(dry.begin(), dry.begin() + StreamHead * 2, reference.begin()));
    EXPECT_EQ(CountNonZero(std::vector<int16_t>(dry.begin() + StreamHead * 2, dry.end())), 0);

    const long underruns = KitMixUnderruns();
    KitWaitForStreams();
    std::vector<int16_t> after = MixStreams(24000 - StreamHead);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), reference.begin() + StreamHead * 2));
    EXPECT_EQ(IsSoundPlaying(both.streamed), 0);
    EXPECT_EQ(KitMixUnderruns(), underruns);
}

}  // namespace

namespace {

// What a program writes to stderr while the kit starts.
std::string StartKitCapturingStderr() {
    std::string path = ScratchPath("stderr.txt");
    fflush(stderr);
    int saved = dup(2);
    FILE* capture = fopen(path.c_str(), "w+");
    dup2(fileno(capture), 2);
    EXPECT_EQ(KitInit(), 0);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    rewind(capture);
    for (int c; (c = fgetc(capture)) != EOF;) text += (char)c;
    fclose(capture);
    remove(path.c_str());
    return text;
}

// No sound device, whatever the reason: one line says so, the program plays
// silent, everything else works. ALSA with an empty configuration has no
// device on any machine, and reports that in lines of its own.
TEST(KitSoundSilent, WithoutAnAudioDeviceOneLineSaysSoAndEverythingElseWorks) {
    struct Case {
        const char* driver;
        const char* alsaConfig;
    };
    const std::string empty = ScratchPath("empty-alsa.conf");
    fclose(fopen(empty.c_str(), "w"));
    const Case cases[] = {{"no-such-driver", nullptr}, {"alsa", empty.c_str()}};
    for (const Case& c : cases) {
        UseHeadlessDrivers();
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.alsaConfig) setenv("ALSA_CONFIG_PATH", c.alsaConfig, 1);
        ChangeWindowMode(1);
        const std::string said = StartKitCapturingStderr();
        unsetenv("ALSA_CONFIG_PATH");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.driver << ":\n" << said;
        EXPECT_NE(said.find("no sound device, playing silent"), std::string::npos) << c.driver << ":\n" << said;
        int se = LoadWav("silent.wav", 100, 500, 100, 500);
        ASSERT_GE(se, 0);
        EXPECT_EQ(PlaySound(se, KitPlayBack, 1), 0);
        EXPECT_EQ(SetSoundVolume(255, se), 0);
        EXPECT_EQ(Mix(1)[0], 500);
        EXPECT_EQ(DrawPixel(0, 0, 0xFFFFFF), 0);
        KitShutdown();
    }
    remove(empty.c_str());
}

}  // namespace
