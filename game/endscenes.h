// The clear, game-over and credits scenes; each returns to the title.
#pragma once

#include <cstdint>

// Frames run in the clear scene; 0 again only when it returns to the title.
extern int32_t& g_clearFrames;

constexpr int CreditLineCount = 14;
extern const char* const g_creditLines[CreditLineCount];

void RunClearScene();
void RunGameOverScene();
void RunCreditsScene();
