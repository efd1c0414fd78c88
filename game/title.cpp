#include "game/title.h"

MenuItem g_menu[MenuItemCount] = {
    {30, 215, "ゲームスタート"},
    {50, 235, "ランキング&リプレイ"},
    {50, 255, "音声ON"},
    {50, 275, "クレジット"},
    {50, 295, "ゲーム終了"},
};
int32_t g_menuSelection;
uint8_t g_voiceOn;

void RunTitleScene() {}
void StartNewGame() {}
