// korvel on the real kit with a virtual SDL joystick: the start-up reads
// KeyConfig.txt when a joypad is connected, and the saved assignment then
// drives the title's menu, the player and the blade frame by frame. (No
// joypad device exists on the test machines.)
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "game/blade.h"
#include "game/frame.h"
#include "game/player.h"
#include "input/padinput.h"
#include "kit/kit.h"
#include "tests/input/pipe_guard.h"

namespace {

// Every item on a control the built-in assignment leaves alone, and none on
// button 0, 6, 7 or hat 0, which reach the game as the kit's fixed joypad bits
// too: what these controls do comes from the file alone.
const char SavedAssignment[] =
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 5  SubInfo1 = 0 \n"     // left: button 5
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 8  SubInfo1 = 0 \n"     // right: button 8
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 9  SubInfo1 = 0 \n"     // up: button 9
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 10  SubInfo1 = 0 \n"    // down: button 10
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 2  SubInfo1 = 0 \n"     // decide: button 2
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 3  SubInfo1 = 0 \n"     // blade left: button 3
    "PadNo = 0  DirectInputType = 6  SubInfo0 = 1  SubInfo1 = 9000 \n"  // blade right: hat 1 right
    "PadNo = 0  DirectInputType = 7  SubInfo0 = 4  SubInfo1 = 0 \n";    // back to title: button 4

constexpr int HoldFrames = 10;
constexpr int SettleFrames = 8;  // a quarter turn ends within six frames
constexpr double PlayerSpeed = 7.0;

class GameJoypad : public ::testing::Test {
protected:
    void SetUp() override {
        const char* run = std::getenv("KORVEL_RUN_DIR");
        ASSERT_TRUE(run) << "KORVEL_RUN_DIR is not set: run the tests through ctest (./build.sh test)";
        std::string runDir = run;
        ASSERT_EQ(access((runDir + "/data/enemy/enemy0.txt").c_str(), R_OK), 0)
            << "no enemy data in " << runDir << ": build everything first (./build.sh test)";

        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        unsetenv("DISPLAY");  // the full-screen question then fails at once

        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        char pattern[] = "/tmp/korvel-game-joypad-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(symlink((runDir + "/material").c_str(), "material"), 0);
        ASSERT_EQ(symlink((runDir + "/data").c_str(), "data"), 0);
        std::ofstream("KeyConfig.txt") << SavedAssignment;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void Plug() {
        int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 32, 4);
        ASSERT_GE(device, 0) << SDL_GetError();
        pad_ = SDL_JoystickOpen(device);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }
    void Start() {
        ASSERT_EQ(StartKorvel(), StartReady);
        started_ = true;
    }
    void TearDown() override {
        if (started_) KitShutdown();
        if (pad_) SDL_JoystickClose(pad_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        if (!oldDir_.empty()) chdir(oldDir_.c_str());
        if (!dir_.empty()) {
            std::string cmd = "rm -rf '" + dir_ + "'";
            (void)system(cmd.c_str());
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(RunFrame()) << "the frame loop ended";
    }
    void Button(int button, bool down) {
        SDL_JoystickSetVirtualButton(pad_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    std::string oldDir_, dir_;
    SDL_Joystick* pad_ = nullptr;
    bool started_ = false;
};

TEST_F(GameJoypad, PlaysWithTheSavedAssignment) {
    ASSERT_NO_FATAL_FAILURE(Plug());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(g_keyAssignment[ItemLeft].DirectInputType, TypeButton) << "KeyConfig.txt was not read";
    Frames(3);
    ASSERT_EQ(g_scene, SceneTitle);

    // Decide on the first entry with the saved decide button.
    Button(2, true);
    Frames(1);
    Button(2, false);
    Frames(2);
    ASSERT_EQ(g_scene, ScenePlay) << "the decide button did not start a game";

    struct Case {
        const char* what;
        void (*operate)(SDL_Joystick* pad, bool down);
        double dx, dy;  // player movement over the hold
        int32_t turns;  // blade steps, + to the right
    };
    const Case cases[] = {
        {"button 5: left", [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualButton(p, 5, d); },
         -PlayerSpeed * HoldFrames, 0, 0},
        {"button 9: up", [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualButton(p, 9, d); }, 0,
         -PlayerSpeed * HoldFrames, 0},
        {"button 8: right", [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualButton(p, 8, d); },
         PlayerSpeed * HoldFrames, 0, 0},
        {"hat 1 right: the blade a quarter to the right, once per press",
         [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualHat(p, 1, d ? SDL_HAT_RIGHT : SDL_HAT_CENTERED); }, 0, 0,
         1},
        {"hat 1 down: an angle assigned to nothing",
         [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualHat(p, 1, d ? SDL_HAT_DOWN : SDL_HAT_CENTERED); }, 0, 0,
         0},
        {"hat 1 right and up: not the saved angle",
         [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualHat(p, 1, d ? SDL_HAT_RIGHTUP : SDL_HAT_CENTERED); }, 0, 0,
         0},
        {"button 3: the blade back to the left", [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualButton(p, 3, d); },
         0, 0, -1},
        {"button 10: down", [](SDL_Joystick* p, bool d) { SDL_JoystickSetVirtualButton(p, 10, d); }, 0,
         PlayerSpeed * HoldFrames, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double x = g_player.X, y = g_player.Y;
        const int32_t step = g_blade.Step;
        c.operate(pad_, true);
        Frames(HoldFrames);
        c.operate(pad_, false);
        Frames(SettleFrames);
        ASSERT_EQ(g_scene, ScenePlay);
        EXPECT_DOUBLE_EQ(g_player.X - x, c.dx);
        EXPECT_DOUBLE_EQ(g_player.Y - y, c.dy);
        EXPECT_EQ(g_blade.Step - step, c.turns);
        EXPECT_EQ(g_blade.Turn, TurnIdle);
        EXPECT_DOUBLE_EQ(g_blade.Angle, BladeTargetAngle(g_blade.Step));
    }

    Button(4, true);
    Frames(2);
    Button(4, false);
    Frames(1);
    EXPECT_EQ(g_scene, SceneTitle) << "the back-to-title button did not end the game";
}

// A joypad plugged in only after the start plays with the built-in
// assignment: KeyConfig.txt is read at the start only when a joypad is there.
TEST_F(GameJoypad, PluggedInLaterPlaysWithTheBuiltInAssignment) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Plug());
    Frames(3);
    ASSERT_EQ(GetJoypadCount(), 1);
    ASSERT_EQ(g_scene, SceneTitle);

    // The built-in decide: Rx to the negative side.
    SDL_JoystickSetVirtualAxis(pad_, 3, -32768);
    Frames(1);
    SDL_JoystickSetVirtualAxis(pad_, 3, 0);
    Frames(2);
    ASSERT_EQ(g_scene, ScenePlay) << "the built-in decide did not start a game";

    const double x = g_player.X;
    Button(5, true);
    Frames(HoldFrames);
    Button(5, false);
    Frames(1);
    EXPECT_DOUBLE_EQ(g_player.X, x) << "the saved left button moved the player";

    // The built-in back to title: Ry to the positive side.
    SDL_JoystickSetVirtualAxis(pad_, 4, 32767);
    Frames(2);
    SDL_JoystickSetVirtualAxis(pad_, 4, 0);
    Frames(1);
    EXPECT_EQ(g_scene, SceneTitle);
}

// A named pipe called KeyConfig.txt reads as no file: korvel starts at once
// with the built-in assignment instead of waiting for a writer.
TEST_F(GameJoypad, PipeAsKeyConfigStartsAtOnceWithTheBuiltInAssignment) {
    ASSERT_EQ(unlink("KeyConfig.txt"), 0);
    ASSERT_EQ(mkfifo("KeyConfig.txt", 0644), 0);
    ASSERT_NO_FATAL_FAILURE(Plug());
    {
        inputtest::PipeGuard guard({dir_ + "/KeyConfig.txt"}, std::chrono::seconds(60));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_FALSE(guard.Finish()) << "korvel's start blocked on the pipe";
    }
    EXPECT_EQ(memcmp(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment), 0);
    Frames(3);
    EXPECT_EQ(g_scene, SceneTitle);
}

}  // namespace
