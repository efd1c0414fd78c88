// padsetup against the kit's test double.
#include "tools/padsetup.h"
#include "tests/input/input_test_support.h"
#include "tools/toolscreen.h"

#include <sys/stat.h>

using inputtest::Exists;
using inputtest::FileOf;
using inputtest::Line;
using inputtest::ReadFile;
using inputtest::WriteFile;

namespace {

// Buttons 0 to 7 of pad 0, one per item, differ from the built-in assignment, so saved files show
// which entries came from the file read at start.
const KeyAssignment kOldEntries[InputItemCount] = {
    {0, TypeButton, 0, 0}, {0, TypeButton, 1, 0}, {0, TypeButton, 2, 0}, {0, TypeButton, 3, 0},
    {0, TypeButton, 4, 0}, {0, TypeButton, 5, 0}, {0, TypeButton, 6, 0}, {0, TypeButton, 7, 0},
};

class ToolsPadSetup : public inputtest::InFreshFolder {
protected:
    void SetUp() override {
        InFreshFolder::SetUp();
        ResetPadSetup();
    }
    // Starts the tool as RunPadSetup does, so frames can be scripted one by one.
    void Start() {
        ASSERT_EQ(PadSetupStart(), 0);
        // waiting_ is cleared again because looped cases call Start more than once in one test.
        waiting_ = 0;
    }
    int Frame() {
        // Clearing the calls lets Strings and CountOf see only what this frame drew.
        kd::g.calls.clear();
        return PadSetupFrame(&waiting_);
    }
    // One frame with only this key down, then one with every key up.
    void Tap(int scanCode) {
        kd::PressKey(scanCode);
        // The key-up frame ends the wait that the press started, so the next Tap can assign the
        // next item.
        Frame();
        kd::PressKey(scanCode, false);
        Frame();
    }
    // The DrawString calls of the last frame.
    std::vector<kd::Call> Strings() { return kd::CallsOf(kd::Op::DrawString); }
    int32_t waiting_ = 0;
};

TEST_F(ToolsPadSetup, FailedKitStartEndsAtOnceWithMinusOne) {
    // A failed start must leave KeyConfig.txt as written, and no draw target is set.
    WriteFile("KeyConfig.txt", "untouched");
    kd::g.initResult = -1;
    EXPECT_EQ(RunPadSetup(), -1);
    EXPECT_EQ(ReadFile("KeyConfig.txt"), "untouched");
    EXPECT_EQ(kd::CountOf(kd::Op::KitShutdown), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::ProcessMessages), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::SetDrawTarget), 0);
}

TEST_F(ToolsPadSetup, StartsWindowedWithItsIconAndCaption) {
    kd::g.closeAfterMessages = 0;
    EXPECT_EQ(RunPadSetup(), 0);
    std::vector<kd::Op> start;
    for (const kd::Call& c : kd::g.calls) start.push_back(c.op);
    std::vector<kd::Op> expected = {kd::Op::SetWindowIcon, kd::Op::SetWindowCaption, kd::Op::ChangeWindowMode,
                                    kd::Op::KitInit,       kd::Op::SetDrawTarget,    kd::Op::ProcessMessages,
                                    kd::Op::KitShutdown};
    EXPECT_EQ(start, expected);
    EXPECT_EQ(kd::g.calls[0].i[0], 333);
    EXPECT_EQ(kd::g.calls[1].text, "ジョイパッド設定");
    EXPECT_EQ(kd::g.calls[2].i[0], 1);
    // Call 4 is SetDrawTarget, which must target the kit's back buffer.
    EXPECT_EQ(kd::g.calls[4].i[0], KitBackBuffer);
}

TEST_F(ToolsPadSetup, CloseBeforeAnythingRewritesTheEntriesReadAtStart) {
    std::string loose;
    // The old entries are written with no spaces around = and with CRLF endings, while the save is
    // expected in the spaced form FileOf produces.
    for (const KeyAssignment& e : kOldEntries) {
        char line[96];
        snprintf(line, sizeof line, "PadNo=%d DirectInputType=%d SubInfo0=%d SubInfo1=%d\r\n", e.PadNo,
                 e.DirectInputType, e.SubInfo0, e.SubInfo1);
        loose += line;
    }
    struct Case {
        const char* name;
        bool hasFile;
        std::string before;
        std::string after;
    } cases[] = {
        {"no file", false, "", FileOf(g_builtInAssignment)},
        {"loose spacing and CRLF", true, loose, FileOf(kOldEntries)},
    };
    for (const Case& c : cases) {
        kd::Reset();
        ResetPadSetup();
        remove("KeyConfig.txt");
        if (c.hasFile) WriteFile("KeyConfig.txt", c.before);
        kd::g.closeAfterMessages = 0;
        EXPECT_EQ(RunPadSetup(), 0) << c.name;
        EXPECT_EQ(ReadFile("KeyConfig.txt"), c.after) << c.name;
        // No ClearScreen shows that no frame was drawn before the save.
        EXPECT_EQ(kd::CountOf(kd::Op::ClearScreen), 0) << c.name;
    }
}

TEST_F(ToolsPadSetup, CloseAfterThreeAssignmentsSavesThemWithTheOldFive) {
    WriteFile("KeyConfig.txt", FileOf(kOldEntries));
    Start();
    kd::g.joypadCount = 1;
    // Trace: Tap Left assigns item 0. X at 1000 assigns item 1 as the positive X axis, and X back
    // at 0 ends the wait. Tap Up assigns item 2, leaving items 3 to 7 as read from the file.
    Tap(KeyLeft);
    kd::g.pads[0].X = 1000;
    Frame();
    kd::g.pads[0].X = 0;
    Frame();
    Tap(KeyUp);
    EXPECT_EQ(g_currentItem, 3);
    PadSetupEnd();
    KeyAssignment expected[InputItemCount];
    memcpy(expected, kOldEntries, sizeof expected);
    expected[0] = {-1, TypeKey, KeyLeft, 0};
    expected[1] = {0, TypeAxisX, 1, 0};
    expected[2] = {-1, TypeKey, KeyUp, 0};
    EXPECT_EQ(ReadFile("KeyConfig.txt"), FileOf(expected));
}

// A key still held when the window closes was pressed for the close (the
// Alt of Alt+F4): the item it was taken for keeps its entry. One let go
// before, or a joypad control, stays assigned.
TEST_F(ToolsPadSetup, AKeyHeldAtTheCloseBelongsToTheClose) {
    const int LeftAlt = 0x38;
    struct Case {
        const char* what;
        bool pad;
        bool released;
        int32_t itemsAfter;
        KeyAssignment second;
    } const cases[] = {
        {"the key is still held", false, false, 1, kOldEntries[1]},
        {"the key was let go", false, true, 2, {-1, TypeKey, LeftAlt, 0}},
        {"a joypad button is still held", true, false, 2, {0, TypeButton, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPadSetup();
        kd::Reset();
        WriteFile("KeyConfig.txt", FileOf(kOldEntries));
        kd::g.joypadCount = 1;
        Start();
        Tap(KeyLeft);
        if (c.pad) {
            kd::g.pads[0].Buttons[9] = PadButtonDown;
        } else {
            kd::PressKey(LeftAlt);
        }
        Frame();
        if (c.released) {
            kd::PressKey(LeftAlt, false);
            Frame();
        }
        // PadSetupClosed gets the wait state, which tells it whether the last detected control is
        // still held.
        PadSetupClosed(waiting_);
        EXPECT_EQ(g_currentItem, c.itemsAfter);
        PadSetupEnd();
        KeyAssignment expected[InputItemCount];
        memcpy(expected, kOldEntries, sizeof expected);
        expected[0] = {-1, TypeKey, KeyLeft, 0};
        expected[1] = c.second;
        EXPECT_EQ(ReadFile("KeyConfig.txt"), FileOf(expected));
    }
}

TEST_F(ToolsPadSetup, HeldControlAssignsOneItemOnly) {
    kd::g.joypadCount = 1;
    // The hat is centred so that it does not count as a held control.
    kd::g.pads[0].POV[0] = PadHatCentred;
    Start();
    kd::PressKey(KeyZ);
    Frame();
    // Z assigns item 0, and g_currentItem moves to 1.
    EXPECT_EQ(g_currentItem, 1);
    // While Z stays down nothing else is taken: not X, not a joypad button
    // held together with it, not even a slider.
    kd::PressKey(KeyX);
    kd::g.pads[0].Buttons[4] = 0x80;
    for (int f = 0; f < 5; ++f) Frame();
    kd::PressKey(KeyZ, false);
    kd::PressKey(KeyX, false);
    // After the keys go up, button 4 is still down and slider 1 has moved off 0, and each keeps
    // the wait going.
    kd::g.pads[0].Slider[1] = 5;
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(g_currentItem, 1);
    EXPECT_EQ(waiting_, 1) << "the button is still down, the slider moved";
    kd::g.pads[0].Buttons[4] = 0;
    kd::g.pads[0].Slider[1] = 0;
    // Only with every control at rest does the wait end.
    Frame();
    EXPECT_EQ(waiting_, 0);
    kd::PressKey(KeyC);
    Frame();
    EXPECT_EQ(g_currentItem, 2);
    EXPECT_EQ(g_keyAssignment[0].SubInfo0, KeyZ);
    EXPECT_EQ(g_keyAssignment[1].SubInfo0, KeyC);
}

TEST_F(ToolsPadSetup, DetectionResumesTheFrameAfterTheWaitEnds) {
    Start();
    kd::PressKey(KeyZ);
    Frame();
    kd::PressKey(KeyZ, false);
    // The wait needs a frame with nothing down, so X pressed as Z is released keeps it going.
    kd::PressKey(KeyX);  // already down again on the frame the wait would end
    Frame();
    EXPECT_EQ(waiting_, 1);
    kd::PressKey(KeyX, false);
    Frame();  // the wait ends here, nothing is detected on this frame
    EXPECT_EQ(g_currentItem, 1);
    kd::PressKey(KeyX);
    Frame();
    // Only a new press after the wait has ended assigns item 1.
    EXPECT_EQ(g_currentItem, 2);
}

TEST_F(ToolsPadSetup, EighthDetectionShowsAllRowsWhiteAndEnds) {
    const int keys[InputItemCount] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeyZ, KeyX, KeyC, KeyEscape};
    Start();
    for (int i = 0; i < InputItemCount - 1; ++i) Tap(keys[i]);
    kd::PressKey(KeyEscape);
    // The eighth detection makes the frame return 1, and that frame is still drawn and flipped.
    EXPECT_EQ(Frame(), 1);
    std::vector<kd::Call> strings = Strings();
    ASSERT_GE(strings.size(), 16u);
    // The first 16 strings are the 8 rows, which all show white because no current row remains.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(strings[i].i[2], (int)ToolWhite()) << "string " << i;
    EXPECT_EQ(strings[15].text, "Key ESCAPE");
    EXPECT_EQ(kd::CountOf(kd::Op::FlipScreen), 1);
}

TEST_F(ToolsPadSetup, ScreenShowsTheCurrentRowInRed) {
    // The built-in texts fill the rows that Tap Z has not replaced.
    memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
    Start();
    Tap(KeyZ);
    std::vector<kd::Call> strings = Strings();
    // 8 rows of 2 strings each (name and assignment) give 16, plus 4 fixed texts makes 20.
    ASSERT_EQ(strings.size(), 20u);
    const KitColour red = GetColour(255, 0, 0);
    for (int i = 0; i < InputItemCount; ++i) {
        KitColour colour = i == 1 ? red : ToolWhite();
        EXPECT_EQ(strings[2 * i].text, g_itemNames[i]);
        EXPECT_EQ(strings[2 * i].i[0], 10);
        // Rows are 24 apart from y 32, for example row 1 at y 56, with names at x 10 and
        // assignments at x 170.
        EXPECT_EQ(strings[2 * i].i[1], 32 + 24 * i);
        EXPECT_EQ(strings[2 * i + 1].i[0], 170);
        EXPECT_EQ(strings[2 * i + 1].i[1], 32 + 24 * i);
        EXPECT_EQ(strings[2 * i].i[2], (int)colour) << "row " << i;
        EXPECT_EQ(strings[2 * i + 1].i[2], (int)colour) << "row " << i;
    }
    EXPECT_EQ(strings[1].text, "Key Z");
    EXPECT_EQ(strings[3].text, "Pad No.0 RIGHT");
    struct Fixed {
        int x, y;
        KitColour colour;
        const char* text;
    } fixed[] = {
        {10, 10, GetColour(180, 180, 255), "■項目■"},
        {170, 10, GetColour(180, 180, 255), "■割り当てるパッドのキー（入力してください）■"},
        {10, 440, GetColour(255, 255, 0), "上の項目から順にパッドのキーを入力する事によりキーを割り当てられます"},
        {10, 460, GetColour(255, 255, 0), "それぞれ必ず「違うキー」を割り当ててください"},
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(strings[16 + k].text, fixed[k].text);
        EXPECT_EQ(strings[16 + k].i[0], fixed[k].x);
        EXPECT_EQ(strings[16 + k].i[1], fixed[k].y);
        EXPECT_EQ(strings[16 + k].i[2], (int)fixed[k].colour);
    }
}

TEST_F(ToolsPadSetup, EntryWithNoTextShowsAnEmptyRow) {
    Start();
    // The entries are copied after the start, so the file read during PadSetupStart cannot replace
    // them.
    memcpy(g_keyAssignment, kOldEntries, sizeof g_keyAssignment);
    g_keyAssignment[3].DirectInputType = 9;  // cannot come from the file, but must not show row 2's text
    Frame();
    std::vector<kd::Call> strings = Strings();
    ASSERT_GE(strings.size(), 8u);
    EXPECT_EQ(strings[5].text, "Pad No.0 BUTTON 2");
    // Row i's assignment is string 2i + 1, so 5 is row 2 and 7 is row 3, which has the unknown
    // type.
    EXPECT_EQ(strings[7].text, "");
}

TEST_F(ToolsPadSetup, UnwritableKeyConfigStillEndsNormally) {
    // A folder named KeyConfig.txt cannot be opened as a file for the save.
    ASSERT_EQ(mkdir("KeyConfig.txt", 0755), 0);
    kd::g.closeAfterMessages = 2;
    EXPECT_EQ(RunPadSetup(), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::KitShutdown), 1);
    // The folder must still be there, and it must be the only entry.
    EXPECT_EQ(system("test -d KeyConfig.txt && test $(ls -A | wc -l) -eq 1"), 0);
}

}  // namespace
