#include "game/background.h"

Background g_background;
Star g_stars[StarCount];
const int32_t g_starColours[StarColourCount] = {0xFFFFFF, 0xAAAAFF, 0x8888FF, 0x4444FF};
int32_t g_backgroundBrightness;

void ScatterStars() {}
void UpdateBackground(Background&) {}
void DrawBackground(Background&) {}
