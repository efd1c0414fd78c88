// The pad tools on the real kit with a virtual SDL joystick: no joypad
// device exists on the test machines, so this is how the joypad paths of
// padsetup and padcheck meet the kit's own joypad states.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "input/assignment.h"
#include "input/padinput.h"
#include "kit/kit.h"
#include "tests/input/pipe_guard.h"
#include "tools/padcheck.h"
#include "tools/padsetup.h"

namespace {

// Each test runs in its own temporary folder, so the tools' relative KeyConfig.txt is read and
// written there. A virtual joystick is attached before any test body runs, and the tests drive its
// axes, hats and buttons directly.
class ToolsJoypad : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy video and audio drivers let SDL start without a display or sound device. The
        // background-events hint keeps joystick input flowing even though no window has focus.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the
        // created folder's path.
        char pattern[] = "/tmp/korvel-tools-joypad-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Changing into the folder makes every relative KeyConfig.txt in the tools point inside
        // it.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ResetPadSetup();

        // The joystick exists before the kit starts, as a joypad plugged in.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // The virtual joystick has 6 axes, 32 buttons and 4 hats, which covers axis 4, hat 1 and
        // button 5 used below.
        int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 32, 4);
        ASSERT_GE(device, 0) << SDL_GetError();
        // The SDL_JoystickSetVirtual* calls take this opened handle, and the kit sees the values
        // set through it.
        pad_ = SDL_JoystickOpen(device);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // pad_ stays null if SetUp stopped at an assertion before the open.
        if (pad_) SDL_JoystickClose(pad_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // The old working folder is restored before the temporary one is removed, so the removed
        // folder is not the current one.
        if (!oldDir_.empty()) chdir(oldDir_.c_str());
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }
    // One padsetup frame after the kit has seen the joystick's new values.
    void SetupFrame() {
        // ProcessMessages has to run before the frame so the kit picks up the joystick values just
        // set; any nonzero result fails the test.
        ASSERT_EQ(ProcessMessages(), 0);
        PadSetupFrame(&waiting_);
    }
    std::string oldDir_, dir_;
    SDL_Joystick* pad_ = nullptr;
    // waiting_ carries padsetup's wait state from one PadSetupFrame call to the next and starts at
    // 0.
    int32_t waiting_ = 0;
};

TEST_F(ToolsJoypad, PadSetupAssignsAxisHatAndButtonAndSavesThem) {
    ASSERT_EQ(PadSetupStart(), 0);
    ASSERT_EQ(GetJoypadCount(), 1);
    SetupFrame();
    EXPECT_EQ(g_currentItem, 0) << "a joypad at rest is no input";

    // Each control goes back to rest before the next is used: the stick left assigns item 0, hat
    // right assigns item 1 and button 5 assigns item 2, giving 3 items in all.
    SDL_JoystickSetVirtualAxis(pad_, 0, -32768);
    SetupFrame();
    SDL_JoystickSetVirtualAxis(pad_, 0, 0);
    SetupFrame();
    SDL_JoystickSetVirtualHat(pad_, 1, SDL_HAT_RIGHT);
    SetupFrame();
    SDL_JoystickSetVirtualHat(pad_, 1, SDL_HAT_CENTERED);
    SetupFrame();
    SDL_JoystickSetVirtualButton(pad_, 5, SDL_PRESSED);
    SetupFrame();
    SetupFrame();  // still held: no second item
    SDL_JoystickSetVirtualButton(pad_, 5, SDL_RELEASED);
    SetupFrame();
    EXPECT_EQ(g_currentItem, 3);
    PadSetupEnd();

    // With no KeyConfig.txt at start, the last five lines come from the built-in assignment. The
    // first three lines are the detected stick direction, the hat at 9000 and button 5.
    std::ifstream in("KeyConfig.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "PadNo = 0  DirectInputType = 0  SubInfo0 = -1  SubInfo1 = 0 \n"
              "PadNo = 0  DirectInputType = 6  SubInfo0 = 1  SubInfo1 = 9000 \n"
              "PadNo = 0  DirectInputType = 7  SubInfo0 = 5  SubInfo1 = 0 \n"
              "PadNo = 0  DirectInputType = 1  SubInfo0 = 1  SubInfo1 = 0 \n"   // no file at start:
              "PadNo = 0  DirectInputType = 3  SubInfo0 = -1  SubInfo1 = 0 \n"  // the built-in rest
              "PadNo = 0  DirectInputType = 3  SubInfo0 = 1  SubInfo1 = 0 \n"
              "PadNo = 0  DirectInputType = 4  SubInfo0 = -1  SubInfo1 = 0 \n"
              "PadNo = 0  DirectInputType = 4  SubInfo0 = 1  SubInfo1 = 0 \n");
}

TEST_F(ToolsJoypad, PadCheckHoldsWhatTheJoypadOperates) {
    {
        std::ofstream out("KeyConfig.txt");
        // Items 2 and 3 share button 5, item 5 names joypad 1 (only one joystick exists), item 6
        // is a keyboard entry, and item 7 is hat 1 at 4500.
        out << "PadNo = 0  DirectInputType = 0  SubInfo0 = -1  SubInfo1 = 0 \n"
               "PadNo = 0  DirectInputType = 6  SubInfo0 = 1  SubInfo1 = 9000 \n"
               "PadNo = 0  DirectInputType = 7  SubInfo0 = 5  SubInfo1 = 0 \n"
               "PadNo = 0  DirectInputType = 7  SubInfo0 = 5  SubInfo1 = 0 \n"
               "PadNo = 0  DirectInputType = 4  SubInfo0 = 1  SubInfo1 = 0 \n"
               "PadNo = 1  DirectInputType = 7  SubInfo0 = 0  SubInfo1 = 0 \n"
               "PadNo = -1  DirectInputType = 8  SubInfo0 = 44  SubInfo1 = 0 \n"
               "PadNo = 0  DirectInputType = 6  SubInfo0 = 1  SubInfo1 = 4500 \n";
    }
    ASSERT_EQ(PadCheckStart(), 0);
    // Each step changes the joystick on top of the previous steps, and mask holds one bit per
    // item, so bit i (1 << i) means item i is held.
    struct Step {
        const char* name;
        void (*operate)(SDL_Joystick*);
        int32_t mask;
    } steps[] = {
        {"at rest", [](SDL_Joystick*) {}, 0x00},
        {"stick left", [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, 0, -20000); }, 0x01},
        {"inside the dead zone", [](SDL_Joystick* p) { SDL_JoystickSetVirtualAxis(p, 0, -9000); }, 0x00},
        {"hat right", [](SDL_Joystick* p) { SDL_JoystickSetVirtualHat(p, 1, SDL_HAT_RIGHT); }, 0x02},
        {"hat up and right", [](SDL_Joystick* p) { SDL_JoystickSetVirtualHat(p, 1, SDL_HAT_RIGHTUP); }, 0x80},
        {"button 5 for two items and Ry down",
         [](SDL_Joystick* p) {
             SDL_JoystickSetVirtualHat(p, 1, SDL_HAT_CENTERED);
             SDL_JoystickSetVirtualButton(p, 5, SDL_PRESSED);
             SDL_JoystickSetVirtualAxis(p, 4, 32767);
         },
         0x1C},
    };
    for (const Step& s : steps) {
        s.operate(pad_);
        ASSERT_EQ(ProcessMessages(), 0);
        PadCheckFrame();
        EXPECT_EQ(g_heldMask, s.mask) << s.name;
    }
    KitShutdown();
}

// A named pipe called KeyConfig.txt reads as no file: both tools start at
// once with the built-in assignment, and padsetup's save leaves the pipe be.
TEST_F(ToolsJoypad, PipeAsKeyConfigStartsAtOnceAndStaysAPipe) {
    // Opening a FIFO for reading blocks until a writer appears, so a tool that opened it as an
    // ordinary file would hang.
    ASSERT_EQ(mkfifo("KeyConfig.txt", 0644), 0);
    const std::string pipe = dir_ + "/KeyConfig.txt";
    {
        // Per the message below, Finish returns true when the start blocked on the pipe within the
        // 30 seconds.
        inputtest::PipeGuard guard({pipe}, std::chrono::seconds(30));
        ASSERT_EQ(PadCheckStart(), 0);
        ASSERT_FALSE(guard.Finish()) << "padcheck's start blocked on the pipe";
    }
    // With the pipe read as no file, the assignment is exactly the built-in one.
    EXPECT_EQ(memcmp(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment), 0);
    SDL_JoystickSetVirtualAxis(pad_, 0, -32768);
    ASSERT_EQ(ProcessMessages(), 0);
    PadCheckFrame();
    EXPECT_EQ(g_heldMask, 0x01) << "the built-in left";
    KitShutdown();

    // What padcheck loaded is cleared, so padsetup's start has to fill the assignment itself.
    memset(g_keyAssignment, 0, sizeof g_keyAssignment);
    {
        inputtest::PipeGuard guard({pipe}, std::chrono::seconds(30));
        ASSERT_EQ(PadSetupStart(), 0);
        // Ending right after the start saves without any item having been assigned.
        PadSetupEnd();
        ASSERT_FALSE(guard.Finish()) << "padsetup blocked on the pipe";
    }
    struct stat st;
    // lstat looks at the directory entry itself, and it must still be a FIFO after the save.
    ASSERT_EQ(lstat("KeyConfig.txt", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "padsetup wrote over the pipe";
    // ls -A also counts hidden entries, so exactly one entry means the save left no side file.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 1"), 0) << "padsetup left a file behind";
}

}  // namespace
