// The level of a recorded mix: raw signed 16-bit little-endian stereo at
// 44100 Hz, as parec writes it. Prints the share of samples at full scale
// (over the whole recording and in its worst second), the RMS and the peak.
//
//   korvel_mix_level FILE
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr int SamplesPerSecond = Rate * Channels;

bool AtFullScale(int v) { return v >= 32767 || v <= -32767; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_mix_level RAW_S16LE_STEREO_FILE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    long long samples = 0, full = 0, silentSeconds = 0;
    long long secondFull = 0, secondCount = 0, worstSecondFull = 0;
    double sumSquares = 0.0;
    int peak = 0;
    unsigned char pair[2];
    bool secondSilent = true;
    while (std::fread(pair, 1, 2, f) == 2) {
        const int v = (int16_t)(uint16_t)(pair[0] | pair[1] << 8);
        samples++;
        sumSquares += (double)v * v;
        if (AtFullScale(v)) full++, secondFull++;
        if (std::abs(v) > peak) peak = std::abs(v);
        if (v != 0) secondSilent = false;
        if (++secondCount == SamplesPerSecond) {
            if (secondFull > worstSecondFull) worstSecondFull = secondFull;
            silentSeconds += secondSilent;
            secondFull = secondCount = 0;
            secondSilent = true;
        }
    }
    std::fclose(f);
    if (samples == 0) {
        std::fprintf(stderr, "%s: no samples\n", argv[1]);
        return 1;
    }
    const double rms = std::sqrt(sumSquares / samples);
    std::printf("  %.1f s recorded (%lld s of it silent)\n", (double)samples / SamplesPerSecond, silentSeconds);
    std::printf("  samples at full scale: %.4f %% (%lld of %lld); worst second %.3f %%\n", 100.0 * full / samples, full,
                samples, 100.0 * worstSecondFull / SamplesPerSecond);
    std::printf("  RMS %.0f (%.1f dBFS), peak %d\n", rms, 20.0 * std::log10(rms / 32768.0 + 1e-12), peak);
    return 0;
}
