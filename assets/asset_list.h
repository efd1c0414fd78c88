// Every picture and sound file of the game, in the order the game loads
// them. This list is the only one: the game's loaders, the generator's
// writers and its check, the build's list of outputs and the tests all expand
// it, each with macros of its own. A row names the handle variable it fills
// (declared in game/graphics.h and game/sounds.h); only the game's loaders
// and tests touch that column, so the generator never links the game.
//
// Paths are passed to the kit exactly as written, relative to the folder the
// game runs in.
#pragma once

#include <cstdio>
#include <string>

// Pictures, in load order. Three kinds of row:
//   IMAGE(id, handle, path)                    one picture into one handle
//   SERIES(id, handles, format, count)         pictures numbered 0..count-1,
//                                              each path formatted from
//                                              format with its number
//   SHEET(id, handles, path, tiles, across, down, tileW, tileH)
//                                              one picture cut into tiles
//                                              lying edge to edge
#define KORVEL_PICTURES(IMAGE, SERIES, SHEET)                                                             \
    IMAGE(Player, g_playerGraph, "./material/graph/player/player.bmp")                                    \
    IMAGE(Blade, g_bladeGraph, "./material/graph/player/blade.bmp")                                       \
    SHEET(DigitSmall, g_digitSmallGraphs, "./material/graph/player/suuji8x16_03.png", 13, 13, 1, 8, 16)   \
    SHEET(DigitScore, g_digitScoreGraphs, "./material/graph/player/suuji16x32_02.png", 13, 13, 1, 16, 32) \
    SHEET(DigitTime, g_digitTimeGraphs, "./material/graph/player/suuji16x32_06.png", 13, 13, 1, 16, 32)   \
    IMAGE(Chara, g_charaGraph, "./material/graph/chara/モブロ_エフェクト_PSD.png")                        \
    SERIES(Enemy, g_enemyGraphs, "./material/graph/enemy/enemy%02d.bmp", 6)                               \
    SHEET(Burn, g_burnGraphs, "./material/graph/burn.bmp", 6, 6, 1, 48, 48)                               \
    SHEET(Bullet, g_bulletGraphs, "./material/graph/enemy/bullet.bmp", 6, 2, 3, 32, 32)                   \
    IMAGE(Background, g_backgroundGraph, "./material/graph/bg/lumetra051001.bmp")                         \
    IMAGE(IconZ, g_iconZGraph, "./material/graph/icon/icon135.png")                                       \
    IMAGE(IconX, g_iconXGraph, "./material/graph/icon/icon133.png")                                       \
    IMAGE(IconC, g_iconCGraph, "./material/graph/icon/icon112.png")                                       \
    IMAGE(IconArrows, g_iconArrowsGraph, "./material/graph/icon/icon170.png")                             \
    IMAGE(IconEsc, g_iconEscGraph, "./material/graph/icon/icon141.png")                                   \
    IMAGE(PadIcon, g_padIconGraph, "./material/graph/icon/ゲームコントローラのアイコン.png")

// Sounds, one row per file: SOUND(id, handle, path). The game loads the
// effects, then the music, then the voices, each list in its order.
#define KORVEL_EFFECTS(SOUND)                                                                                   \
    SOUND(Crash, g_seCrash, "./material/se/crash17.wav")                                                        \
    SOUND(Lightning, g_seLightning, "./material/se/vq2_lightning000.wav")                                       \
    SOUND(Swing, g_seSwing, "./material/se/vq2_swing006.wav")                                                   \
    SOUND(PowerUp, g_sePowerUp, "./material/se/ぬべらん効果音素材集013回復・パワーアップ_パワーアップ熱血.wav") \
    SOUND(Hurt, g_seHurt, "./material/se/ぬべらん効果音素材集024戦闘武器鈍器_棍棒(破砕).wav")                   \
    SOUND(Burn0, g_seBurn[0], "./material/se/vq2_bom000.wav")                                                   \
    SOUND(Burn1, g_seBurn[1], "./material/se/vq2_bom001.wav")                                                   \
    SOUND(Burn2, g_seBurn[2], "./material/se/vq2_bom002.wav")                                                   \
    SOUND(Burn3, g_seBurn[3], "./material/se/vq2_bom004.wav")                                                   \
    SOUND(Burn4, g_seBurn[4], "./material/se/vq2_bom005.wav")                                                   \
    SOUND(Death, g_seDeath, "./material/se/ぬべらん効果音素材集035爆発_SF01.wav")                               \
    SOUND(Laser, g_seLaser, "./material/se/vq2_laser001.wav")

#define KORVEL_MUSIC(SOUND)                                     \
    SOUND(Stage, g_bgmMain, "./material/bgm/Fairwind_loop.ogg") \
    SOUND(Boss, g_bgmBoss, "./material/bgm/vqmus03v-i.ogg")

#define KORVEL_VOICES(SOUND)                                                     \
    SOUND(Atare, g_voiceAttack[0], "./material/cv/attack/shozyo2-atare.wav")     \
    SOUND(Eiya, g_voiceAttack[1], "./material/cv/attack/shozyo2-eiya.wav")       \
    SOUND(Ta, g_voiceAttack[2], "./material/cv/attack/shozyo2-ta.wav")           \
    SOUND(Torya, g_voiceAttack[3], "./material/cv/attack/shozyo2-torya.wav")     \
    SOUND(U, g_voiceDamage[0], "./material/cv/damage/shozyo2-u.wav")             \
    SOUND(Itata, g_voiceDamage[1], "./material/cv/damage/shozyo2-itata.wav")     \
    SOUND(Ita, g_voiceDamage[2], "./material/cv/damage/shozyo2-ita.wav")         \
    SOUND(Himei, g_voiceDamage[3], "./material/cv/damage/shozyo2-himei1.wav")    \
    SOUND(Tugihauma, g_voiceLose[0], "./material/cv/lose/shozyo2-tugihauma.wav") \
    SOUND(Yarareta, g_voiceLose[1], "./material/cv/lose/shozyo2-yarareta.wav")

// ---- The same rows as plain records, for readers that fill no handle ----

#define KORVEL_ROW_ID(id, ...) id,
enum class PictureId { KORVEL_PICTURES(KORVEL_ROW_ID, KORVEL_ROW_ID, KORVEL_ROW_ID) };
enum class EffectId { KORVEL_EFFECTS(KORVEL_ROW_ID) };
enum class MusicId { KORVEL_MUSIC(KORVEL_ROW_ID) };
enum class VoiceId { KORVEL_VOICES(KORVEL_ROW_ID) };
#undef KORVEL_ROW_ID

enum class PictureKind { Image, Series, Sheet };

struct PictureFile {
    PictureKind Kind;
    const char* Path;  // for a series, a format with one number
    int Files;         // 1, or the length of a series
    int Tiles;         // sheets only, as the four below
    int Across, Down, TileW, TileH;
};

#define KORVEL_IMAGE_RECORD(id, handle, path) {PictureKind::Image, path, 1, 0, 0, 0, 0, 0},
#define KORVEL_SERIES_RECORD(id, handles, format, count) {PictureKind::Series, format, count, 0, 0, 0, 0, 0},
#define KORVEL_SHEET_RECORD(id, handles, path, tiles, across, down, w, h) \
    {PictureKind::Sheet, path, 1, tiles, across, down, w, h},
// Indexed by PictureId.
inline constexpr PictureFile kPictureFiles[] = {
    KORVEL_PICTURES(KORVEL_IMAGE_RECORD, KORVEL_SERIES_RECORD, KORVEL_SHEET_RECORD)};
#undef KORVEL_IMAGE_RECORD
#undef KORVEL_SERIES_RECORD
#undef KORVEL_SHEET_RECORD

#define KORVEL_SOUND_PATH(id, handle, path) path,
// Each indexed by its list's id.
inline constexpr const char* kEffectFiles[] = {KORVEL_EFFECTS(KORVEL_SOUND_PATH)};
inline constexpr const char* kMusicFiles[] = {KORVEL_MUSIC(KORVEL_SOUND_PATH)};
inline constexpr const char* kVoiceFiles[] = {KORVEL_VOICES(KORVEL_SOUND_PATH)};
#undef KORVEL_SOUND_PATH

// File `index` of a picture row, as the game names it.
inline std::string PicturePath(const PictureFile& row, int index) {
    if (row.Kind != PictureKind::Series) return row.Path;
    char path[256];
    std::snprintf(path, sizeof path, row.Path, index);
    return path;
}

// Pictures are BMP or PNG files, told apart by their names.
inline bool IsBmp(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".bmp") == 0; }

// A path without its leading "./": where the file lies under the run folder.
inline std::string InRunFolder(const std::string& path) { return path.compare(0, 2, "./") ? path : path.substr(2); }

// The resource number of the window icon: the generator's icon tables give it
// to each program's icon, and the programs ask the kit for it.
constexpr int IconResourceId = 333;
