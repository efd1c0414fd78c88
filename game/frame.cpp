#include "game/frame.h"

#include <cmath>

Scene g_scene = SceneTitle;
int32_t g_frameCount = 0;
int32_t g_fpsStart = 0;
float g_fps = 0.0f;
int32_t g_heldCopy = 0;

extern const double InitChaserNearSq = 200.0 * 200.0;
extern const double InitChaserFarSq = 450.0 * 450.0;
extern const double InitBossNearSq = 200.0 * 200.0;
extern const double InitBossFarSq = 450.0 * 450.0;
extern const double InitDiagonalDivisor = std::sqrt(2.0);

int RunKorvel() { return 0; }

void RunFrameLoop() {}

void RunPlayScene() {}
