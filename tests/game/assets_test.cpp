// The asset loaders against the material list: every row fills its handle
// variable, in the list's order, through the kit call and with the geometry
// the row gives; the facts the game is built on; missing files; and that
// every file the game asks for is in the run folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_list.h"
#include "game/graphics.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace fs = std::filesystem;

namespace {

// The handle column of the list, as the loaders pair it with the files.
struct PictureRow {
    PictureId id;
    const int32_t* handles;
};
#define SINGLE_ROW(id, handle, ...) {PictureId::id, &handle},
#define ARRAY_ROW(id, handles, ...) {PictureId::id, handles},
const PictureRow kPictureRows[] = {KORVEL_PICTURES(SINGLE_ROW, ARRAY_ROW, ARRAY_ROW)};
#undef SINGLE_ROW
#undef ARRAY_ROW

struct SoundRow {
    const int32_t* handle;
    const char* path;
};
#define SOUND_ROW(id, handle, path) {&handle, path},
const SoundRow kSoundRows[] = {KORVEL_EFFECTS(SOUND_ROW) KORVEL_MUSIC(SOUND_ROW) KORVEL_VOICES(SOUND_ROW)};
#undef SOUND_ROW

// A picture load as the kit sees it: which call, the path, and for a sheet
// its tiles, across, down, tile size and strides.
struct PictureLoad {
    kd::Op op;
    std::string path;
    std::vector<int> args;
};

std::vector<PictureLoad> RecordedPictureLoads() {
    std::vector<PictureLoad> loads;
    for (const kd::Call& c : kd::g.calls) {
        if (c.op == kd::Op::LoadImage) loads.push_back({c.op, c.text, {}});
        if (c.op == kd::Op::LoadImageTiles) loads.push_back({c.op, c.text, std::vector<int>(c.i, c.i + 7)});
    }
    return loads;
}

TEST(AssetsImages, EachRowFillsItsHandlesInListOrder) {
    ResetToProgramStart();
    LoadGraphics();
    std::vector<PictureLoad> loads = RecordedPictureLoads();
    size_t next = 0;
    for (const PictureRow& row : kPictureRows) {
        const PictureFile& file = kPictureFiles[static_cast<int>(row.id)];
        SCOPED_TRACE(file.Path);
        for (int i = 0; i < file.Files; ++i) {
            ASSERT_LT(next, loads.size());
            const PictureLoad& load = loads[next++];
            std::string path = PicturePath(file, i);
            EXPECT_EQ(load.path, path);
            if (file.Kind == PictureKind::Sheet) {
                EXPECT_EQ(load.op, kd::Op::LoadImageTiles);
                EXPECT_EQ(load.args,
                          (std::vector<int>{file.Tiles, file.Across, file.Down, file.TileW, file.TileH, 0, 0}));
                for (int t = 0; t < file.Tiles; ++t) {
                    EXPECT_EQ(kd::PathOfImage(row.handles[t]), path + "#" + std::to_string(t));
                }
            } else {
                EXPECT_EQ(load.op, kd::Op::LoadImage);
                EXPECT_EQ(kd::PathOfImage(row.handles[i]), path);
            }
        }
    }
    EXPECT_EQ(next, loads.size());
}

// What the drawing code relies on, written out rather than read from the list.
TEST(AssetsImages, TheListHoldsWhatTheGameIsBuiltOn) {
    ResetToProgramStart();
    LoadGraphics();
    EXPECT_EQ(kd::CountOf(kd::Op::LoadImage), 16);
    EXPECT_EQ(kd::CountOf(kd::Op::LoadImageTiles), 5);
    // type i's picture is numbered with two digits
    EXPECT_EQ(kd::PathOfImage(g_enemyGraphs[0]), "./material/graph/enemy/enemy00.bmp");
    EXPECT_EQ(kd::PathOfImage(g_enemyGraphs[5]), "./material/graph/enemy/enemy05.bmp");
    EXPECT_EQ(kd::PathOfImage(g_padIconGraph), "./material/graph/icon/ゲームコントローラのアイコン.png");
    // the time display's decimal point and the laser, the bullet sheet's
    // middle row, right-hand tile
    EXPECT_EQ(kd::PathOfImage(g_digitTimeGraphs[DigitPointTile]), "./material/graph/player/suuji16x32_06.png#12");
    EXPECT_EQ(kd::PathOfImage(g_bulletGraphs[3]), "./material/graph/enemy/bullet.bmp#3");
    int bulletSheets = 0;
    for (const kd::Call& c : kd::CallsOf(kd::Op::LoadImageTiles)) {
        if (c.text != "./material/graph/enemy/bullet.bmp") continue;
        EXPECT_EQ(std::vector<int>(c.i, c.i + 5), (std::vector<int>{6, 2, 3, 32, 32}));
        ++bulletSheets;
    }
    EXPECT_EQ(bulletSheets, 1);
}

TEST(AssetsSounds, EachRowFillsItsHandleWithThreeBuffersInListOrder) {
    ResetToProgramStart();
    LoadSounds();
    auto calls = kd::CallsOf(kd::Op::LoadSound);
    ASSERT_EQ(calls.size(), std::size(kSoundRows));
    for (size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(kSoundRows[k].path);
        EXPECT_EQ(calls[k].text, kSoundRows[k].path);
        EXPECT_EQ(calls[k].i[0], 3);
        EXPECT_EQ(calls[k].i[1], -1);
        EXPECT_EQ(kd::PathOfSound(*kSoundRows[k].handle), kSoundRows[k].path);
    }
}

// Every handle of every sound variable is loaded once, by a file of its own,
// in the order the game's callers expect.
TEST(AssetsSounds, TheListHoldsWhatTheGameIsBuiltOn) {
    ResetToProgramStart();
    LoadSounds();
    EXPECT_EQ(kd::CountOf(kd::Op::LoadSound), 24);
    std::vector<int32_t> handles = {g_seCrash, g_seLightning, g_seSwing, g_sePowerUp, g_seHurt,
                                    g_seDeath, g_seLaser,     g_bgmMain, g_bgmBoss};
    handles.insert(handles.end(), g_seBurn, g_seBurn + BurnSoundCount);
    handles.insert(handles.end(), g_voiceAttack, g_voiceAttack + VoiceAttackCount);
    handles.insert(handles.end(), g_voiceDamage, g_voiceDamage + VoiceDamageCount);
    handles.insert(handles.end(), g_voiceLose, g_voiceLose + VoiceLoseCount);
    std::set<std::string> files;
    for (int32_t h : handles) files.insert(kd::PathOfSound(h));
    EXPECT_EQ(files.size(), 24u);
    EXPECT_EQ(files.count(""), 0u);
    auto calls = kd::CallsOf(kd::Op::LoadSound);
    ASSERT_EQ(calls.size(), 24u);
    EXPECT_EQ(calls[0].text, "./material/se/crash17.wav");
    EXPECT_EQ(calls[11].text, "./material/se/vq2_laser001.wav");
    EXPECT_EQ(calls[12].text, "./material/bgm/Fairwind_loop.ogg");
    // E_BURN3 is the file numbered 004
    EXPECT_EQ(kd::PathOfSound(g_seBurn[3]), "./material/se/vq2_bom004.wav");
    EXPECT_EQ(kd::SoundHandleOf("./material/se/vq2_bom003.wav"), -1);
}

TEST(AssetsSounds, MissingFilesLeaveOnlyTheirHandlesInvalid) {
    ResetToProgramStart();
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
    ResetToProgramStart();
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
    ASSERT_TRUE(run && fs::is_directory(fs::path(run) / "material"))
        << "no material in $KORVEL_RUN_DIR: build everything and run the tests through ctest (./build.sh test)";
    std::vector<std::string> paths = RequestedPaths();
    EXPECT_EQ(paths.size(), 16u + 5u + 24u);
    for (const std::string& p : paths) {
        fs::path file = fs::path(run) / fs::u8path(p);
        EXPECT_TRUE(fs::is_regular_file(file)) << p;
        EXPECT_GT(fs::is_regular_file(file) ? fs::file_size(file) : 0, 0u) << p;
    }
}

}  // namespace
