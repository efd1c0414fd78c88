/*
 * Holds the item labels, row layout, colours and window start-up that both pad tools share.
 */
#include "tools/toolscreen.h"

#include "assets/asset_list.h"

const char* const g_itemNames[InputItemCount] = {
    "[←]", "[→]", "[↑]", "[↓]", "【決定】[必殺剣]", "[ブレード左回転]", "[ブレード右回転]", "【タイトルに戻る】",
};

constexpr int ToolRowTop = 32;
constexpr int ToolRowStep = 24;

// For example, item 3 sits at 32 + 24 × 3 = 104.
int ToolRowY(int item) { return ToolRowTop + ToolRowStep * item; }

KitColour ToolWhite() { return GetColour(255, 255, 255); }

KitColour ToolHeaderColour() { return GetColour(180, 180, 255); }

KitColour ToolFooterColour() { return GetColour(255, 255, 0); }

int StartToolWindow(const char* caption) {
    SetWindowIcon(IconResourceId);
    SetWindowCaption(caption);
    ChangeWindowMode(1);
    // The icon, caption and windowed mode are set before KitInit; the back buffer is selected only
    // on success.
    int result = KitInit();
    if (result < 0) return result;
    SetDrawTarget(KitBackBuffer);
    return result;
}
