#include "kit/flipcap.h"

// A program that does not pace itself still shows at most this many frames.
constexpr double FlipsPerSecond = 60.0;
// Flips may come up to a second of frames early after a slow spell: a
// program that paces itself to 60 a second catches up after a stall without
// waiting here, and one that does not is still held to 60 in the long run.
constexpr double FlipBurstFrames = 60.0;

int KitFlipDelayMs(double* nextFlipMs, double nowMs) {
    const double period = 1000.0 / FlipsPerSecond;
    double earliest = nowMs - FlipBurstFrames * period;
    if (*nextFlipMs < earliest) *nextFlipMs = earliest;
    *nextFlipMs += period;
    return *nextFlipMs > nowMs ? (int)(*nextFlipMs - nowMs) : 0;
}
