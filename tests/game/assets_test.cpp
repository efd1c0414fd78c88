// The asset loaders: which file fills which handle, the sheets' geometry, the
// sound buffers, and that every file the game asks for is in the run folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/graphics.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"

namespace fs = std::filesystem;

namespace {

struct HandleFile {
    const int32_t* handle;
    const char* path;
};

TEST(AssetsImages, EachHandleHoldsItsFile) {
    kd::Reset();
    LoadGraphics();
    const HandleFile expected[] = {
        {&g_playerGraph, "./material/graph/player/player.bmp"},
        {&g_bladeGraph, "./material/graph/player/blade.bmp"},
        {&g_charaGraph, "./material/graph/chara/モブロ_エフェクト_PSD.png"},
        {&g_enemyGraphs[0], "./material/graph/enemy/enemy00.bmp"},
        {&g_enemyGraphs[5], "./material/graph/enemy/enemy05.bmp"},
        {&g_backgroundGraph, "./material/graph/bg/lumetra051001.bmp"},
        {&g_iconZGraph, "./material/graph/icon/icon135.png"},
        {&g_iconXGraph, "./material/graph/icon/icon133.png"},
        {&g_iconCGraph, "./material/graph/icon/icon112.png"},
        {&g_iconArrowsGraph, "./material/graph/icon/icon170.png"},
        {&g_iconEscGraph, "./material/graph/icon/icon141.png"},
        {&g_padIconGraph, "./material/graph/icon/ゲームコントローラのアイコン.png"},
    };
    for (const HandleFile& e : expected) {
        EXPECT_EQ(kd::PathOfImage(*e.handle), e.path);
    }
    EXPECT_EQ(kd::CountOf(kd::Op::LoadImage), 16);
}

struct SheetCase {
    const char* path;
    const int32_t* tiles;
    int count, across, down, w, h;
};

TEST(AssetsImages, SheetsAreCutIntoTheirTiles) {
    kd::Reset();
    LoadGraphics();
    const SheetCase sheets[] = {
        {"./material/graph/player/suuji8x16_03.png", g_digitSmallGraphs, 13, 13, 1, 8, 16},
        {"./material/graph/player/suuji16x32_02.png", g_digitScoreGraphs, 13, 13, 1, 16, 32},
        {"./material/graph/player/suuji16x32_06.png", g_digitTimeGraphs, 13, 13, 1, 16, 32},
        {"./material/graph/burn.bmp", g_burnGraphs, 6, 6, 1, 48, 48},
        {"./material/graph/enemy/bullet.bmp", g_bulletGraphs, 6, 2, 3, 32, 32},
    };
    auto calls = kd::CallsOf(kd::Op::LoadImageTiles);
    ASSERT_EQ(calls.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        const SheetCase& s = sheets[k];
        SCOPED_TRACE(s.path);
        EXPECT_EQ(calls[k].text, s.path);
        std::vector<int> args(calls[k].i, calls[k].i + 7);
        EXPECT_EQ(args, (std::vector<int>{s.count, s.across, s.down, s.w, s.h, 0, 0}));
        for (int t = 0; t < s.count; ++t) {
            EXPECT_EQ(kd::PathOfImage(s.tiles[t]), std::string(s.path) + "#" + std::to_string(t));
        }
    }
}

TEST(AssetsSounds, EachHandleHoldsItsFileWithThreeBuffers) {
    kd::Reset();
    LoadSounds();
    const HandleFile expected[] = {
        {&g_seCrash, "./material/se/crash17.wav"},
        {&g_seLightning, "./material/se/vq2_lightning000.wav"},
        {&g_seSwing, "./material/se/vq2_swing006.wav"},
        {&g_sePowerUp, "./material/se/ぬべらん効果音素材集013回復・パワーアップ_パワーアップ熱血.wav"},
        {&g_seHurt, "./material/se/ぬべらん効果音素材集024戦闘武器鈍器_棍棒(破砕).wav"},
        {&g_seBurn[0], "./material/se/vq2_bom000.wav"},
        {&g_seBurn[1], "./material/se/vq2_bom001.wav"},
        {&g_seBurn[2], "./material/se/vq2_bom002.wav"},
        {&g_seBurn[3], "./material/se/vq2_bom004.wav"},
        {&g_seBurn[4], "./material/se/vq2_bom005.wav"},
        {&g_seDeath, "./material/se/ぬべらん効果音素材集035爆発_SF01.wav"},
        {&g_seLaser, "./material/se/vq2_laser001.wav"},
        {&g_bgmMain, "./material/bgm/Fairwind_loop.ogg"},
        {&g_bgmBoss, "./material/bgm/vqmus03v-i.ogg"},
        {&g_voiceAttack[0], "./material/cv/attack/shozyo2-atare.wav"},
        {&g_voiceAttack[1], "./material/cv/attack/shozyo2-eiya.wav"},
        {&g_voiceAttack[2], "./material/cv/attack/shozyo2-ta.wav"},
        {&g_voiceAttack[3], "./material/cv/attack/shozyo2-torya.wav"},
        {&g_voiceDamage[0], "./material/cv/damage/shozyo2-u.wav"},
        {&g_voiceDamage[1], "./material/cv/damage/shozyo2-itata.wav"},
        {&g_voiceDamage[2], "./material/cv/damage/shozyo2-ita.wav"},
        {&g_voiceDamage[3], "./material/cv/damage/shozyo2-himei1.wav"},
        {&g_voiceLose[0], "./material/cv/lose/shozyo2-tugihauma.wav"},
        {&g_voiceLose[1], "./material/cv/lose/shozyo2-yarareta.wav"},
    };
    auto calls = kd::CallsOf(kd::Op::LoadSound);
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(expected[k].path);
        EXPECT_EQ(calls[k].text, expected[k].path);  // loaded in this order
        EXPECT_EQ(calls[k].i[0], 3);
        EXPECT_EQ(calls[k].i[1], -1);
        EXPECT_EQ(kd::PathOfSound(*expected[k].handle), expected[k].path);
    }
}

TEST(AssetsSounds, MissingFilesLeaveOnlyTheirHandlesInvalid) {
    kd::Reset();
    kd::g.missingFiles = {"./material/se/crash17.wav", "./material/bgm/vqmus03v-i.ogg"};
    LoadSounds();
    EXPECT_EQ(g_seCrash, -1);
    EXPECT_EQ(g_bgmBoss, -1);
    EXPECT_NE(g_seLightning, -1);
    EXPECT_NE(g_bgmMain, -1);
    EXPECT_EQ(kd::CountOf(kd::Op::LoadSound), 24);
}

// Every path the loaders ask for, as the record holds it.
std::vector<std::string> RequestedPaths() {
    kd::Reset();
    LoadGraphics();
    LoadSounds();
    std::vector<std::string> paths;
    for (const kd::Call& c : kd::g.calls) {
        if (c.op == kd::Op::LoadImage || c.op == kd::Op::LoadImageTiles || c.op == kd::Op::LoadSound) {
            paths.push_back(c.text);
        }
    }
    return paths;
}

TEST(AssetsFiles, EveryRequestedFileIsInTheRunFolder) {
    const char* run = std::getenv("KORVEL_RUN_DIR");
    if (!run || !fs::is_directory(fs::path(run) / "material")) {
        GTEST_SKIP() << "the material has not been built into KORVEL_RUN_DIR";
    }
    std::vector<std::string> paths = RequestedPaths();
    EXPECT_EQ(paths.size(), 16u + 5u + 24u);
    for (const std::string& p : paths) {
        fs::path file = fs::path(run) / fs::u8path(p);
        EXPECT_TRUE(fs::is_regular_file(file)) << p;
        EXPECT_GT(fs::is_regular_file(file) ? fs::file_size(file) : 0, 0u) << p;
    }
}

}  // namespace
