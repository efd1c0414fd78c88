// The flip's rate cap, apart from SDL so that the test double flips by the
// same rule as the kit.
#pragma once

// A program that does not pace itself still shows at most this many frames.
constexpr double KitFlipsPerSecond = 60.0;
// Flips may come up to a second of frames early after a slow spell: a
// program that paces itself to 60 a second catches up after a stall without
// waiting here, and one that does not is still held to 60 in the long run.
constexpr double KitFlipBurstFrames = 60.0;

// Milliseconds to sleep for a flip at nowMs, given and updating when the next
// flip is due (0.0 before the first flip).
inline int KitFlipDelayMs(double* nextFlipMs, double nowMs) {
    const double period = 1000.0 / KitFlipsPerSecond;
    double earliest = nowMs - KitFlipBurstFrames * period;
    if (*nextFlipMs < earliest) *nextFlipMs = earliest;
    *nextFlipMs += period;
    return *nextFlipMs > nowMs ? (int)(*nextFlipMs - nowMs) : 0;
}
