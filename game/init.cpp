#include "game/init.h"

int32_t g_fontTitle;
int32_t g_fontFooter;
int32_t g_fontMenu;
int32_t g_fontBanner;
int32_t g_fontText;

void InitGame() {}
