// korvel's start-up, its frame loop and one frame of play.
#pragma once

#include <cstdint>

struct Player;

// The scenes the frame loop runs, one per frame, by g_scene.
enum Scene : int32_t {
    SceneGameOver = 0,
    SceneTitle = 1,
    SceneCredits = 2,
    ScenePlay = 3,
    SceneClear = 4,
};

// A store takes effect with the next frame; the loop itself never writes it.
extern Scene& g_scene;
extern int32_t& g_frameCount;  // frame within the measuring window, 1..60
extern int32_t& g_fpsStart;    // clock at the start of the measuring window
extern float& g_fps;           // rate over the last complete window
extern int32_t& g_heldCopy;    // g_heldMask as polled at the top of the frame

// The whole program: start-up, the frame loop, shut-down. Returns the exit
// code: 0, or non-zero when the kit cannot start or the enemy data cannot be
// read. A termination request at the start question ends it with 0, as it
// does in the frame loop.
int RunKorvel();
enum StartResult {
    StartReady,   // the frame loop may run
    StartEnded,   // a termination request came while the question showed
    StartFailed,  // the game cannot run; the reason is on stderr and was shown
};
// Start-up up to the first frame. Unless ready, the kit is not running.
StartResult StartKorvel();
// Frames until the window closes, the screen cannot be cleared or F12 is down.
void RunFrameLoop();
// The loop's message processing and one frame; false when the loop ends.
bool RunFrame();
// Ends the loop at the start of the next frame, before it runs a scene, as
// F12 held in the keyboard state the scenes last read does.
void RequestQuit();
// One frame of the play scene.
void RunPlayScene();
// One play frame; with draws false every update step of it runs in its
// order and nothing is drawn (the benchmark's measure of the logic).
void RunPlayFrame(bool draws);
// The play frame's updates before its draws, from the player's input to the
// bullets' movement; the clear scene runs them too.
void UpdatePlayField();
