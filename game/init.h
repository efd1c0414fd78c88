// Everything the first frame needs: assets, record wiring, fonts, stars and
// the key assignment.
#pragma once

#include <cstdint>

extern int32_t& g_fontTitle;   // "Project KORVEL" on the title
extern int32_t& g_fontFooter;  // the line under the title
extern int32_t& g_fontMenu;    // the title menu
extern int32_t& g_fontBanner;  // "CLEAR" and "GAME OVER"
extern int32_t& g_fontText;    // how-to text and credits

// A text that would run off the right edge is narrowed to end this far inside.
constexpr int FittedTextMargin = 8;

// Once, after the kit has started and before the first frame. False when the
// enemy data cannot be read (the reason is already on stderr and in
// g_enemyDataError): the game must not start then.
bool InitGame();
