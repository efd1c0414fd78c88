// The title scene: the title screen with its how-to text and the five-entry
// menu, and the reset that starts a new game.
#pragma once

#include <cstdint>

constexpr int MenuTextSize = 256;
constexpr int MenuItemCount = 5;

struct MenuItem {
    int32_t X;  // 30 for the selected entry, 50 for the others
    int32_t Y;
    char Text[MenuTextSize];
};

extern MenuItem (&g_menu)[MenuItemCount];
extern int32_t& g_menuSelection;  // 0..4
extern uint8_t& g_voiceOn;        // character voices on (1) or off (0)

// One frame of the title scene.
void RunTitleScene();
// Puts the player, blade, enemies, bullets, random generator, music and
// background phase into their start state and switches to play.
void StartNewGame();
