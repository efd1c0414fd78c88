// Time and random numbers. These work with or without a running kit.
#include <ctime>

#include <SDL.h>

#include "kit/kit.h"

int GetMilliseconds() { return (int)(SDL_GetTicks64() & 0x7FFFFFFF); }

int GetLocalDateTime(KitDateTime* out) {
    if (!out) return -1;
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return -1;
    out->Year = local.tm_year + 1900;
    out->Month = local.tm_mon + 1;
    out->Day = local.tm_mday;
    out->Hour = local.tm_hour;
    out->Minute = local.tm_min;
    out->Second = local.tm_sec;
    return 0;
}

void SleepMilliseconds(int ms) {
    if (ms > 0) SDL_Delay((Uint32)ms);
}

// xorshift64*: small, fast and good enough for a game; the same sequence
// every run until the program seeds it.
constexpr uint64_t RandomStartState = 0x853C49E6748FEA9Bull;
static uint64_t s_random = RandomStartState;

static uint32_t NextRandom() {
    s_random ^= s_random >> 12;
    s_random ^= s_random << 25;
    s_random ^= s_random >> 27;
    return (uint32_t)((s_random * 0x2545F4914F6CDD1Dull) >> 32);
}

int GetRandom(int max) {
    if (max <= 0) return 0;
    return (int)(((uint64_t)NextRandom() * ((uint64_t)max + 1)) >> 32);
}

int SeedRandom(int seed) {
    // splitmix64 of the seed, never the all-zero state xorshift cannot leave.
    uint64_t z = (uint64_t)(uint32_t)seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    s_random = z ? z : RandomStartState;
    return 0;
}
