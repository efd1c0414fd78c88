#include "game/init.h"

#include <cstring>

#include "game/background.h"
#include "game/blade.h"
#include "game/enemies.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/state.h"
#include "game/title.h"
#include "input/padinput.h"
#include "kit/kit.h"

namespace {

constexpr double BackgroundStartSpeed = 5.5;

// Every font is edged, with the kit's default char set and edge size, upright
// and a new handle.
constexpr int FontCharSetDefault = -1;
constexpr int FontEdgeSizeDefault = -1;
constexpr int FontUpright = 0;
constexpr int FontNewHandle = -1;

struct FontSpec {
    int32_t* Handle;
    const char* Face;
    int Size;
    int Thickness;
};

// Created in this order. "NULL" is a face name in its own right, and the
// Mincho name is full-width "ＭＳ", an ordinary space, then "明朝".
const FontSpec g_fontSpecs[] = {
    {&g_assets.fontTitle, "Impact", 72, 1},   {&g_assets.fontFooter, "Impact", 24, 1},
    {&g_assets.fontMenu, "NULL", 20, 9},      {&g_assets.fontBanner, "Impact", 32, 1},
    {&g_assets.fontText, "ＭＳ 明朝", 16, 1},
};

void WirePlayer() {
    g_player.Input = ReadPlayerInput;
    g_player.Move = MovePlayer;
    g_player.SpecialMove = MoveSpecialAttack;
    g_player.Draw = DrawPlayer;
    g_player.Graph = &g_playerGraph;
    GetImageSize(g_playerGraph, &g_player.W, &g_player.H);
}

void WireBlade() {
    g_blade.Update = UpdateBlade;
    g_blade.Draw = DrawBlade;
    g_blade.Graph = &g_bladeGraph;
    GetImageSize(g_bladeGraph, &g_blade.W, &g_blade.H);
}

void WireBackground() {
    g_background.Graph = &g_backgroundGraph;
    g_background.Update = UpdateBackground;
    g_background.Draw = DrawBackground;
    g_background.Speed = BackgroundStartSpeed;
    g_background.X = 0.0;
    g_background.Y = 0.0;
}

void CreateFonts() {
    for (const FontSpec& font : g_fontSpecs) {
        *font.Handle = CreateFontToHandle(font.Face, font.Size, font.Thickness, KitFontEdge, FontCharSetDefault,
                                          FontEdgeSizeDefault, FontUpright, FontNewHandle);
    }
}

// KeyConfig.txt is read only when a joypad is connected at start.
void ChooseKeyAssignment() {
    if (GetJoypadCount() != 0) {
        LoadKeyConfig();
    } else {
        std::memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
    }
}

}  // namespace

// From the program-start state. The enemy types take image sizes and
// explosion sounds from the loaded assets, so they are read after both
// loaders; the background is wired after them.
bool InitGame() {
    ResetGameState();
    LoadGraphics();
    LoadSounds();
    WirePlayer();
    WireBlade();
    if (!LoadEnemyTypes()) return false;
    WireBackground();
    CreateFonts();
    ResetBossPhase(g_background);
    ScatterStars();
    ChooseKeyAssignment();
    return true;
}
