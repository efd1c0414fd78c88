// padsetup: assigns the eight inputs in order from the controls the user
// operates and saves KeyConfig.txt however it ends.
#pragma once

#include <cstdint>

// The input item whose control padsetup waits for: 0 at start, one more
// after each detected control; at 8 the tool ends.
extern int32_t g_currentItem;

// The whole program; its exit code.
int RunPadSetup();

// The pad input and the current item back to the program-start state;
// PadSetupStart begins with it.
void ResetPadSetup();

// Its pieces, in the order RunPadSetup calls them.
// The reset, window, kit, baseline and KeyConfig.txt; negative if the kit won't start.
int PadSetupStart();
// One frame: poll, release test or detection, screen, flip. 1 once the
// eighth item has been assigned (the loop ends), else 0.
int PadSetupFrame(int32_t* waitingForRelease);
// The window closed before the eighth item. A key still held then was
// pressed for the close (the Alt of Alt+F4, or any shortcut the window
// manager takes), not for the item it was just taken for: that item gets
// its entry back and is waited for again.
void PadSetupClosed(int32_t waitingForRelease);
// Saves KeyConfig.txt and shuts the kit down.
void PadSetupEnd();
