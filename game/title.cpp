/*
 * Runs a frame of the title scene: the backdrop is updated and drawn, then the fixed title screen,
 * then the controls are read and the menu is drawn last. ReadMenuControls keeps its counters in
 * g_player's shared fields, so decide and the cursor act once per press. Decide sends the selected
 * entry to a new game, the credits scene, the voice toggle or a quit request. StartNewGame resets
 * the play objects, seeds the random generator from the clock and switches the scene to play.
 */
#include "game/title.h"

#include <cstdio>
#include <cstring>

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

namespace {

// Besides placing an entry, this X is how DrawMenu tells the selected entry apart.
constexpr int MenuSelectedX = 30;
constexpr int MenuOtherX = 50;
constexpr char TitleText[] = "Project KORVEL";
constexpr int TitleY = 215;
constexpr char FooterText[] = "(c) 2026 The korvel team";
constexpr int FooterY = 440;
constexpr char VoiceOnText[] = "音声ON";
constexpr char VoiceOffText[] = "音声OFF";
constexpr int PadDecide = KitPadButton0;
// Entry numbers follow the order of the menu's initial items in ScreenState.
constexpr int EntryStart = 0;
constexpr int EntryRanking = 1;
constexpr int EntryVoice = 2;
constexpr int EntryCredits = 3;
constexpr int EntryQuit = 4;

// A how-to line: its label is drawn at x = 0, and its icon is drawn right after the label's
// measured width.
struct HowToLine {
    int Y;
    const char* Label;
    const int32_t* Icon;
    int Offset;  // gap between the label and its icon
};

const HowToLine g_howTo[] = {
    {67, "【十字キー】", &g_iconArrowsGraph, 4},
    {87, "【決定】", &g_iconZGraph, 4},
    {107, "【ブレード左回転】", &g_iconZGraph, 4},
    {127, "【ブレード右回転】", &g_iconCGraph, 4},
    {147, "【必殺剣：防御力無視の無敵攻撃 要SP100】", &g_iconXGraph, 17},
    {167, "【タイトルに戻る】", &g_iconEscGraph, 4},
};

const char* const g_notes[] = {
    "*ザコの出現パターンは完全に「ランダム」です",
    "*HPとSPは時間と共に回復します。SPは「敵」や「弾」を斬っても回復します",
    "*弾はスコアに含まれません",
};
constexpr int NotesY = 340;
constexpr int NotesGap = 20;

bool HeldBit(int32_t held, int item) { return (held & (1 << item)) != 0; }

void DrawText(int x, int y, const char* text, KitColour colour, int font) {
    DrawFontString(x, y, text, colour, font, 0);
}

void DrawTitleScreen() {
    // The character picture starts 144 pixels above the top edge.
    DrawImage(0, -144, g_charaGraph, 1);
    // Placed by its width in the small default font, the large title would run
    // off the right edge: it is narrowed to end inside the screen instead.
    const int titleX = (KitScreenWidth - GetFormatStringWidth("%s", TitleText)) / 2;
    DrawFontStringFitted(titleX, TitleY, TitleText, GetColour(64, 64, 255), g_fontTitle, 0,
                         KitScreenWidth - FittedTextMargin - titleX);
    const int footerW = GetFontStringWidth(FooterText, g_fontFooter);
    DrawText((KitScreenWidth - footerW) / 2, FooterY, FooterText, GetColour(255, 255, 255), g_fontFooter);

    const KitColour white = GetColour(255, 255, 255);
    for (const HowToLine& line : g_howTo) {
        DrawText(0, line.Y, line.Label, white, g_fontText);
        // The icon sits 3 pixels above the text line, Offset pixels after the label.
        DrawImage(GetFontStringWidth(line.Label, g_fontText) + line.Offset, line.Y - 3, *line.Icon, 1);
    }
    DrawText(0, 190, "スコア100000でボスが出現します。いかに早くクリアするかのゲームです", GetColour(255, 64, 64),
             g_fontText);
    // The notes stack 20 pixels apart from y = 340: at 340, 360 and 380.
    int y = NotesY;
    for (const char* note : g_notes) {
        DrawText(0, y, note, GetColour(255, 255, 0), g_fontText);
        y += NotesGap;
    }

    const KitColour green = GetColour(0, 255, 0);
    const char padOpen[] = "パッド対応 「";
    DrawText(0, 410, padOpen, green, g_fontText);
    const int padW = GetFontStringWidth(padOpen, g_fontText);
    // The pad icon goes 4 pixels after the opening text, and the rest resumes 36 pixels after it,
    // leaving room for the icon.
    DrawImage(padW + 4, 400, g_padIconGraph, 1);
    DrawText(padW + 36, 410, "ジョイパッド設定」で設定してください", green, g_fontText);
}

void ToggleVoice() {
    MenuItem& item = g_menu[EntryVoice];
    PlaySound(g_seLightning, KitPlayBack, 1);
    // The label, not the flag, says which way to switch.
    if (std::strcmp(item.Text, VoiceOnText) != 0) {
        // A voice plays only when switching on, and it plays whatever the flag was before.
        PlayRandomAttackVoice();
        // Bounded by sizeof item.Text, the copy stays inside the entry's buffer.
        std::snprintf(item.Text, sizeof item.Text, "%s", VoiceOnText);
        g_voiceOn = 1;
    } else {
        std::snprintf(item.Text, sizeof item.Text, "%s", VoiceOffText);
        g_voiceOn = 0;
    }
}

void Decide(int entry) {
    switch (entry) {
    case EntryStart: StartNewGame(); break;
    case EntryRanking:
        // Ranking plays at most a voice and changes no scene.
        if (g_voiceOn) PlayRandomAttackVoice();
        break;
    case EntryVoice: ToggleVoice(); break;
    case EntryCredits:
        if (g_voiceOn) PlayRandomAttackVoice();
        PlaySound(g_seLightning, KitPlayBack, 1);
        g_scene = SceneCredits;
        break;
    case EntryQuit:
        PlaySound(g_seLightning, KitPlayBack, 1);
        // Quitting is only requested here; the loop ends at the next frame.
        RequestQuit();
        break;
    default: break;
    }
}

void ReadMenuControls() {
    const int32_t held = g_heldMask;
    const uint8_t* keys = g_player.Keys;
    const int32_t pad = g_player.PadMask;

    // Z, Space, the decide item and pad button 0 all count as decide. Since it is tested before
    // the cursor, a frame with both runs the entry that was selected before the move.
    g_player.SpecialCount = CountHold(g_player.SpecialCount,
                                      keys[KeyZ] || keys[KeySpace] || HeldBit(held, ItemDecide) || (pad & PadDecide));
    if (g_player.SpecialCount == 1) Decide(g_menuSelection);

    g_player.MoveUp = CountHold(g_player.MoveUp, keys[KeyUp] || HeldBit(held, ItemUp) || (pad & KitPadUp));
    g_player.MoveDown = CountHold(g_player.MoveDown, keys[KeyDown] || HeldBit(held, ItemDown) || (pad & KitPadDown));
    if (g_player.MoveDown == 1) {
        PlaySound(g_seCrash, KitPlayBack, 1);
        // Wraps from the last entry to the first: 4 + 1 gives 0.
        g_menuSelection = (g_menuSelection + 1) % MenuItemCount;
    }
    if (g_player.MoveUp == 1) {
        PlaySound(g_seCrash, KitPlayBack, 1);
        // Adding MenuItemCount - 1 keeps the operand non-negative: from 0, up gives (0 + 4) % 5 =
        // 4. If down and up start on the same frame, both sounds play and the selection ends where
        // it was.
        g_menuSelection = (g_menuSelection + MenuItemCount - 1) % MenuItemCount;
    }
    // Positions are rewritten only on frames the cursor moved; in between they keep marking the
    // current selection.
    if (g_player.MoveDown == 1 || g_player.MoveUp == 1) {
        for (int i = 0; i < MenuItemCount; ++i) {
            g_menu[i].X = (i == g_menuSelection) ? MenuSelectedX : MenuOtherX;
        }
    }
}

void DrawMenu() {
    const KitColour selected = GetColour(128, 255, 128);
    const KitColour other = GetColour(255, 255, 255);
    for (const MenuItem& item : g_menu) {
        // An entry is highlighted exactly when its X equals MenuSelectedX.
        DrawText(item.X, item.Y, item.Text, item.X == MenuSelectedX ? selected : other, g_fontMenu);
    }
}

void SeedFromClock() {
    KitDateTime now = {};
    GetLocalDateTime(&now);
    // The seed is the plain sum of the date and time fields. Moments whose fields add up alike,
    // such as 10:20:30 and 10:30:20 on one day, give the same sequence.
    SeedRandom(now.Year + now.Month + now.Day + now.Hour + now.Minute + now.Second);
}

}  // namespace

void RunTitleScene() {
    g_background.Update(g_background);
    ShowBackground(g_background, true);
    // The screen text is drawn before input is read and the menu after it, so a cursor move shows
    // in the same frame.
    DrawTitleScreen();

    // Input goes into g_player's fields because the hold counters there carry over between scenes.
    GetKeyState(g_player.Keys);
    g_player.PadMask = GetJoypadBits(KitInputKeyPad1);
    UpdatePadInput();
    ReadMenuControls();
    DrawMenu();
}

void StartNewGame() {
    if (g_voiceOn) PlayRandomAttackVoice();
    PlaySound(g_seLightning, KitPlayBack, 1);
    StartPlayer(g_player);
    // StartBlade is handed the player, so the player is put back in place first.
    StartBlade(g_blade, g_player);
    ClearEnemyGroups();
    ClearBullets();
    SeedFromClock();
    StartStageMusic(g_background);
    // The scene switch comes last, after every reset.
    g_scene = ScenePlay;
}
