// Shared set-up for the kit tests: real SDL with the headless drivers.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/kit.h"
#include "kit/kit_internal.h"

// Sets a variable, or removes it for a null value: a child process picks the
// display and driver it starts with.
inline void SetOrUnsetEnv(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

// A running kit in a window on the dummy driver, cleared to black.
class KitRunning : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessDrivers();
        ChangeWindowMode(1);
        ASSERT_EQ(KitInit(), 0);
        ASSERT_EQ(SetDrawTarget(KitBackBuffer), 0);
        ASSERT_EQ(ClearScreen(), 0);
    }
    void TearDown() override { KitShutdown(); }
};

inline uint32_t ScreenAt(int x, int y) { return g_kitScreen[y * KitScreenWidth + x] & 0xFFFFFF; }

inline int CountScreen(uint32_t colour) {
    int n = 0;
    for (uint32_t p : g_kitScreen) n += (p & 0xFFFFFF) == colour;
    return n;
}

inline int CountInk() {
    int n = 0;
    for (uint32_t p : g_kitScreen) n += (p & 0xFFFFFF) != 0;
    return n;
}

// A scratch folder for files a test writes.
inline std::string ScratchPath(const std::string& name) {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-kit-" + std::to_string(getpid()) + "-" + name;
}

// A file of the source tree; without KORVEL_SOURCE_DIR, found from where this
// header was compiled.
inline std::string SourcePath(const std::string& relative) {
    const char* src = getenv("KORVEL_SOURCE_DIR");
    if (src && *src) return std::string(src) + "/" + relative;
    std::string here = __FILE__;
    size_t at = here.rfind("tests/kit/");
    return (at == std::string::npos ? std::string("./") : here.substr(0, at)) + relative;
}
