// The limiter and the decoders on their own: no kit started, no device, no
// worker thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/sound_internal.h"
#include "tests/kit/kit_sound_support.h"
#include "tests/kit/kit_test_support.h"

namespace {

// The limiter from rest: stereo sums in, the limited mix out with the
// limiter's delay taken out, so out[i] is what sum[i] sounds as.
std::vector<int16_t> Limited(const std::vector<int32_t>& sum) {
    KitResetLimiter();
    std::vector<int32_t> in(sum);
    in.resize(sum.size() + KitMixDelayFrames * 2, 0);
    std::vector<int16_t> out(in.size());
    KitLimit(in.data(), out.data(), (int)in.size() / 2);
    out.erase(out.begin(), out.begin() + KitMixDelayFrames * 2);
    return out;
}

// Sums far beyond what three plays give come out below the ceiling, with the
// same gain on both channels, never louder and never of the other sign; a
// sum that fits comes out bit for bit, also right after a loud one.
TEST(KitLimiter, TurnsDownOnlyWhatWouldClipAndBothChannelsAlike) {
    struct Case {
        const char* what;
        int32_t (*left)(int);
        int32_t (*right)(int);
        bool fits;
    };
    const Case cases[] = {
        {"left far beyond, right within", [](int) { return 60000; }, [](int) { return 15000; }, false},
        {"the sum of many plays, opposite signs", [](int) { return -400000; }, [](int) { return 400000; }, false},
        {"one loud frame in quiet", [](int i) { return i == 500 ? 50000 : 1000; },
         [](int i) { return i == 500 ? -50000 : -1000; }, false},
        {"both ends of the range, after the loud ones", [](int i) { return i % 2 ? 32767 : -32768; },
         [](int i) { return i % 3 ? -32768 : 32767; }, true},
    };
    constexpr int Frames = 60000;
    constexpr int Ceiling = 32112;
    for (const Case& c : cases) {
        std::vector<int32_t> sum(Frames * 2);
        for (int i = 0; i < Frames; i++) {
            sum[i * 2] = c.left(i);
            sum[i * 2 + 1] = c.right(i);
        }
        const std::vector<int16_t> out = Limited(sum);
        int changed = 0, overCeiling = 0, louder = 0, flipped = 0, unbalanced = 0;
        for (int i = 0; i < Frames; i++) {
            const int64_t l = out[i * 2], r = out[i * 2 + 1], sl = sum[i * 2], sr = sum[i * 2 + 1];
            changed += l != sl || r != sr;
            const bool loud = std::llabs(sl) > 32767 || std::llabs(sr) > 32767;
            overCeiling += loud && (std::llabs(l) > Ceiling || std::llabs(r) > Ceiling);
            louder += std::llabs(l) > std::llabs(sl) || std::llabs(r) > std::llabs(sr);
            flipped += l * sl < 0 || r * sr < 0;
            unbalanced += std::llabs(l * sr - r * sl) > std::llabs(sl) + std::llabs(sr);
        }
        if (c.fits) {
            EXPECT_EQ(changed, 0) << c.what;
            continue;
        }
        EXPECT_GT(changed, 0) << c.what;
        EXPECT_EQ(overCeiling, 0) << c.what;
        EXPECT_EQ(louder, 0) << c.what;
        EXPECT_EQ(flipped, 0) << c.what;
        EXPECT_EQ(unbalanced, 0) << c.what;
    }
    // A second after the loud frame the gain is back at exactly one.
    std::vector<int32_t> spike(Frames * 2, 1000);
    spike[1000] = 50000;
    const std::vector<int16_t> out = Limited(spike);
    for (int i = 500 + KitMixRate; i < Frames; i++) ASSERT_EQ(out[i * 2], 1000) << i;
}

// A comment "NAME=digits" gives its number; anything else, -1.
TEST(KitOggComments, OnlyPlainDigitsWithinTheLimitGiveALoopNumber) {
    struct Case {
        std::vector<const char*> comments;
        int64_t number;
    };
    const Case cases[] = {
        {{"LOOPSTART=11025"}, 11025},
        {{"loopstart=7"}, 7},  // names in any case
        {{"TITLE=x", "LOOPSTART=0"}, 0},
        {{}, -1},
        {{"LOOPLENGTH=5"}, -1},
        {{"LOOPSTARTX=5"}, -1},
        {{"LOOPSTART="}, -1},
        {{"LOOPSTART=12 "}, -1},
        {{"LOOPSTART=-5"}, -1},
        {{"LOOPSTART=+5"}, -1},
        {{"LOOPSTART=211680000"}, 211680000},  // eight times the longest track
        {{"LOOPSTART=211680001"}, -1},
        {{"LOOPSTART=99999999999999999999999999"}, -1},
    };
    for (const Case& c : cases) {
        vorbis_comment comments;
        vorbis_comment_init(&comments);
        for (const char* text : c.comments) vorbis_comment_add(&comments, text);
        const std::string shown = c.comments.empty() ? "(none)" : c.comments.back();
        EXPECT_EQ(KitCommentNumber(&comments, "LOOPSTART="), c.number) << shown;
        vorbis_comment_clear(&comments);
    }
    EXPECT_EQ(KitCommentNumber(nullptr, "LOOPSTART="), -1);
}

// Loop points in source samples become mix frames, only inside the track;
// else the whole track loops.
TEST(KitLoopPoints, InsideTheTrackOrTheWholeTrack) {
    struct Case {
        const char* what;
        int64_t loopStart, loopLength, sourceFrames;
        int rate;
        int64_t mixFrames, start, end;
    };
    const Case cases[] = {
        {"no comments", -1, -1, 22050, 22050, 44100, 0, 44100},
        {"a start alone loops to the end", 11025, -1, 22050, 22050, 44100, 22050, 44100},
        {"counted at the source rate", 1000, 2000, 22050, 22050, 44100, 2000, 6000},
        {"a start at the end", 22050, 10, 22050, 22050, 44100, 0, 44100},
        {"a loop running past the end", 20000, 5000, 22050, 22050, 44100, 0, 44100},
        {"an empty loop", 100, 0, 22050, 22050, 44100, 0, 44100},
        {"a loop shorter than a mix frame", 1, 1, 96000, 96000, 44100, 0, 44100},
        {"an end the conversion cut short", 0, 22050, 22050, 22050, 44090, 0, 44090},
    };
    for (const Case& c : cases) {
        KitSoundEntry sound = {};
        sound.frames = c.mixFrames;
        KitSetLoopPoints(&sound, c.loopStart, c.loopLength, c.sourceFrames, c.rate);
        EXPECT_EQ(sound.loopStart, c.start) << c.what;
        EXPECT_EQ(sound.loopEnd, c.end) << c.what;
    }
}

// WAVs of every size and rate come out at the mix rate; a mono source stays
// mono, a stereo one stereo even with equal channels.
TEST(KitDecoders, WavsComeOutAtTheMixRate) {
    auto ramp = [](int i) { return (int16_t)(i * 7 - 3000); };
    struct Case {
        const char* what;
        std::string path;
        int channels;
        int frames;  // 0: refused
    };
    const std::string text = ScratchPath("text.wav");
    FILE* f = fopen(text.c_str(), "w");
    fputs("RIFF, but nothing more", f);
    fclose(f);
    const Case cases[] = {
        {"mono at 22050 Hz", WriteWav("m22.wav", 22050, 1, 16, 1000, ramp), 1, 2000},
        {"stereo at the mix rate", WriteWav("s44.wav", KitMixRate, 2, 16, 100, ramp), 2, 100},
        {"8-bit mono at 11025 Hz", WriteWav("m11.wav", 11025, 1, 8, 500, ramp), 1, 2000},
        {"no frames", WriteWav("empty.wav", KitMixRate, 2, 16, 0, ramp), 0, 0},
        {"no WAV", text, 0, 0},
        {"no file", ScratchPath("missing.wav"), 0, 0},
    };
    for (const Case& c : cases) {
        int64_t frames = -1;
        int channels = -1;
        int16_t* samples = KitReadWav(c.path.c_str(), &frames, &channels);
        EXPECT_EQ(KitIsOgg(c.path.c_str()), 0) << c.what;
        if (c.frames == 0) {
            EXPECT_EQ(samples, nullptr) << c.what;
        } else {
            ASSERT_NE(samples, nullptr) << c.what;
            EXPECT_EQ(channels, c.channels) << c.what;
            EXPECT_NEAR(frames, c.frames, 64) << c.what;
        }
        free(samples);
        remove(c.path.c_str());
    }
}

// Ogg files open with their loop comments and decode, whole or a head of
// them, on the calling thread; a damaged one opens and decodes to nothing.
TEST(KitDecoders, OggsOpenAndDecodeOnTheCallingThread) {
    const std::string junk = ScratchPath("junk.ogg");
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("OggS and nothing more", f);
    fclose(f);
    struct Case {
        std::string path;
        int opens;
        int64_t loopStart, loopLength;
        int64_t want;  // -1: the whole track
        int channels;
        int frames;  // at the mix rate; 0: nothing decodes
        int decoded;
    };
    const Case cases[] = {
        {SourcePath("tests/kit/data/loop44.ogg"), 1, 11025, 5512, -1, 2, 22050, 22050},
        {SourcePath("tests/kit/data/loop44.ogg"), 1, 11025, 5512, 2000, 2, 2000, 2000},
        {SourcePath("tests/kit/data/loop44mono.ogg"), 1, 11025, 5512, -1, 1, 22050, 22050},
        {SourcePath("tests/kit/data/loop22mono.ogg"), 1, 1000, 2000, -1, 1, 22050, 11025},
        {SourcePath("tests/kit/data/damaged.ogg"), 1, -1, -1, -1, 0, 0, 0},
        {junk, 0, 0, 0, 0, 0, 0, 0},
        {ScratchPath("missing.ogg"), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KitOggLoad load = {0, nullptr, -1, -1};
        OggVorbis_File* file = KitOpenOgg(c.path.c_str(), &load);
        EXPECT_EQ(file != nullptr, c.opens != 0) << c.path;
        if (!file) continue;
        EXPECT_EQ(KitIsOgg(c.path.c_str()), 1) << c.path;
        EXPECT_EQ(load.loopStart, c.loopStart) << c.path;
        EXPECT_EQ(load.loopLength, c.loopLength) << c.path;
        int64_t frames = -1, decoded = -1;
        int channels = -1;
        const int64_t want = c.want < 0 ? ov_pcm_total(file, -1) : c.want;
        int16_t* samples = KitDecodeOgg(file, want, &frames, &decoded, &channels);
        if (c.frames == 0) {
            EXPECT_EQ(samples, nullptr) << c.path;
        } else {
            ASSERT_NE(samples, nullptr) << c.path;
            EXPECT_EQ(channels, c.channels) << c.path;
            EXPECT_NEAR(frames, c.frames, 64) << c.path << " want " << want;
            EXPECT_NEAR(decoded, c.decoded, 64) << c.path << " want " << want;
        }
        free(samples);
        KitCloseOgg(file);
    }
    remove(junk.c_str());
}

}  // namespace
