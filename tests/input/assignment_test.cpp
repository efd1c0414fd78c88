// Detecting the operated control, and the text of an assignment.
#include "tests/input/input_test_support.h"

#include <set>

using inputtest::Same;
using inputtest::Show;

namespace {

using Script = void (*)(kd::State&);

// The baseline script runs before CaptureBaseline, the now script on top of
// it before UpdatePadInput; then item 2 is detected.
struct DetectCase {
    const char* name;
    Script baseline;
    Script now;
    KeyAssignment before;
    int32_t result;
    KeyAssignment after;
};

// Makes two joypads present and centres every hat of every pad, not just those two, so a hat
// counts only where a case moves it.
void TwoPads(kd::State& s) {
    s.joypadCount = 2;
    for (PadDirectState& p : s.pads) {
        for (uint32_t& h : p.POV) h = PadHatCentred;
    }
}

// A button entry unlike any expected result, so a case that must leave entry 2 alone shows any
// write to it.
const KeyAssignment kBefore = {5, TypeButton, 9, 0};

// Read together, the cases expect a scan of pads in order and then keys: an axis takes the entry
// only when it moves further than any axis before it (on a tie the earlier one stays), a button
// takes it from an earlier axis of its pad, and a changed key beats every joypad control.
const DetectCase kDetectCases[] = {
    {"nothing operated", TwoPads, [](kd::State&) {}, kBefore, 0, kBefore},
    {"-700 on pad 0 beats +700 on pad 1",
     TwoPads,
     [](kd::State& s) {
         s.pads[0].X = -700;
         s.pads[1].Y = 700;
     },
     kBefore,
     1,
     {0, TypeAxisX, -1, 0}},
    {"+600 on pad 1 beats -500 on pad 0",
     TwoPads,
     [](kd::State& s) {
         // Size decides, not pad order: 600 on pad 1 beats 500 on pad 0, which is scanned first.
         s.pads[0].X = -500;
         s.pads[1].Y = 600;
     },
     kBefore,
     1,
     {1, TypeAxisY, 1, 0}},
    {"a button after an axis of its joypad",
     TwoPads,
     [](kd::State& s) {
         s.pads[0].X = 800;
         // 0x80 marks a pressed button; the button is scanned after X of the same pad and takes
         // the entry despite the 800.
         s.pads[0].Buttons[3] = 0x80;
     },
     kBefore,
     1,
     {0, TypeButton, 3, 0}},
    {"a later joypad's axis after a button",
     TwoPads,
     [](kd::State& s) {
         s.pads[0].Buttons[3] = 0x80;
         s.pads[1].X = 800;
     },
     kBefore,
     1,
     {1, TypeAxisX, 1, 0}},
    {"600 does not beat 800 across a button",
     TwoPads,
     [](kd::State& s) {
         s.pads[0].X = 800;
         s.pads[0].Buttons[3] = 0x80;
         // The button took the entry from the 800, yet 600 still does not take it, so the size to
         // beat stays 800.
         s.pads[1].Y = 600;
     },
     kBefore,
     1,
     {0, TypeButton, 3, 0}},
    {"of two equal axes the first stays",
     TwoPads,
     [](kd::State& s) {
         s.pads[0].Rz = 700;
         s.pads[1].Z = -700;
     },
     kBefore,
     1,
     {0, TypeAxisRz, 1, 0}},
    {"a key beats every joypad control",
     TwoPads,
     [](kd::State& s) {
         s.pads[1].Buttons[0] = 0x80;
         // POV 0 leaves centre and pad 1 has a button down, yet only the key C is expected.
         s.pads[0].POV[1] = 0;
         s.keys[KeyC] = 1;
     },
     kBefore,
     1,
     {-1, TypeKey, KeyC, 0}},
    {"the highest differing key wins",
     TwoPads,
     [](kd::State& s) {
         // The case expects KeyDown, the highest of the three keys.
         s.keys[KeyEscape] = 1;
         s.keys[KeyDown] = 1;
         s.keys[KeyZ] = 1;
     },
     kBefore,
     1,
     {-1, TypeKey, KeyDown, 0}},
    {"a key released from the baseline",
     [](kd::State& s) {
         TwoPads(s);
         // Down in the baseline and up now: a release counts as a change, just as a press does.
         s.keys[KeyX] = 1;
     },
     [](kd::State& s) { s.keys[KeyX] = 0; },
     kBefore,
     1,
     {-1, TypeKey, KeyX, 0}},
    {"a key held since start",
     [](kd::State& s) {
         TwoPads(s);
         // Down in the baseline and still down, so nothing differs and nothing is detected.
         s.keys[KeyX] = 1;
     },
     [](kd::State&) {}, kBefore, 0, kBefore},
    {"a button held since start",
     [](kd::State& s) {
         TwoPads(s);
         s.pads[1].Buttons[7] = 0x80;
     },
     [](kd::State&) {}, kBefore, 0, kBefore},
    {"a button byte other than 0x80", TwoPads, [](kd::State& s) { s.pads[0].Buttons[7] = 0xFF; }, kBefore, 0, kBefore},
    {"a hat moved to 9000", TwoPads, [](kd::State& s) { s.pads[1].POV[3] = 9000; }, kBefore, 1, {1, TypePov, 3, 9000}},
    {"a hat back to centred",
     [](kd::State& s) {
         TwoPads(s);
         // A hat going back to PadHatCentred is not taken as an assignment.
         s.pads[0].POV[0] = 9000;
     },
     [](kd::State& s) { s.pads[0].POV[0] = PadHatCentred; }, kBefore, 0, kBefore},
    {"an axis resting at -1000 now at 0",
     [](kd::State& s) {
         TwoPads(s);
         // Ry rests at -1000; moving to 0 is ignored although it is 1000 away, while 400 is taken
         // with SubInfo0 1.
         s.pads[0].Ry = -1000;
     },
     [](kd::State& s) { s.pads[0].Ry = 0; }, kBefore, 0, kBefore},
    {"an axis resting at -1000 now at 400",
     [](kd::State& s) {
         TwoPads(s);
         s.pads[0].Ry = -1000;
     },
     [](kd::State& s) { s.pads[0].Ry = 400; },
     kBefore,
     1,
     {0, TypeAxisRy, 1, 0}},
    {"a joypad absent at start, now at rest",
     [](kd::State& s) {
         TwoPads(s);
         // A joypad that appears at rest, with its hats centred, must not count as operated.
         s.joypadCount = 1;
     },
     [](kd::State& s) { s.joypadCount = 2; }, kBefore, 0, kBefore},
    {"the sixteenth of twenty joypads is compared",
     [](kd::State& s) {
         TwoPads(s);
         s.joypadCount = 20;
     },
     [](kd::State& s) { s.pads[15].Buttons[1] = 0x80; },
     kBefore,
     1,
     {15, TypeButton, 1, 0}},
    {"a key keeps the SubInfo1 of the entry",
     TwoPads,
     [](kd::State& s) { s.keys[KeyZ] = 1; },
     {0, TypePov, 0, 9000},
     1,
     {-1, TypeKey, KeyZ, 9000}},
    {"a key with no joypad at all",
     [](kd::State&) {},
     [](kd::State& s) { s.keys[KeyF12] = 1; },
     kBefore,
     1,
     {-1, TypeKey, KeyF12, 0}},
};

TEST(InputDetectAssignment, PrecedenceFollowsTheScanOrder) {
    for (const DetectCase& c : kDetectCases) {
        // Each case starts from a cleared double and pad input, so nothing pressed in one case
        // carries into the next.
        kd::Reset();
        ResetPadInput();
        c.baseline(kd::g);
        CaptureBaseline();
        c.now(kd::g);
        UpdatePadInput();
        // Only entry 2 is set, and the loop below proves the detection writes to no other entry,
        // each still holding the zeros ResetPadInput leaves.
        g_keyAssignment[2] = c.before;
        EXPECT_EQ(DetectAssignment(2), c.result) << c.name;
        EXPECT_TRUE(Same(g_keyAssignment[2], c.after))
            << c.name << ": got " << Show(g_keyAssignment[2]) << ", expected " << Show(c.after);
        for (int i = 0; i < InputItemCount; ++i) {
            if (i == 2) continue;
            EXPECT_TRUE(Same(g_keyAssignment[i], {0, 0, 0, 0})) << c.name << ": entry " << i;
        }
    }
}

TEST(InputFormatAssignment, TextOfEachKindOfEntry) {
    // The rows expect SubInfo0 0 on an axis to print like -1, POV angles in hundredths cut down to
    // whole degrees (4599 gives 45), a key to ignore PadNo and SubInfo1, and 0x59, 0, -1 and 300
    // to print UNKNOWN.
    struct Case {
        KeyAssignment entry;
        const char* text;
    } cases[] = {
        {{0, TypeAxisX, -1, 0}, "Pad No.0 LEFT"},
        {{0, TypeAxisX, 0, 0}, "Pad No.0 LEFT"},
        {{2, TypeAxisX, 1, 0}, "Pad No.2 RIGHT"},
        {{0, TypeAxisY, 1, 0}, "Pad No.0 DOWN"},
        {{0, TypeAxisY, -1, 0}, "Pad No.0 UP"},
        {{0, TypeAxisZ, 0, 0}, "Pad No.0 -Z"},
        {{15, TypeAxisZ, 1, 0}, "Pad No.15 +Z"},
        {{1, TypeAxisRx, 1, 0}, "Pad No.1 +Rx"},
        {{1, TypeAxisRy, -1, 0}, "Pad No.1 -Ry"},
        {{1, TypeAxisRz, 1, 0}, "Pad No.1 +Rz"},
        {{0, TypePov, 2, 4550}, "Pad No.0 POV 2 Angle 45°"},
        {{0, TypePov, 0, 31500}, "Pad No.0 POV 0 Angle 315°"},
        {{0, TypePov, 3, 4599}, "Pad No.0 POV 3 Angle 45°"},
        {{3, TypeButton, 11, 0}, "Pad No.3 BUTTON 11"},
        {{-1, TypeKey, 0x2C, 0}, "Key Z"},
        {{7, TypeKey, 0x7D, 123}, "Key \\"},
        {{-1, TypeKey, 0x0E, 0}, "Key BACK"},
        {{-1, TypeKey, 0x0A, 0}, "Key 9"},
        {{-1, TypeKey, 0x9C, 0}, "Key NUMPAD ENTER"},
        {{-1, TypeKey, 0x59, 0}, "Key UNKNOWN"},
        {{-1, TypeKey, 0, 0}, "Key UNKNOWN"},
        {{-1, TypeKey, -1, 0}, "Key UNKNOWN"},
        {{-1, TypeKey, 300, 0}, "Key UNKNOWN"},
    };
    for (const Case& c : cases) {
        ResetPadInput();
        g_keyAssignment[6] = c.entry;
        char text[AssignmentTextSize];
        // Filling with 'x' makes text that lacks its terminator fail the compare.
        memset(text, 'x', sizeof text);
        FormatAssignment(6, text);
        EXPECT_STREQ(text, c.text) << Show(c.entry);
    }
}

TEST(InputFormatAssignment, UnknownTypeLeavesTheBufferAlone) {
    ResetPadInput();
    // Type 9 is none of the types in the cases above; the buffer must keep its earlier text.
    g_keyAssignment[0] = {0, 9, 0, 0};
    char text[AssignmentTextSize] = "earlier";
    FormatAssignment(0, text);
    EXPECT_STREQ(text, "earlier");
}

TEST(InputFormatAssignment, KeyNameTableIsWellFormed) {
    std::set<int> codes;
    int rows = 0;
    // The walk ends at the first row whose ScanCode is -1; the assert stops it if KeyNameCount
    // rows pass without one.
    for (const KeyNameEntry* row = g_keyNames; row->ScanCode != -1; ++row) {
        ASSERT_LT(rows, KeyNameCount) << "no terminating row";
        EXPECT_TRUE(row->ScanCode >= 0 && row->ScanCode < 256) << row->Name;
        EXPECT_LE(strlen(row->Name), 12u) << row->Name;
        // Codes must be unique, so a lookup by code finds at most one name.
        EXPECT_TRUE(codes.insert(row->ScanCode).second) << "scan code twice: " << row->ScanCode;
        ++rows;
    }
    EXPECT_EQ(rows, 109);
    EXPECT_EQ(g_keyNames[KeyNameCount].Name, nullptr);
}

}  // namespace
