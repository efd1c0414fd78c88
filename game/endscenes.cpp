/*
 * Three end scenes, each doing one frame of work: drawing its picture, then deciding whether to
 * return to the title by setting g_scene. The clear scene keeps the play field running under a
 * CLEAR banner. The game-over scene keeps background, enemies and bullets moving with score and
 * time shown but no player drawn. The credits scene shows the character picture under the credit
 * lines. Hold counters in g_player carry button state from frame to frame: BackCount for going
 * back and SpecialCount for decide.
 */
#include "game/endscenes.h"

#include <cmath>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/init.h"
#include "game/player.h"
#include "game/sounds.h"
#include "input/padinput.h"
#include "kit/kit.h"

// RunCreditsScene draws these in this order, one per row.
const char* const g_creditLines[CreditLineCount] = {
    "ゲームデザイン・プログラム　korvel チーム",
    "ライブラリ　SDL2・SDL2_ttf　www.libsdl.org　libpng.org　zlib.net　freetype.org　www.fontconfig.org",
    "グラフィック素材　IPAex・Liberation フォント　moji.or.jp/ipafont/　github.com/liberationfonts",
    "　キャラクター　korvel 素材ジェネレーター",
    "　自機・敵　korvel 素材ジェネレーター",
    "　背景　korvel 素材ジェネレーター",
    "　数字フォント　korvel 素材ジェネレーター",
    "　キーアイコン　korvel 素材ジェネレーター",
    "　パッドアイコン　korvel 素材ジェネレーター",
    "音楽　korvel 素材ジェネレーター　libogg, libvorbis　https://xiph.org/",
    "効果音",
    "　合成　korvel 素材ジェネレーター",
    "　保存形式　WAV（16 ビット PCM・44.1 kHz）",
    "音声　espeak-ng　https://github.com/espeak-ng/espeak-ng",
};

namespace {

constexpr int32_t ClearDecideWait = 120;  // frames before the decide counts
constexpr int BannerY = 200;
constexpr int CreditsX = 0;
constexpr int CreditsTop = 155;
constexpr int CreditsSpacing = 20;
constexpr int CharaLeft = 200;
constexpr int CharaTop = 0;
constexpr int CharaRight = 630;
constexpr int CharaBottom = KitScreenHeight;
// Pad button 0 counts as decide, alongside Z, Space and the decide item.
constexpr int PadDecide = KitPadButton0;

// Bit number item of g_heldCopy tells whether that item is held.
bool HeldItem(int item) { return (g_heldCopy & (1 << item)) != 0; }

bool BackHeld() { return g_player.Keys[KeyEscape] != 0 || HeldItem(ItemBackToTitle); }

bool DecideHeld() {
    return g_player.Keys[KeyZ] != 0 || g_player.Keys[KeySpace] != 0 || HeldItem(ItemDecide) ||
           (g_player.PadMask & PadDecide) != 0;
}

// Counts a hold; true on the frame on which the press begins.
bool CountPress(int32_t& counter, bool held) {
    counter = CountHold(counter, held);
    return counter == 1;
}

void PlayDecideSound() { PlaySound(g_seLightning, KitPlayBack, 1); }

void DrawBanner(const char* text) {
    const int w = GetFontStringWidth(text, g_fontBanner);
    DrawFontString((KitScreenWidth - w) / 2, BannerY, text, GetColour(255, 255, 255), g_fontBanner, 0);
}

}  // namespace

void RunClearScene() {
    g_clearFrames = CountUp(g_clearFrames);
    UpdatePlayField();
    // The player goes under the bullets here, unlike in play.
    ShowBackground(g_background, true);
    ShowEnemyGroups(true);
    g_blade.Draw(g_blade);
    ShowPlayer(g_player, true);
    ShowBullets(true);
    CompactBullets();
    DrawBanner("CLEAR");

    // Going back needs a fresh press: only the frame on which the hold count is 1 takes it.
    if (CountPress(g_player.BackCount, BackHeld())) {
        PlayDecideSound();
        g_scene = SceneTitle;
        // Zeroing here gives the next clear scene its full 120-frame wait.
        g_clearFrames = 0;
        g_player.SpecialCount = 0;
        return;
    }
    // After the wait a held decide counts without a fresh press.
    if (g_clearFrames > ClearDecideWait && DecideHeld()) {
        // SpecialCount runs up while decide is held and drops to 0 otherwise.
        g_player.SpecialCount = CountUp(g_player.SpecialCount);
        PlayDecideSound();
        g_scene = SceneTitle;
        g_clearFrames = 0;
    } else {
        g_player.SpecialCount = 0;
    }
}

void RunGameOverScene() {
    // No collision runs here, so bullets still move and draw but hit nothing.
    g_player.Input(g_player);
    g_background.Update(g_background);
    UpdateEnemyGroups();
    SpawnEnemyGroup();
    MoveBullets();

    ShowBackground(g_background, true);
    ShowEnemyGroups(true);
    ShowBullets(true);
    DrawScoreDisplay(g_player.Score);
    DrawTimeDisplay(g_player.ElapsedFrames);
    // Compaction follows the frees made in MoveBullets and ShowBullets, so the pool is packed for
    // the next spawns.
    CompactBullets();
    DrawBanner("GAME OVER");

    if (CountPress(g_player.BackCount, BackHeld())) {
        PlayDecideSound();
        g_scene = SceneTitle;
    }
    // No wait and no fresh press: a held decide returns on any frame.
    if (DecideHeld()) {
        g_player.SpecialCount = CountUp(g_player.SpecialCount);
        PlayDecideSound();
        g_scene = SceneTitle;
    } else {
        g_player.SpecialCount = 0;
    }
}

void RunCreditsScene() {
    // The credits read keys and pad straight into g_player rather than through its Input function.
    GetKeyState(g_player.Keys);
    g_player.PadMask = GetJoypadBits(KitInputPad1);

    g_background.Update(g_background);
    ShowBackground(g_background, true);
    DrawStretchedImage(CharaLeft, CharaTop, CharaRight, CharaBottom, g_charaGraph, 1);
    const KitColour white = GetColour(255, 255, 255);
    // Row i sits at y = 155 + 20 i, so the fourteenth line is at 415; each line is fitted to the
    // screen width less the margin.
    for (int i = 0; i < CreditLineCount; ++i) {
        DrawFontStringFitted(CreditsX, CreditsTop + CreditsSpacing * i, g_creditLines[i], white, g_fontText, 0,
                             KitScreenWidth - FittedTextMargin - CreditsX);
    }

    // Unlike the clear and game-over scenes, decide needs a fresh press here.
    if (CountPress(g_player.SpecialCount, DecideHeld())) {
        PlayDecideSound();
        g_scene = SceneTitle;
    }
    if (CountPress(g_player.BackCount, BackHeld())) {
        PlayDecideSound();
        g_scene = SceneTitle;
    }
}
