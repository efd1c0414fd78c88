// The per-frame poll and the held set.
#include "tests/input/input_test_support.h"

namespace {

// Every test starts from kd::Reset() and ResetPadInput(), so no polled or scripted state carries
// over between tests.
class InputPadPoll : public ::testing::Test {
protected:
    void SetUp() override {
        kd::Reset();
        ResetPadInput();
    }
};

TEST_F(InputPadPoll, PollsAtMostSixteenJoypadsAndAlwaysTheKeyboard) {
    for (int p = 0; p < MaxPads; ++p) kd::g.pads[p].X = 100 + p;
    // A joypadCount above MaxPads: only pads 0 to MaxPads-1 are polled into g_padState, and the
    // keyboard is read on every poll.
    kd::g.joypadCount = 20;
    kd::PressKey(KeyZ);
    UpdatePadInput();
    for (int p = 0; p < MaxPads; ++p) EXPECT_EQ(g_padState[p].X, 100 + p) << "pad " << p;
    EXPECT_EQ(g_keyState[KeyZ], 1);

    ResetPadInput();
    kd::g.joypadCount = 0;
    // With no joypad counted, pad 0 keeps the zero ResetPadInput left, yet the keyboard still
    // reads KeyZ.
    UpdatePadInput();
    EXPECT_EQ(g_padState[0].X, 0);
    EXPECT_EQ(g_keyState[KeyZ], 1);
}

TEST_F(InputPadPoll, CaptureBaselineFillsOnlyTheBaselines) {
    kd::g.joypadCount = 2;
    kd::g.pads[1].POV[2] = 9000;
    kd::PressKey(KeyEscape);
    // CaptureBaseline fills g_padBaseline and g_keyBaseline from the same sources and leaves
    // g_padState and g_keyState at zero.
    CaptureBaseline();
    EXPECT_EQ(g_padBaseline[1].POV[2], 9000u);
    EXPECT_EQ(g_keyBaseline[KeyEscape], 1);
    EXPECT_EQ(g_padState[1].POV[2], 0u);
    EXPECT_EQ(g_keyState[KeyEscape], 0);
}

TEST_F(InputPadPoll, BuiltInAssignmentFollowsTheFirstStick) {
    struct Case {
        const char* name;
        int x, y;
        int32_t mask;
    } cases[] = {
        {"fully left", -1000, 0, 0x01},
        {"up and right", 1000, -1000, 0x06},
        {"down", 0, 1000, 0x08},
        {"inside the dead zone", 0, 0, 0x00},
    };
    memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
    kd::g.joypadCount = 1;
    for (const Case& c : cases) {
        kd::g.pads[0].X = c.x;
        kd::g.pads[0].Y = c.y;
        UpdatePadInput();
        EXPECT_EQ(g_heldMask, c.mask) << c.name;
    }
}

// One entry in item 0 against one scripted joypad 0 / keyboard state.
struct HeldCase {
    const char* name;
    KeyAssignment entry;
    void (*script)(kd::State&);
    bool held;
};

// An axis entry with SubInfo0 -1 holds below 0, with +1 above 0, with 0 never; a hat holds only at
// exactly its angle, never when centred or for 36000; a button only at exactly 0x80; a key by its
// key state whatever its PadNo; an unknown type never.
const HeldCase kHeldCases[] = {
    {"axis -1 below 0", {0, TypeAxisZ, -1, 0}, [](kd::State& s) { s.pads[0].Z = -1; }, true},
    {"axis +1 above 0", {0, TypeAxisRz, 1, 0}, [](kd::State& s) { s.pads[0].Rz = 400; }, true},
    {"axis at 0 holds no side", {0, TypeAxisX, 1, 0}, [](kd::State&) {}, false},
    {"axis wrong side", {0, TypeAxisY, 1, 0}, [](kd::State& s) { s.pads[0].Y = -1000; }, false},
    {"axis SubInfo0 0, axis low", {0, TypeAxisX, 0, 0}, [](kd::State& s) { s.pads[0].X = -1000; }, false},
    {"axis SubInfo0 0, axis high", {0, TypeAxisX, 0, 0}, [](kd::State& s) { s.pads[0].X = 1000; }, false},
    {"hat at its angle", {0, TypePov, 1, 9000}, [](kd::State& s) { s.pads[0].POV[1] = 9000; }, true},
    {"hat one step before", {0, TypePov, 1, 9000}, [](kd::State& s) { s.pads[0].POV[1] = 4500; }, false},
    {"hat one step after", {0, TypePov, 1, 9000}, [](kd::State& s) { s.pads[0].POV[1] = 13500; }, false},
    {"hat centred, entry for up", {0, TypePov, 0, 0}, [](kd::State& s) { s.pads[0].POV[0] = PadHatCentred; }, false},
    {"hat centred, entry for angle -1",
     {0, TypePov, 0, -1},
     [](kd::State& s) { s.pads[0].POV[0] = PadHatCentred; },
     false},
    {"angle 36000, however the hat reads",
     {0, TypePov, 2, 36000},
     [](kd::State& s) { s.pads[0].POV[2] = 36000; },
     false},
    {"button 0x80", {0, TypeButton, 31, 0}, [](kd::State& s) { s.pads[0].Buttons[31] = 0x80; }, true},
    {"button 0xFF", {0, TypeButton, 31, 0}, [](kd::State& s) { s.pads[0].Buttons[31] = 0xFF; }, false},
    {"button 0x01", {0, TypeButton, 31, 0}, [](kd::State& s) { s.pads[0].Buttons[31] = 0x01; }, false},
    {"key down", {-1, TypeKey, KeyX, 0}, [](kd::State& s) { s.keys[KeyX] = 1; }, true},
    {"key with PadNo 7", {7, TypeKey, KeyX, 0}, [](kd::State& s) { s.keys[KeyX] = 1; }, true},
    {"key up", {7, TypeKey, KeyX, 0}, [](kd::State& s) { s.keys[KeyC] = 1; }, false},
    {"unknown type", {0, 9, 0, 0}, [](kd::State& s) { s.pads[0].X = -1000; }, false},
};

TEST_F(InputPadPoll, HeldRulesPerType) {
    for (const HeldCase& c : kHeldCases) {
        kd::Reset();
        ResetPadInput();
        kd::g.joypadCount = 1;
        c.script(kd::g);
        // ItemLeft's bit is 0x01, so a held entry shows as a mask of exactly 0x01.
        g_keyAssignment[ItemLeft] = c.entry;
        UpdatePadInput();
        EXPECT_EQ(g_heldMask, c.held ? 0x01 : 0) << c.name;
    }
}

TEST_F(InputPadPoll, KeysWorkWithNoJoypad) {
    g_keyAssignment[ItemDecide] = {-1, TypeKey, KeyZ, 0};
    kd::g.joypadCount = 0;
    kd::PressKey(KeyZ);
    UpdatePadInput();
    // ItemDecide's bit is 0x10; a key entry needs no joypad.
    EXPECT_EQ(g_heldMask, 0x10);
}

TEST_F(InputPadPoll, ItemsSharingAControlAreHeldTogether) {
    g_keyAssignment[ItemUp] = {0, TypeButton, 2, 0};
    g_keyAssignment[ItemBackToTitle] = {0, TypeButton, 2, 0};
    g_keyAssignment[ItemLeft] = {-1, TypeKey, KeyLeft, 0};
    kd::g.joypadCount = 1;
    kd::g.pads[0].Buttons[2] = 0x80;
    kd::PressKey(KeyLeft);
    UpdatePadInput();
    // 0x85 is 0x04 for ItemUp plus 0x80 for ItemBackToTitle, both on button 2, plus 0x01 for
    // ItemLeft on the key.
    EXPECT_EQ(g_heldMask, 0x85);
    kd::g.pads[0].Buttons[2] = 0;
    UpdatePadInput();
    EXPECT_EQ(g_heldMask, 0x01) << "no memory of the earlier frame";
}

TEST_F(InputPadPoll, JoypadNotPolledThisFrameHoldsNothing) {
    g_keyAssignment[ItemLeft] = {2, TypeButton, 0, 0};
    g_keyAssignment[ItemRight] = {2, TypeAxisX, -1, 0};
    g_keyAssignment[ItemUp] = {2, TypePov, 0, 0};  // a never-polled state reads hat 0
    kd::g.joypadCount = 3;
    kd::g.pads[2].Buttons[0] = 0x80;
    kd::g.pads[2].X = -1000;
    kd::g.pads[2].POV[0] = PadHatCentred;
    UpdatePadInput();
    // Left by button 0 and Right by X at -1000 give 0x03; Up stays off because hat 0 is centred.
    EXPECT_EQ(g_heldMask, 0x03);

    kd::g.joypadCount = 2;  // unplugged: its last state stays in g_padState
    UpdatePadInput();
    EXPECT_EQ(g_padState[2].Buttons[0], 0x80);
    // Pad 2 is beyond joypadCount now, so its kept state, button still at 0x80, holds nothing.
    EXPECT_EQ(g_heldMask, 0);

    ResetPadInput();
    g_keyAssignment[ItemUp] = {5, TypePov, 0, 0};
    kd::g.joypadCount = 1;
    UpdatePadInput();
    EXPECT_EQ(g_heldMask, 0) << "a joypad never seen reads all zero, the angle of up";
}

}  // namespace
