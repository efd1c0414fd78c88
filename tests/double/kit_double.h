// Recording stand-in for the kit (kit/kit.h) that game and tool logic tests
// link instead of the SDL kit. Tests script the inputs (keys, joypads, clock,
// random numbers, image sizes, load failures, the question box) and assert on
// the record of draw and sound calls.
// OpenRegularFile is the kit's own (kit/files.cpp), linked unchanged: the
// files the tests read are real.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace kd {

// Every recorded kit call. Image handles start at 1000, sound handles at 2000,
// font handles at 3000; each load takes the next number.
enum class Op {
    SetWindowCaption,
    SetWindowIcon,
    ChangeWindowMode,
    KitInit,
    KitShutdown,
    ProcessMessages,
    ClearScreen,
    SetDrawTarget,
    FlipScreen,
    AskYesNo,
    SetBlendMode,
    SetDrawBrightness,
    DrawPixel,
    DrawBox,
    DrawCircle,
    DrawImage,
    DrawStretchedImage,
    DrawRotatedImage,
    LoadImage,
    LoadImageTiles,
    GetImageSize,
    CreateFont,
    DrawFontString,
    DrawString,
    DrawFormatString,
    LoadSound,
    PlaySound,
    StopSound,
    SetSoundVolume,
    SeedRandom,
    GetRandom,
    SleepMilliseconds,
    // Kit queries, never kept in the record; only the call hash sees them.
    GetKeyState,
    GetJoypadCount,
    GetJoypadState,
    GetJoypadBits,
    GetMilliseconds,
    GetLocalDateTime,
    GetFontStringWidth,
    GetStringWidth,
    GetFormatStringWidth,
    IsSoundPlaying,
    // Recorded again. Each op's number goes into the call hash, so new ops
    // go last.
    DrawFontStringFitted,
    ShowErrorMessage,
};

struct Call {
    Op op;
    int i[8];          // integer arguments in the order of the kit function
    double d[2];       // DrawRotatedImage: scale, angle
    std::string text;  // path, caption, face or the drawn (formatted) text
};

struct State {
    // ---- scripted inputs -------------------------------------------------
    unsigned char keys[256];        // GetKeyState copies this
    int joypadCount;                // GetJoypadCount
    PadDirectState pads[MaxPads];   // GetJoypadState(id) copies pads[id - 1]
    int joypadBits;                 // GetJoypadBits(KitInputPad1)
    int joypadBitsWithKeys;         // GetJoypadBits(KitInputKeyPad1)
    int nowMs;                      // GetMilliseconds
    int msPerClockRead;             // added to nowMs after each GetMilliseconds
    bool sleepAdvancesClock;        // SleepMilliseconds(n) adds n to nowMs
    bool capFlips;                  // FlipScreen waits as the kit's rate cap
                                    // does (added to nowMs with
                                    // sleepAdvancesClock)
    double nextFlipMs;              // the cap's state, as the kit keeps it
    int closeAfterMessages;         // ProcessMessages returns 1 once called this
                                    // many times (-1: never)
    int clearScreenResult;          // ClearScreen's result
    int initResult;                 // KitInit's result
    int askAnswer;                  // AskYesNo's result
    KitDateTime dateTime;           // GetLocalDateTime
    std::vector<int> randomScript;  // GetRandom takes these first (clamped to
                                    // 0..max); then a fixed generator
    size_t randomNext;
    std::vector<std::string> missingFiles;  // LoadImage/LoadImageTiles/LoadSound
                                            // of these paths return -1
    int defaultImageW, defaultImageH;       // GetImageSize of a loaded image
    std::vector<std::pair<std::string, std::pair<int, int>>> imageSizes;
    // per-path image size overrides
    // ---- record ------------------------------------------------------------
    std::vector<Call> calls;
    bool recordDraws;  // false: draw calls are not recorded
    bool recording;    // false: nothing is recorded (long runs, soaks)
    // Every kit call, recorded or not, queries included, with its arguments
    // and result, folded into callHash while hashCalls is set.
    bool hashCalls;
    uint64_t callHash;
    int messageCalls;    // ProcessMessages calls so far
    unsigned generator;  // state of the fallback random generator
    int nextImage, nextSound, nextFont;
    std::vector<std::string> imagePaths;  // by handle - 1000 (tiles: path#k)
    std::vector<std::string> soundPaths;  // by handle - 2000
    std::vector<std::pair<int, int>> imageSizesByHandle;
    std::vector<int> soundVolume;   // by handle - 2000, starts 255
    std::vector<int> soundPlaying;  // by handle - 2000: 1 after a play
                                    // until a stop
};

extern State g;

// Back to the start state: no keys, no joypads, clock 0, records empty,
// closeAfterMessages -1, initResult 0, askAnswer KitAnswerYes,
// defaultImageW/H 32, recordDraws and recording true, date 2026-01-01 00:00:00.
void Reset();

// Helpers for assertions.
std::vector<Call> CallsOf(Op op);
int CountOf(Op op);
const std::string& PathOfImage(int handle);
const std::string& PathOfSound(int handle);
int SoundHandleOf(const std::string& path);  // -1 if never loaded
int ImageHandleOf(const std::string& path);  // -1 if never loaded
// The drawn texts (DrawFontString, DrawString, DrawFormatString) in order.
std::vector<std::string> Texts();
void PressKey(int scanCode, bool down = true);

}  // namespace kd
