// What the two pad tools share: the item labels, their window set-up and
// the layout of their one screen.
#pragma once

#include "input/padinput.h"
#include "kit/kit.h"

extern const char* const g_itemNames[InputItemCount];

constexpr int ToolColumnLabelX = 10;
constexpr int ToolColumnTextX = 170;
constexpr int ToolHeaderY = 10;
constexpr int ToolFooterY1 = 440;
constexpr int ToolFooterY2 = 460;

// y of item row i.
int ToolRowY(int item);
KitColour ToolWhite();
KitColour ToolHeaderColour();
KitColour ToolFooterColour();

// Icon, caption, a window, the kit, the back buffer: the start-up both tools
// share. Returns the kit's initialisation result (negative on failure, and
// then nothing after it has run).
int StartToolWindow(const char* caption);
