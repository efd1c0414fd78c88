// padcheck against the kit's test double.
#include "tools/padcheck.h"
#include "tests/input/input_test_support.h"
#include "tools/toolscreen.h"

using inputtest::Exists;
using inputtest::Line;
using inputtest::ReadFile;
using inputtest::WriteFile;

namespace {

// The helpers read the test double's recorded calls back as what padcheck drew.
class ToolsPadCheck : public inputtest::InFreshFolder {
protected:
    // Runs the program for exactly one frame.
    int RunOneFrame() {
        // closeAfterMessages counts the frames drawn before the double reports a close. For
        // example, 0 draws none and closes after the first ProcessMessages, and 3 gives three
        // FlipScreen calls.
        kd::g.closeAfterMessages = 1;
        return RunPadCheck();
    }
    // The mark of each row in the (only) frame drawn.
    std::string Marks() {
        std::string marks;
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawString)) {
            // The mark column is drawn at x 400, and the string at y 10 is that column's heading,
            // so it is skipped. ○ maps to o, ＿ maps to _, and any other text maps to ?.
            if (c.i[0] == 400 && c.i[1] != 10) marks += c.text == "○" ? "o" : c.text == "＿" ? "_" : "?";
        }
        return marks;
    }
};

TEST_F(ToolsPadCheck, FailedKitStartEndsAtOnceWithMinusOne) {
    // Any failing kit start value gives -1, with no message processing and no shutdown.
    kd::g.initResult = -3;
    EXPECT_EQ(RunPadCheck(), -1);
    EXPECT_EQ(kd::CountOf(kd::Op::KitShutdown), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::ProcessMessages), 0);
}

TEST_F(ToolsPadCheck, StartsWindowedWithItsIconAndCaption) {
    kd::g.closeAfterMessages = 0;
    EXPECT_EQ(RunPadCheck(), 0);
    // The seven calls cover the whole run with no frame drawn: icon 333, caption, window mode 1,
    // kit start, draw target, one ProcessMessages that closes, and shutdown.
    ASSERT_EQ(kd::g.calls.size(), 7u);
    EXPECT_EQ(kd::g.calls[0].op, kd::Op::SetWindowIcon);
    EXPECT_EQ(kd::g.calls[0].i[0], 333);
    EXPECT_EQ(kd::g.calls[1].text, "設定が成功しているかどうかの確認");
    EXPECT_EQ(kd::g.calls[2].op, kd::Op::ChangeWindowMode);
    EXPECT_EQ(kd::g.calls[2].i[0], 1);
    EXPECT_EQ(kd::g.calls[3].op, kd::Op::KitInit);
    EXPECT_EQ(kd::g.calls[4].op, kd::Op::SetDrawTarget);
    EXPECT_EQ(kd::g.calls[5].op, kd::Op::ProcessMessages);
    EXPECT_EQ(kd::g.calls[6].op, kd::Op::KitShutdown);
}

TEST_F(ToolsPadCheck, WithoutKeyConfigShowsTheBuiltInAssignment) {
    kd::g.joypadCount = 1;
    // X at -1000 holds pad 0 left, which is the built-in item 0, so only the first mark shows ○.
    kd::g.pads[0].X = -1000;
    EXPECT_EQ(RunOneFrame(), 0);
    std::vector<std::string> texts = kd::Texts();
    const char* assigned[InputItemCount] = {"Pad No.0 LEFT", "Pad No.0 RIGHT", "Pad No.0 UP",  "Pad No.0 DOWN",
                                            "Pad No.0 -Rx",  "Pad No.0 +Rx",   "Pad No.0 -Ry", "Pad No.0 +Ry"};
    // 8 rows of 3 strings each (name, assignment, mark) give 24, and 5 fixed texts make 29.
    ASSERT_EQ(texts.size(), 29u);
    for (int i = 0; i < InputItemCount; ++i) {
        EXPECT_EQ(texts[3 * i], g_itemNames[i]);
        EXPECT_EQ(texts[3 * i + 1], assigned[i]);
    }
    EXPECT_EQ(Marks(), "o_______");
    const std::vector<std::string> fixed = {"■項目■", "■割り当てたパッドのキー■", "■入力して〇が表示されるか■",
                                            "割り当てたパッドのキーを入力してください",
                                            "〇が表示されれば設定は成功です。×で閉じてください"};
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 24, texts.end()), fixed);
    for (const kd::Call& c : kd::CallsOf(kd::Op::DrawString)) {
        // Rows sit from y 32 to y 200 (32 + 24 × 7). Every row string is white, including the row
        // whose mark is ○.
        if (c.i[1] < 32 || c.i[1] > 200) continue;
        EXPECT_EQ(c.i[2], (int)ToolWhite()) << c.text;
    }
    EXPECT_EQ(kd::CountOf(kd::Op::FlipScreen), 1);
}

TEST_F(ToolsPadCheck, MarksFollowTheHeldControls) {
    // Items 2 and 3 share hat 0 at angles 0 and 18000, items 4 and 6 share button 2, and item 7
    // names pad 3.
    const KeyAssignment entries[InputItemCount] = {
        {-1, TypeKey, KeyLeft, 0}, {-1, TypeKey, KeyRight, 0}, {0, TypePov, 0, 0},    {0, TypePov, 0, 18000},
        {0, TypeButton, 2, 0},     {-1, TypeKey, KeyZ, 0},     {0, TypeButton, 2, 0}, {3, TypeButton, 0, 0},
    };
    std::string file;
    for (const KeyAssignment& e : entries) file += Line(e);
    struct Case {
        const char* name;
        void (*script)(kd::State&);
        const char* marks;
    } cases[] = {
        {"nothing held", [](kd::State&) {}, "________"},
        {"two items sharing one button", [](kd::State& s) { s.pads[0].Buttons[2] = 0x80; }, "____o_o_"},
        {"several controls at once",
         [](kd::State& s) {
             // Left lights item 0, Z lights item 5, and the hat at 18000 lights item 3 but not
             // item 2's angle 0.
             s.keys[KeyLeft] = 1;
             s.keys[KeyZ] = 1;
             s.pads[0].POV[0] = 18000;
         },
         "o__o_o__"},
        {"a joypad that is not connected", [](kd::State& s) { s.pads[3].Buttons[0] = 0x80; }, "________"},
    };
    for (const Case& c : cases) {
        kd::Reset();
        ResetPadInput();
        WriteFile("KeyConfig.txt", file);
        kd::g.joypadCount = 1;
        // Hats are centred in every case, because a hat left at 0 would match item 2's angle 0 and
        // light it in the "nothing held" case.
        for (uint32_t& h : kd::g.pads[0].POV) h = PadHatCentred;
        c.script(kd::g);
        EXPECT_EQ(RunOneFrame(), 0);
        EXPECT_EQ(Marks(), c.marks) << c.name;
    }
}

TEST_F(ToolsPadCheck, NeverWritesKeyConfig) {
    // The loose spacing and CRLF line must survive byte for byte, since padcheck only reads the
    // file.
    const std::string loose = "PadNo=-1 DirectInputType=8 SubInfo0=44 SubInfo1=0\r\n";
    WriteFile("KeyConfig.txt", loose);
    kd::g.closeAfterMessages = 3;
    EXPECT_EQ(RunPadCheck(), 0);
    EXPECT_EQ(ReadFile("KeyConfig.txt"), loose);
    // One entry in the folder means padcheck created no file of its own.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 1"), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::FlipScreen), 3);
}

}  // namespace

namespace {

TEST_F(ToolsPadCheck, EntryWithNoTextShowsAnEmptyRow) {
    // The start runs directly and the calls are then cleared, so the texts below come from this
    // one frame.
    ASSERT_EQ(PadCheckStart(), 0);
    g_keyAssignment[5].DirectInputType = 9;  // cannot come from the file, but must not show row 4's text
    kd::g.calls.clear();
    PadCheckFrame();
    std::vector<std::string> texts = kd::Texts();
    ASSERT_GE(texts.size(), 24u);
    // Row i's assignment text sits at index 3i + 1. Index 13 is row 4, and index 16 is row 5,
    // which has the unknown type.
    EXPECT_EQ(texts[13], "Pad No.0 -Rx");
    EXPECT_EQ(texts[16], "");
}

}  // namespace
