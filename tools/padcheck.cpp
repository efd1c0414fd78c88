/*
 * Opens a tool window, loads the saved key assignments and redraws every input item once per
 * message pass, each with its assigned control and a mark showing whether that control is held.
 * RunPadCheck calls PadCheckStart once and then PadCheckFrame until ProcessMessages reports
 * nonzero. Each frame polls input before drawing, so the marks follow the current state.
 */
#include "tools/padcheck.h"

#include "input/assignment.h"
#include "input/padinput.h"
#include "kit/kit.h"
#include "tools/toolscreen.h"

static const char PadCheckCaption[] = "設定が成功しているかどうかの確認";
// x of the mark column, to the right of the assignment text at ToolColumnTextX.
constexpr int PadCheckMarkX = 400;

int PadCheckStart() {
    ResetPadInput();
    // On a failed start the key config is never loaded and -1 is returned.
    if (StartToolWindow(PadCheckCaption) < 0) return -1;
    LoadKeyConfig();
    return 0;
}

void PadCheckFrame() {
    ClearScreen();
    UpdatePadInput();
    int32_t held = g_heldMask;  // one read: every mark of the frame agrees
    KitColour white = ToolWhite();
    char text[AssignmentTextSize];
    for (int i = 0; i < InputItemCount; ++i) {
        int y = ToolRowY(i);
        DrawString(ToolColumnLabelX, y, g_itemNames[i], white);
        text[0] = '\0';  // an entry that formats to nothing shows nothing
        FormatAssignment(i, text);
        DrawString(ToolColumnTextX, y, text, white);
        // Bit i of the held mask selects item i's mark; for example item 2 tests 1 << 2 = 4.
        DrawString(PadCheckMarkX, y, (held & (1 << i)) ? "○" : "＿", white);
    }
    KitColour header = ToolHeaderColour();
    KitColour footer = ToolFooterColour();
    DrawString(ToolColumnLabelX, ToolHeaderY, "■項目■", header);
    DrawString(ToolColumnTextX, ToolHeaderY, "■割り当てたパッドのキー■", header);
    DrawString(PadCheckMarkX, ToolHeaderY, "■入力して〇が表示されるか■", header);
    DrawString(ToolColumnLabelX, ToolFooterY1, "割り当てたパッドのキーを入力してください", footer);
    DrawString(ToolColumnLabelX, ToolFooterY2, "〇が表示されれば設定は成功です。×で閉じてください", footer);
    FlipScreen();
}

int RunPadCheck() {
    if (PadCheckStart() < 0) return -1;
    // Checked once before the first frame, so a window that is already closing draws nothing, and
    // KitShutdown still runs.
    if (ProcessMessages() == 0) {
        do {
            PadCheckFrame();
        } while (ProcessMessages() == 0);
    }
    KitShutdown();
    return 0;
}
