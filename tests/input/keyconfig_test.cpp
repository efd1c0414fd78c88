// Reading and writing KeyConfig.txt.
#include "tests/input/input_test_support.h"

using inputtest::Line;
using inputtest::ReadFile;
using inputtest::Same;
using inputtest::Show;
using inputtest::WriteFile;

namespace {

// One entry per item, each inside the bounds the load checks, so text written from it reads back
// unchanged; entry 6 keeps PadNo 7 and SubInfo1 -5 on a key, fields a key entry keeps just as
// read.
const KeyAssignment kFileEntries[InputItemCount] = {
    {-1, TypeKey, KeyLeft, 0}, {-1, TypeKey, KeyRight, 0}, {1, TypeAxisZ, -1, 0},  {3, TypePov, 2, 27000},
    {15, TypeButton, 31, 0},   {0, TypeAxisRz, 1, 0},      {7, TypeKey, 0xFF, -5}, {-1, TypeKey, KeyEscape, 9000},
};

// Lines from..to-1 of kFileEntries, each ended by lineBreak.
std::string Lines(int from, int to, const char* lineBreak = "\n") {
    std::string text;
    for (int i = from; i < to; ++i) {
        std::string line = Line(kFileEntries[i]);
        // Line() ends in " \n", the form SaveKeyConfig writes; only the newline goes, so the
        // trailing blank stays, lineBreak takes the newline's place, and with "" the next text
        // follows on the same line.
        line.pop_back();
        text += line + lineBreak;
    }
    return text;
}

using InputKeyConfigFile = inputtest::InFreshFolder;

// Checks every entry instead of stopping at the first mismatch, and names the case, the index and
// both values.
void ExpectAssignment(const KeyAssignment (&expected)[InputItemCount], const char* name) {
    for (int i = 0; i < InputItemCount; ++i) {
        EXPECT_TRUE(Same(g_keyAssignment[i], expected[i]))
            << name << ": entry " << i << " is " << Show(g_keyAssignment[i]) << ", expected " << Show(expected[i]);
    }
}

TEST_F(InputKeyConfigFile, MissingFileGivesTheBuiltInAssignment) {
    LoadKeyConfig();
    ExpectAssignment(g_builtInAssignment, "no file");
}

TEST_F(InputKeyConfigFile, ReadsWithTheRulesOfFormattedInput) {
    const KeyAssignment before = {0, TypePov, 1, 4500};  // what unreached fields keep
    std::string line3 = Lines(2, 3);
    line3.pop_back();
    struct Case {
        const char* name;
        std::string file;
        int fromFile;  // entries 0..fromFile-1 come from the file, the others keep `before`
    } cases[] = {
        {"eight good lines", Lines(0, 8), 8},
        {"CRLF line breaks", Lines(0, 8, "\r\n"), 8},
        {"no final line break", Lines(0, 7) + Lines(7, 8, ""), 8},
        {"blank lines between", Lines(0, 4, "\n\n") + Lines(4, 8, "\r\n\r\n"), 8},
        {"five good lines", Lines(0, 5), 5},
        {"line 3 has further text", Lines(0, 2) + line3 + " # the hat\n" + Lines(3, 8), 3},
        {"line 2 has a number that is no number", Lines(0, 1) + "PadNo = -x" + Lines(1, 8), 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        // `before` equals no entry of kFileEntries, so an entry the load never reached is told
        // apart from one it read.
        for (KeyAssignment& e : g_keyAssignment) e = before;
        WriteFile("KeyConfig.txt", c.file);
        LoadKeyConfig();
        KeyAssignment expected[InputItemCount];
        // For "five good lines", fromFile 5: entries 0 to 4 expect the file's values, 5 onward
        // expect `before`.
        for (int i = 0; i < InputItemCount; ++i) expected[i] = i < c.fromFile ? kFileEntries[i] : before;
        ExpectAssignment(expected, c.name);
    }
}

TEST_F(InputKeyConfigFile, LineLackingItsSubInfo1KeepsItAndTheNextLinesStillRead) {
    std::string line3 = Lines(2, 3);
    line3 = line3.substr(0, line3.find("  SubInfo1")) + "\n";
    WriteFile("KeyConfig.txt", Lines(0, 2) + line3 + Lines(3, 8));
    g_keyAssignment[2].SubInfo1 = 777;
    LoadKeyConfig();
    KeyAssignment expected[InputItemCount];
    memcpy(expected, kFileEntries, sizeof expected);
    expected[2].SubInfo1 = 777;
    ExpectAssignment(expected, "line 3 without SubInfo1");
}

TEST_F(InputKeyConfigFile, BlanksMatchAnyWhiteSpaceIncludingNone) {
    WriteFile("KeyConfig.txt",
              "PadNo=+3 DirectInputType\t=\t6SubInfo0 = 2\r\n\r\nSubInfo1 =\n27000" + Lines(4, 5, "") + Lines(4, 8));
    LoadKeyConfig();
    EXPECT_TRUE(Same(g_keyAssignment[0], kFileEntries[3])) << Show(g_keyAssignment[0]);
    EXPECT_TRUE(Same(g_keyAssignment[1], kFileEntries[4])) << Show(g_keyAssignment[1]);
}

// An entry that names a control that cannot exist becomes the built-in one;
// a hat angle is no index, so one that no hat reports is kept as read.
TEST_F(InputKeyConfigFile, EntryOutsideTheBoundsBecomesTheBuiltInEntry) {
    // Rejected: PadNo 16 or -1 on a pad entry, a type outside 0..8, a hat index of 4, a button of
    // 32, a key code of 256, a negative index, and any value beyond int, even in a field keys
    // otherwise keep as read. Kept: axis SubInfo0 -1, key PadNo INT_MIN, and hat angles 36000, -1
    // and INT_MIN.
    struct Case {
        const char* line;
        bool kept;
    } cases[] = {
        {"PadNo = 16  DirectInputType = 0  SubInfo0 = 1  SubInfo1 = 0", false},
        {"PadNo = -1  DirectInputType = 7  SubInfo0 = 1  SubInfo1 = 0", false},
        {"PadNo = 0  DirectInputType = 9  SubInfo0 = 1  SubInfo1 = 0", false},
        {"PadNo = 0  DirectInputType = -1  SubInfo0 = 1  SubInfo1 = 0", false},
        {"PadNo = 0  DirectInputType = 6  SubInfo0 = 4  SubInfo1 = 0", false},
        {"PadNo = 0  DirectInputType = 7  SubInfo0 = 32  SubInfo1 = 0", false},
        {"PadNo = 0  DirectInputType = 7  SubInfo0 = -1  SubInfo1 = 0", false},
        {"PadNo = -1  DirectInputType = 8  SubInfo0 = 256  SubInfo1 = 0", false},
        {"PadNo = -1  DirectInputType = 8  SubInfo0 = -1  SubInfo1 = 0", false},
        {"PadNo = 2147483648  DirectInputType = 8  SubInfo0 = 1  SubInfo1 = 0", false},
        {"PadNo = -1  DirectInputType = 8  SubInfo0 = 1  SubInfo1 = -2147483649", false},
        {"PadNo = -1  DirectInputType = 8  SubInfo0 = 1  SubInfo1 = 99999999999999999999999", false},
        {"PadNo = 15  DirectInputType = 5  SubInfo0 = -1  SubInfo1 = 0", true},
        {"PadNo = 15  DirectInputType = 6  SubInfo0 = 3  SubInfo1 = 35999", true},
        {"PadNo = 0  DirectInputType = 7  SubInfo0 = 31  SubInfo1 = 0", true},
        {"PadNo = -2147483648  DirectInputType = 8  SubInfo0 = 255  SubInfo1 = 2147483647", true},
        {"PadNo = 0  DirectInputType = 0  SubInfo0 = 0  SubInfo1 = 0", true},
        {"PadNo = 0  DirectInputType = 6  SubInfo0 = 0  SubInfo1 = 36000", true},
        {"PadNo = 0  DirectInputType = 6  SubInfo0 = 0  SubInfo1 = -1", true},
        {"PadNo = 3  DirectInputType = 6  SubInfo0 = 1  SubInfo1 = -2147483648", true},
    };
    for (const Case& c : cases) {
        // The bad line goes first and last, so neither end of the file shifts or stops the reading
        // of the other lines.
        for (int item : {0, 7}) {
            std::string file;
            for (int i = 0; i < InputItemCount; ++i)
                file += i == item ? std::string(c.line) + " \n" : Line(kFileEntries[i]);
            WriteFile("KeyConfig.txt", file);
            ResetPadInput();
            LoadKeyConfig();
            KeyAssignment expected[InputItemCount];
            memcpy(expected, kFileEntries, sizeof expected);
            if (c.kept) {
                sscanf(c.line, "PadNo = %d  DirectInputType = %d  SubInfo0 = %d  SubInfo1 = %d", &expected[item].PadNo,
                       &expected[item].DirectInputType, &expected[item].SubInfo0, &expected[item].SubInfo1);
            } else {
                // A rejected line replaces only its own item, with that item's built-in entry; the
                // other items still come from the file.
                expected[item] = g_builtInAssignment[item];
            }
            ExpectAssignment(expected, c.line);
        }
    }
}

// Whatever the file holds, every entry ends up inside the bounds that the
// poll, the detection and the tools index with.
TEST_F(InputKeyConfigFile, DamagedFilesNeverYieldAnEntryOutOfBounds) {
    const std::string good = Lines(0, 8);
    const char junk[] = "-+0123456789 \n\r\t=xP\x80\xff";
    unsigned seed = 7;
    // Each variant applies 1 to 12 damages to the good file; the fixed seed 7 makes the same files
    // in every run, and since damage only inserts or overwrites, the file never shrinks and `at`
    // always indexes inside it.
    for (int variant = 0; variant < 400; ++variant) {
        std::string file = good;
        for (int k = 0; k < 1 + variant % 12; ++k) {
            seed = seed * 1103515245u + 12345u;
            size_t at = (seed >> 8) % file.size();
            char c = junk[(seed >> 20) % (sizeof junk - 1)];
            // An odd state inserts 1 to 12 copies of the junk character, an even one overwrites a
            // single character; sizeof junk - 1 leaves out the closing NUL.
            if (seed & 1)
                file.insert(at, 1 + (seed >> 4) % 12, c);
            else
                file[at] = c;
        }
        WriteFile("KeyConfig.txt", file);
        LoadKeyConfig();
        for (const KeyAssignment& e : g_keyAssignment) {
            int type = e.DirectInputType;
            // A key needs only a code in 0..255 and may keep any PadNo; every other type needs a
            // pad in 0..MaxPads-1, a hat an index below 4, a button one below 32. ASSERT ends the
            // test at the first bad file and prints it.
            ASSERT_TRUE(type >= 0 && type <= TypeKey) << file;
            if (type == TypeKey) {
                ASSERT_TRUE(e.SubInfo0 >= 0 && e.SubInfo0 <= 255) << file;
                continue;
            }
            ASSERT_TRUE(e.PadNo >= 0 && e.PadNo < MaxPads) << file;
            if (type == TypePov) {
                ASSERT_TRUE(e.SubInfo0 >= 0 && e.SubInfo0 < 4) << file;
            }
            if (type == TypeButton) {
                ASSERT_TRUE(e.SubInfo0 >= 0 && e.SubInfo0 < 32) << file;
            }
        }
    }
}

TEST_F(InputKeyConfigFile, SaveWritesEightLinesOfTheFixedForm) {
    memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
    SaveKeyConfig();
    std::string text = ReadFile("KeyConfig.txt");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "PadNo = 0  DirectInputType = 0  SubInfo0 = -1  SubInfo1 = 0 \n");
    std::string expected;
    for (const KeyAssignment& e : g_builtInAssignment) expected += Line(e);
    EXPECT_EQ(text, expected);
}

TEST_F(InputKeyConfigFile, SaveThenLoadGivesTheSameEntries) {
    // INT_MIN is spelled -2147483647 - 1 because 2147483648 does not fit int.
    const KeyAssignment extremes[InputItemCount] = {
        {-1, TypeKey, 0, -2147483647 - 1},
        {2147483647, TypeKey, 255, 2147483647},
        {15, TypePov, 3, 35999},
        {0, TypePov, 0, -1},  // an angle no hat reports, written back as read
        {9, TypeButton, 0, 0},
        {0, TypeAxisX, 0, 0},
        {4, TypeAxisRy, 1, 0},
        {-1, TypeKey, KeyZ, 9000},
    };
    for (const auto* entries : {&kFileEntries, &extremes}) {
        memcpy(g_keyAssignment, *entries, sizeof g_keyAssignment);
        SaveKeyConfig();
        ResetPadInput();
        LoadKeyConfig();
        ExpectAssignment(*entries, "round trip");
    }
}

TEST_F(InputKeyConfigFile, SaveReplacesTheWholeFileAndLeavesNothingElse) {
    // The old file is longer than a saved one, so any of it left after the new lines would show in
    // the comparison.
    WriteFile("KeyConfig.txt", Lines(0, 8) + Lines(0, 8) + "trailing text\n");
    memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
    SaveKeyConfig();
    std::string expected;
    for (const KeyAssignment& e : g_builtInAssignment) expected += Line(e);
    EXPECT_EQ(ReadFile("KeyConfig.txt"), expected);
    // `ls -A` counts hidden names too, so the folder must hold only KeyConfig.txt; system() gives
    // 0 only when the shell's test succeeds.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 1"), 0) << "a temporary file was left behind";
}

}  // namespace
