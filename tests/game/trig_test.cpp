// The game's sine, cosine and arc tangent against MPFR's correctly rounded
// results, bit for bit, over a seeded table of arguments: the game's ranges
// and far beyond, the special values, the neighbours of multiples of pi/2,
// tiny and huge arguments, subnormal results.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "game/trig.h"

namespace {

enum Function { Sine, Cosine, ArcTangent2 };

const char* const FunctionNames[] = {"sin", "cos", "atan2"};

// MPFR at a double's precision and exponent range, subnormals included.
double CorrectlyRounded(Function f, double y, double x) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t a;
    mpfr_t b;
    mpfr_t r;
    mpfr_inits2(53, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, y, MPFR_RNDN);
    mpfr_set_d(b, x, MPFR_RNDN);
    int inexact = f == Sine     ? mpfr_sin(r, a, MPFR_RNDN)
                  : f == Cosine ? mpfr_cos(r, a, MPFR_RNDN)
                                : mpfr_atan2(r, a, b, MPFR_RNDN);
    inexact = mpfr_subnormalize(r, inexact, MPFR_RNDN);
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return d;
}

double Game(Function f, double y, double x) {
    return f == Sine ? GameSin(y) : f == Cosine ? GameCos(y) : GameAtan2(y, x);
}

uint64_t Bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double FromBits(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

struct Args {
    double Y;
    double X;  // atan2's alone
};

// Every argument against MPFR; NaN matches NaN whatever its bits, every other
// result (the sign of a zero too) bit for bit. Names the first mismatches.
void ExpectCorrectlyRounded(Function f, const std::vector<Args>& table) {
    int mismatches = 0;
    for (const Args& a : table) {
        const double got = Game(f, a.Y, a.X);
        const double want = CorrectlyRounded(f, a.Y, a.X);
        if (std::isnan(got) && std::isnan(want)) continue;
        if (Bits(got) == Bits(want)) continue;
        if (++mismatches <= 10) {
            std::ostringstream call;
            call << std::hexfloat << FunctionNames[f] << "(" << a.Y;
            if (f == ArcTangent2) call << ", " << a.X;
            ADD_FAILURE() << std::hexfloat << call.str() << ") = " << got << ", correctly rounded " << want;
        }
    }
    EXPECT_EQ(mismatches, 0) << FunctionNames[f] << " over " << table.size() << " arguments";
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double HalfPi = 1.5707963267948966;

const double SpecialValues[] = {
    0.0,
    -0.0,
    Infinity,
    -Infinity,
    NotANumber,
    1.0,
    -1.0,
    0x1p-1074,
    -0x1p-1074,
    0x1p-1022,
    0x1.fffffffffffffp+1023,
    -0x1.fffffffffffffp+1023,
    0x1p-27,
    0x1.fffffffffffffp-28,
    0.78125,
    0x1.8ffffffffffffp-1,
    HalfPi,
    3.141592653589793,
    1e22,
    0x1p1023,
    0.5,
    2.0,
};

// Random values spread evenly over [-limit, limit].
void AddUniform(std::vector<Args>& table, std::mt19937_64& dice, double limit, int count) {
    std::uniform_real_distribution<double> spread(-limit, limit);
    for (int i = 0; i < count; ++i) {
        const double y = spread(dice);
        table.push_back({y, spread(dice)});
    }
}

// Random bit patterns: every exponent alike, subnormals, infinities and NaN
// among them.
void AddAnyBits(std::vector<Args>& table, std::mt19937_64& dice, int count) {
    for (int i = 0; i < count; ++i) {
        const double y = FromBits(dice());
        table.push_back({y, FromBits(dice())});
    }
}

TEST(GameTrig, SineAndCosineAreCorrectlyRounded) {
    std::mt19937_64 dice(20261215);
    std::vector<Args> table;
    for (double v : SpecialValues) table.push_back({v, 0.0});
    // The game's angles: shakes, waves, shot directions and the blade.
    AddUniform(table, dice, 8 * 3.141592654, 100000);
    AddUniform(table, dice, 0x1p20, 30000);
    AddAnyBits(table, dice, 60000);
    // Tiny and huge, a random exponent each.
    for (int i = 0; i < 30000; ++i) {
        const double m = static_cast<double>(dice() >> 11);
        const int e = static_cast<int>(dice() % 2100) - 1126;
        table.push_back({std::ldexp(dice() % 2 ? m : -m, e), 0.0});
    }
    // A few ulps either side of multiples of pi/2, where the reduced
    // argument is smallest; and the double nearest one of them of all.
    for (double k = 1; k < 0x1p60; k = std::floor(k * 1.37) + 1) {
        const double centre = k * HalfPi;
        double v = centre;
        for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
        for (int step = 0; step < 9; ++step, v = std::nextafter(v, Infinity)) {
            table.push_back({v, 0.0});
            table.push_back({-v, 0.0});
        }
    }
    table.push_back({std::ldexp(6381956970095103.0, 797), 0.0});
    ExpectCorrectlyRounded(Sine, table);
    ExpectCorrectlyRounded(Cosine, table);
}

TEST(GameTrig, Atan2IsCorrectlyRounded) {
    std::mt19937_64 dice(1215);
    std::vector<Args> table;
    for (double y : SpecialValues) {
        for (double x : SpecialValues) {
            table.push_back({y, x});
            table.push_back({-y, -x});
        }
    }
    // The game's aims: pixel differences across the field and beyond.
    AddUniform(table, dice, 1000.0, 100000);
    AddAnyBits(table, dice, 60000);
    // Random exponents far apart and close: ratios from subnormal to huge.
    for (int i = 0; i < 60000; ++i) {
        const double ym = static_cast<double>(dice() >> 11);
        const double xm = static_cast<double>(dice() >> 11 | 1);
        const int ye = static_cast<int>(dice() % 2200) - 1152;
        const int xe = i % 2 ? ye + static_cast<int>(dice() % 9) - 4 : static_cast<int>(dice() % 2200) - 1152;
        table.push_back({std::ldexp(dice() % 2 ? ym : -ym, ye), std::ldexp(dice() % 2 ? xm : -xm, xe)});
    }
    // Small integers: exact quotients, the ratios 1 and i/16, and quotients
    // that fall exactly halfway between two subnormals.
    for (int y = 1; y <= 64; ++y) {
        for (int x = 1; x <= 64; ++x) {
            table.push_back({static_cast<double>(y), static_cast<double>(x)});
            table.push_back({std::ldexp(y, -1074), static_cast<double>(x)});
            table.push_back({std::ldexp(y, -1060), static_cast<double>(-x)});
            table.push_back({std::ldexp(y, -1040), std::ldexp(x, 4)});
        }
    }
    ExpectCorrectlyRounded(ArcTangent2, table);
}

}  // namespace
