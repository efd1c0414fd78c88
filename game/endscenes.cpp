#include "game/endscenes.h"

int32_t g_clearFrames;
const char* const g_creditLines[CreditLineCount] = {};

void RunClearScene() {}
void RunGameOverScene() {}
void RunCreditsScene() {}
