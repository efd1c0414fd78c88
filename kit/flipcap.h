// The flip's rate cap, apart from SDL so that the test double flips by the
// same rule as the kit.
#pragma once

// Milliseconds to sleep for a flip at nowMs, given and updating when the next
// flip is due (0.0 before the first flip).
int KitFlipDelayMs(double* nextFlipMs, double nowMs);
