// What several subjects of the game measure with: its pi and the circle hit
// test.
#pragma once

// Pi to nine decimals, as the game takes it: its turns, shakes and shot
// directions are exact fractions and multiples of this value.
constexpr double GamePi = 3.141592654;

// Two circles touch when the square of the sum of their radii reaches the
// squared distance of their centres, in doubles; touching counts.
inline bool CirclesTouch(double x1, double y1, double r1, double x2, double y2, double r2) {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double r = r1 + r2;
    return r * r >= dx * dx + dy * dy;
}
