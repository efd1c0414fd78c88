// The limiter the mix ends in. Where the summed mix would leave the 16-bit
// range, the whole mix is turned down so that those frames land on the
// ceiling: the gain falls in a straight ramp over the look-ahead before them
// (the mix is delayed by as much) and climbs back smoothly over about 0.1 s.
// Below full scale the gain is exactly one, so a sound that fits passes bit
// for bit.
#include <cstdlib>
#include <cstring>

#include "kit/sound_internal.h"

constexpr int GainShift = 16;
constexpr int32_t GainOne = 1 << GainShift;
constexpr int LookaheadShift = 6;
constexpr int Lookahead = 1 << LookaheadShift;  // KitMixDelayFrames
static_assert(Lookahead == KitMixDelayFrames, "the mix delay is the limiter's look-ahead");
constexpr int32_t Ceiling = 32112;  // 98 % of full scale
constexpr int ReleaseShift = 12;    // climbs back with a time constant of 4096 frames

struct Limiter {
    int32_t delayed[Lookahead * KitMixChannels];  // the sum of the frames awaiting output
    int32_t needed[Lookahead + 1];                // the gain each of the latest frames needs
    int32_t released[Lookahead];                  // the released gain of the latest frames
    int64_t releasedSum;
    int32_t gain;      // the latest released gain
    int neededBelow;   // entries of needed below one
    int at, neededAt;  // the oldest entries
};
static Limiter s_limiter;

void KitResetLimiter() {
    Limiter& l = s_limiter;
    memset(l.delayed, 0, sizeof l.delayed);
    for (int32_t& g : l.needed) g = GainOne;
    for (int32_t& g : l.released) g = GainOne;
    l.releasedSum = (int64_t)GainOne * Lookahead;
    l.gain = GainOne;
    l.neededBelow = 0;
    l.at = l.neededAt = 0;
}

static int32_t NeededGain(int32_t left, int32_t right) {
    if (left >= -32768 && left <= 32767 && right >= -32768 && right <= 32767) return GainOne;
    int32_t peak = abs(left) > abs(right) ? abs(left) : abs(right);
    return (int32_t)(((int64_t)Ceiling << GainShift) / peak);
}

static int16_t Apply(int32_t v, int32_t gain) {
    if (gain != GainOne) v = (int32_t)(((int64_t)v * gain) >> GainShift);
    return (int16_t)(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Out gets the frames summed Lookahead frames earlier, at a gain no higher
// than any of the frames from then to now needs: the average of the released
// gains of the last Lookahead frames, each of which is at most the lowest need
// of the Lookahead + 1 frames before it.
void KitLimit(const int32_t* sum, int16_t* out, int frames) {
    Limiter& l = s_limiter;
    for (int i = 0; i < frames; i++) {
        const int32_t left = sum[i * 2], right = sum[i * 2 + 1];
        const int32_t need = NeededGain(left, right);
        l.neededBelow += (need < GainOne) - (l.needed[l.neededAt] < GainOne);
        l.needed[l.neededAt] = need;
        l.neededAt = l.neededAt == Lookahead ? 0 : l.neededAt + 1;
        int32_t hold = GainOne;
        for (int k = 0; l.neededBelow > 0 && k <= Lookahead; k++) hold = l.needed[k] < hold ? l.needed[k] : hold;
        const int32_t rising = l.gain + ((GainOne - l.gain) >> ReleaseShift) + 1;
        l.gain = rising < hold ? rising : hold;
        l.releasedSum += l.gain - l.released[l.at];
        l.released[l.at] = l.gain;
        const int32_t gain = (int32_t)(l.releasedSum >> LookaheadShift);
        out[i * 2] = Apply(l.delayed[l.at * 2], gain);
        out[i * 2 + 1] = Apply(l.delayed[l.at * 2 + 1], gain);
        l.delayed[l.at * 2] = left;
        l.delayed[l.at * 2 + 1] = right;
        l.at = (l.at + 1) & (Lookahead - 1);
    }
}
