// The game's sine, cosine and arc tangent per call, beside the C library's,
// on Google Benchmark: over the angles and pixel differences the game turns
// and aims with, and sine over arguments up to 2^1000, where the reduction
// takes its widest window of 2/pi.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "game/trig.h"

namespace {

// A power of two, so (i + 1) & 1023 wraps 1023 back to 0 without a division.
constexpr int ArgumentCount = 1024;  // a power of two, stepped through by mask
// Dy and Dx are drawn from -1000 to 1000, the pixel differences passed to atan2 when aiming.
constexpr double FieldReach = 1000.0;

// Dy[i] and Dx[i] are used as a pair; Angle and Wide each feed the one-argument functions.
struct Arguments {
    double Angle[ArgumentCount];
    double Wide[ArgumentCount];
    double Dy[ArgumentCount];
    double Dx[ArgumentCount];
};

// Filled once with a fixed seed, so every benchmark and every run sees the same arguments. The
// benchmark functions call this before their timed loop starts.
const Arguments& TheArguments() {
    static Arguments args;
    static bool made = false;
    if (!made) {
        std::mt19937_64 dice(60);
        // This covers four full turns either way.
        std::uniform_real_distribution<double> angle(-8 * 3.141592654, 8 * 3.141592654);
        std::uniform_real_distribution<double> reach(-FieldReach, FieldReach);
        std::uniform_real_distribution<double> exponent(-30.0, 1000.0);
        for (int i = 0; i < ArgumentCount; ++i) {
            args.Angle[i] = angle(dice);
            // The exponent is uniform, so every binary magnitude from 2^-30 up to 2^1000 is
            // equally likely, not just the values near the top.
            args.Wide[i] = std::exp2(exponent(dice));
            args.Dy[i] = reach(dice);
            args.Dx[i] = reach(dice);
        }
        made = true;
    }
    return args;
}

// The function is a template argument, so each instantiation calls it directly. DoNotOptimize
// keeps the result alive so the call is not removed.
template <double (*F)(double)>
void OneArgument(benchmark::State& state, const double* args) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        i = (i + 1) & (ArgumentCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <double (*F)(double, double)>
void TwoArguments(benchmark::State& state) {
    const Arguments& args = TheArguments();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args.Dy[i], args.Dx[i]));
        i = (i + 1) & (ArgumentCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// std::sin and the others are overloaded, so these wrappers give single double functions that can
// serve as template arguments.
double LibrarySin(double x) { return std::sin(x); }
double LibraryCos(double x) { return std::cos(x); }
double LibraryAtan2(double y, double x) { return std::atan2(y, x); }

void game_sin(benchmark::State& state) { OneArgument<GameSin>(state, TheArguments().Angle); }
void game_cos(benchmark::State& state) { OneArgument<GameCos>(state, TheArguments().Angle); }
void game_atan2(benchmark::State& state) { TwoArguments<GameAtan2>(state); }
void game_sin_wide(benchmark::State& state) { OneArgument<GameSin>(state, TheArguments().Wide); }
void library_sin(benchmark::State& state) { OneArgument<LibrarySin>(state, TheArguments().Angle); }
void library_cos(benchmark::State& state) { OneArgument<LibraryCos>(state, TheArguments().Angle); }
void library_atan2(benchmark::State& state) { TwoArguments<LibraryAtan2>(state); }
void library_sin_wide(benchmark::State& state) { OneArgument<LibrarySin>(state, TheArguments().Wide); }

}  // namespace

BENCHMARK(game_sin);
BENCHMARK(game_cos);
BENCHMARK(game_atan2);
BENCHMARK(game_sin_wide);
BENCHMARK(library_sin);
BENCHMARK(library_cos);
BENCHMARK(library_atan2);
BENCHMARK(library_sin_wide);

BENCHMARK_MAIN();
