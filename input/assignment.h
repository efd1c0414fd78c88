// Detecting the control the user operates (padsetup) and naming an
// assignment in text (both pad tools).
#pragma once

#include <cstdint>

#include "input/padinput.h"

struct KeyNameEntry {
    int32_t ScanCode;  // -1 in the terminating row
    const char* Name;  // nullptr in the terminating row
};

constexpr int KeyNameCount = 109;  // named rows, before the terminating row
extern const KeyNameEntry g_keyNames[KeyNameCount + 1];

constexpr int AssignmentTextSize = 256;

// Stores the control that differs from the baseline into
// g_keyAssignment[item]; 1 when it stored one, else 0 (and for an item
// outside 0..7).
int32_t DetectAssignment(int32_t item);
// Writes the text of g_keyAssignment[item] into text (AssignmentTextSize
// bytes); an entry of unknown type leaves the buffer as it was.
void FormatAssignment(int32_t item, char* text);
