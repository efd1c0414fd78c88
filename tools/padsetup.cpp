/*
 * Assigns controls to the input items in order. Each frame polls input, then either waits for
 * every control to return to its start-up state or tries to detect a control for g_currentItem. A
 * detection remembers the replaced entry, advances the item and sets the caller's wait flag, so
 * one held control is never taken for several items. If the window closes early, PadSetupClosed
 * may undo the last detection. After a successful start the config is saved on every exit.
 */
#include "tools/padsetup.h"

#include <cstring>

#include "input/assignment.h"
#include "input/padinput.h"
#include "kit/kit.h"
#include "tools/toolscreen.h"

static const char PadSetupCaption[] = "ジョイパッド設定";

// PadSetupFrame moves it forward and PadSetupClosed may move it back by one.
int32_t g_currentItem;
// The entry the last detection replaced.
static KeyAssignment s_replacedEntry;

// 1 while any polled joypad or any key still differs from its start-up state.
static int32_t StillHeldSinceDetection() {
    int n = PolledPadCount();
    for (int p = 0; p < n; ++p) {
        if (memcmp(&g_padState[p], &g_padBaseline[p], sizeof(PadDirectState)) != 0) return 1;
    }
    // Keys are compared as one block of KitKeyCount bytes.
    return memcmp(g_keyState, g_keyBaseline, KitKeyCount) != 0 ? 1 : 0;
}

static void DrawPadSetupScreen() {
    char text[AssignmentTextSize];
    for (int i = 0; i < InputItemCount; ++i) {
        // The current item is drawn red, marking the row the next control goes to.
        KitColour colour = (i == g_currentItem) ? GetColour(255, 0, 0) : ToolWhite();
        int y = ToolRowY(i);
        DrawString(ToolColumnLabelX, y, g_itemNames[i], colour);
        text[0] = '\0';  // an entry that formats to nothing shows nothing
        FormatAssignment(i, text);
        DrawString(ToolColumnTextX, y, text, colour);
    }
    KitColour header = ToolHeaderColour();
    KitColour footer = ToolFooterColour();
    DrawString(ToolColumnLabelX, ToolHeaderY, "■項目■", header);
    DrawString(ToolColumnTextX, ToolHeaderY, "■割り当てるパッドのキー（入力してください）■", header);
    DrawString(ToolColumnLabelX, ToolFooterY1, "上の項目から順にパッドのキーを入力する事によりキーを割り当てられます",
               footer);
    DrawString(ToolColumnLabelX, ToolFooterY2, "それぞれ必ず「違うキー」を割り当ててください", footer);
}

void ResetPadSetup() {
    ResetPadInput();
    g_currentItem = 0;
    // Emptied together with the index, so no earlier entry survives a restart.
    s_replacedEntry = KeyAssignment{};
}

int PadSetupStart() {
    ResetPadSetup();
    if (StartToolWindow(PadSetupCaption) < 0) return -1;
    // Taken once at start, after the kit starts; every release test compares against it.
    CaptureBaseline();
    LoadKeyConfig();
    return 0;
}

int PadSetupFrame(int32_t* waitingForRelease) {
    ClearScreen();
    UpdatePadInput();
    // While waiting, detection is skipped; it resumes on the frame after all controls match the
    // baseline again.
    if (*waitingForRelease == 1) {
        *waitingForRelease = StillHeldSinceDetection();
    } else {
        // Copied before DetectAssignment can overwrite the entry, so PadSetupClosed can restore
        // it.
        const KeyAssignment before = g_keyAssignment[g_currentItem];
        if (DetectAssignment(g_currentItem) != 0) {
            s_replacedEntry = before;
            ++g_currentItem;
            *waitingForRelease = 1;
        }
    }
    DrawPadSetupScreen();
    FlipScreen();
    // After the last detection g_currentItem equals InputItemCount, and the 1 ends RunPadSetup's
    // loop.
    return g_currentItem >= InputItemCount ? 1 : 0;
}

void PadSetupClosed(int32_t waitingForRelease) {
    // An undo applies only while a detected control may still be down, and only once an item has
    // been assigned.
    if (waitingForRelease != 1 || g_currentItem == 0) return;
    const KeyAssignment& last = g_keyAssignment[g_currentItem - 1];
    // Only key entries are rechecked; a joypad entry keeps its new assignment.
    if (last.DirectInputType != TypeKey) return;
    UpdatePadInput();
    if (g_keyState[last.SubInfo0] == 0) return;
    --g_currentItem;
    g_keyAssignment[g_currentItem] = s_replacedEntry;
}

void PadSetupEnd() {
    // The config is saved even when the window closed before every item was assigned.
    SaveKeyConfig();
    KitShutdown();
}

int RunPadSetup() {
    if (PadSetupStart() < 0) return -1;
    int32_t waitingForRelease = 0;
    int assignedAll = 0;
    while (assignedAll == 0 && ProcessMessages() == 0) assignedAll = PadSetupFrame(&waitingForRelease);
    // An early close is the only case that can undo the last detection.
    if (assignedAll == 0) PadSetupClosed(waitingForRelease);
    PadSetupEnd();
    return 0;
}
