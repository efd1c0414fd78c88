// InitGame: the order of its work, the records' wiring and start values, the
// five fonts, and the key assignment chosen by the joypad count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/blade.h"
#include "game/graphics.h"
#include "game/init.h"
#include "game/player.h"
#include "game/title.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"

namespace {

// Uses all four input types, so after InitGame it cannot be mistaken for the stale fill of 5s that
// the assignment test writes beforehand.
const KeyAssignment kSavedAssignment[InputItemCount] = {
    {1, TypeButton, 3, 0}, {0, TypeKey, KeyLeft, 0}, {2, TypePov, 0, 9000}, {0, TypeAxisZ, 1, 0},
    {0, TypeButton, 0, 0}, {0, TypeButton, 1, 0},    {0, TypeButton, 2, 0}, {0, TypeKey, KeyEscape, 0},
};

class InitGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dirty background and voice values are written after the reset. The test then proves
        // InitGame sets them itself. A fatal failure here keeps the test body from running.
        ResetToProgramStart();
        // Left over, as if from an earlier game: the initialisation sets them.
        g_background.X = 12.0;
        g_background.Y = 34.0;
        g_background.Volume = 3.0;
        g_background.Phase = PhaseBossFight;
        g_voiceOn = 0;
        ASSERT_TRUE(EnterGameDir("init", true)) << NoEnemyData;
    }
    void TearDown() override { LeaveGameDir(); }

    // Leaves KeyConfig.txt in the working directory with kSavedAssignment.
    void WriteKeyConfig() {
        // SaveKeyConfig takes no argument and saves the live table, so the table must be copied in
        // first.
        std::memcpy(g_keyAssignment, kSavedAssignment, sizeof g_keyAssignment);
        SaveKeyConfig();
    }
};

// Returns calls.size() when the op never appears. An EXPECT_LT with an absent later op therefore
// passes against any earlier index, while an absent earlier op, reported as size() by LastIndexOf,
// fails.
size_t FirstIndexOf(kd::Op op) {
    for (size_t i = 0; i < kd::g.calls.size(); ++i) {
        if (kd::g.calls[i].op == op) return i;
    }
    return kd::g.calls.size();
}

size_t LastIndexOf(kd::Op op) {
    // The post-decrement test also handles an empty log: it starts at size, checks the value, and
    // stops after index 0.
    for (size_t i = kd::g.calls.size(); i-- > 0;) {
        if (kd::g.calls[i].op == op) return i;
    }
    return kd::g.calls.size();
}

TEST_F(InitGameTest, LoadsThenWiresThenCreatesFontsThenScattersStars) {
    ASSERT_TRUE(InitGame());
    // Each check compares the last call of one kind with the first call of the next, so every call
    // of one group comes before every call of the following group.
    EXPECT_LT(LastIndexOf(kd::Op::LoadImageTiles), FirstIndexOf(kd::Op::LoadSound));
    EXPECT_LT(LastIndexOf(kd::Op::LoadImage), FirstIndexOf(kd::Op::LoadSound));
    EXPECT_LT(LastIndexOf(kd::Op::LoadSound), FirstIndexOf(kd::Op::GetImageSize));
    EXPECT_LT(LastIndexOf(kd::Op::GetImageSize), FirstIndexOf(kd::Op::CreateFont));
    EXPECT_LT(LastIndexOf(kd::Op::CreateFont), FirstIndexOf(kd::Op::GetRandom));
    auto sizes = kd::CallsOf(kd::Op::GetImageSize);
    ASSERT_GE(sizes.size(), 2u);
    // The first two size queries must be the player image and then the blade image.
    EXPECT_EQ(kd::PathOfImage(sizes[0].i[0]), "./material/graph/player/player.bmp");
    EXPECT_EQ(kd::PathOfImage(sizes[1].i[0]), "./material/graph/player/blade.bmp");
}

TEST_F(InitGameTest, WiresThePlayerBladeAndBackground) {
    // The double answers size queries by path. The W and H checks below therefore have to show
    // 32x48 and 20x210 copied from these entries.
    kd::g.imageSizes.push_back({"./material/graph/player/player.bmp", {32, 48}});
    kd::g.imageSizes.push_back({"./material/graph/player/blade.bmp", {20, 210}});
    ASSERT_TRUE(InitGame());

    EXPECT_EQ(g_player.Input, &ReadPlayerInput);
    EXPECT_EQ(g_player.Move, &MovePlayer);
    EXPECT_EQ(g_player.SpecialMove, &MoveSpecialAttack);
    EXPECT_EQ(g_player.Draw, &DrawPlayer);
    EXPECT_EQ(g_player.Graph, &g_playerGraph);
    EXPECT_EQ(g_player.W, 32);
    EXPECT_EQ(g_player.H, 48);

    EXPECT_EQ(g_blade.Update, &UpdateBlade);
    EXPECT_EQ(g_blade.Draw, &DrawBlade);
    EXPECT_EQ(g_blade.Graph, &g_bladeGraph);
    EXPECT_EQ(g_blade.W, 20);
    EXPECT_EQ(g_blade.H, 210);

    EXPECT_EQ(g_background.Update, &UpdateBackground);
    EXPECT_EQ(g_background.Draw, &DrawBackground);
    EXPECT_EQ(g_background.Graph, &g_backgroundGraph);
    EXPECT_EQ(g_background.X, 0.0);
    EXPECT_EQ(g_background.Y, 0.0);
    EXPECT_EQ(g_background.Speed, 5.5);
    EXPECT_EQ(g_background.Volume, 100.0);
    EXPECT_EQ(g_background.Phase, PhaseNormal);

    EXPECT_EQ(g_voiceOn, 1);
}

TEST_F(InitGameTest, MissingPlayerImageLeavesItsSizeZero) {
    kd::g.missingFiles.push_back("./material/graph/player/player.bmp");
    ASSERT_TRUE(InitGame());
    // InitGame still succeeds. The handle stays at -1 and the size stays at zero.
    EXPECT_EQ(g_playerGraph, -1);
    EXPECT_EQ(g_player.W, 0);
    EXPECT_EQ(g_player.H, 0);
    EXPECT_EQ(g_blade.W, 32);  // the others are unaffected
}

TEST_F(InitGameTest, CreatesTheFiveFontsWithTheirExactArguments) {
    ASSERT_TRUE(InitGame());
    struct Font {
        const char* face;
        int size, thickness;
        const int32_t* handle;
    };
    // The calls are compared by index, so the fonts must be created in this order. Each font's
    // last integer, i[7], must equal the handle that InitGame stored.
    const Font expected[] = {
        {"Impact", 72, 1, &g_fontTitle},  {"Impact", 24, 1, &g_fontFooter},  {"NULL", 20, 9, &g_fontMenu},
        {"Impact", 32, 1, &g_fontBanner}, {"ＭＳ 明朝", 16, 1, &g_fontText},
    };
    auto fonts = kd::CallsOf(kd::Op::CreateFont);
    ASSERT_EQ(fonts.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(fonts[k].text, expected[k].face);
        // size, thickness, type, char set, edge size, italic, handle, result
        std::vector<int> args(fonts[k].i, fonts[k].i + 7);
        EXPECT_EQ(args, (std::vector<int>{expected[k].size, expected[k].thickness, KitFontEdge, -1, -1, 0, -1}));
        EXPECT_EQ(*expected[k].handle, fonts[k].i[7]);
    }
}

// fileExists writes KeyConfig.txt before InitGame. fromFile says whether the saved assignment or
// g_builtInAssignment should result.
struct AssignmentCase {
    const char* name;
    int joypads;
    bool fileExists;
    bool fromFile;
};

class InitGameAssignment : public InitGameTest, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P(InitGameAssignment, KeyConfigIsReadOnlyWithAJoypad) {
    if (GetParam().fileExists) WriteKeyConfig();
    // Without this fill, the fileExists cases would already hold kSavedAssignment from
    // WriteKeyConfig and would pass even if InitGame wrote nothing.
    for (KeyAssignment& e : g_keyAssignment) e = {5, 5, 5, 5};  // stale
    kd::g.joypadCount = GetParam().joypads;
    ASSERT_TRUE(InitGame());
    const KeyAssignment* want = GetParam().fromFile ? kSavedAssignment : g_builtInAssignment;
    EXPECT_EQ(std::memcmp(g_keyAssignment, want, sizeof g_keyAssignment), 0);
}

// Only the case with a joypad and a file reads it. No joypad ignores the file, and a joypad
// without a file falls back to the built-in table. The lambda turns each case's name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Joypads, InitGameAssignment,
                         ::testing::Values(AssignmentCase{"NoJoypadIgnoresTheFile", 0, true, false},
                                           AssignmentCase{"NoJoypadNoFile", 0, false, false},
                                           AssignmentCase{"JoypadReadsTheFile", 1, true, true},
                                           AssignmentCase{"JoypadWithoutFile", 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
