// State shared by the kit's source files. Not for programs: they include
// kit/kit.h only. Tests may include it to look at the screen and the tables.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "kit/flipcap.h"
#include "kit/kit.h"

// ---- Lifecycle (window.cpp) ---------------------------------------------------
struct KitCore {
    int running;   // 1 between a successful KitInit and KitShutdown
    int windowed;  // ChangeWindowMode's choice
    int closed;    // the window has been closed
    int iconId;    // SetWindowIcon's choice, -1 for none
    char caption[256];
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // the screen as shown, refreshed by a flip that changes it
    double nextFlipMs;     // flip pacing: when the next flip is due
};
extern KitCore g_kit;

// Writes "program: message" and a line break to stderr.
void KitPrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts SDL's video unless it runs, and from then on takes SIGHUP as
// SIGTERM (see HoldTerminationRequests); 0 when it runs.
int KitStartVideo();
// After the video has started: 1 when its driver shows nothing on any screen.
int KitVideoShowsNothing();
// Shows the screen in the window, letterboxed, without the flip's rate cap.
void KitPresentScreen();

// The 640x480 screen every draw call writes: 0xAARRGGBB, alpha unused.
extern uint32_t g_kitScreen[KitScreenWidth * KitScreenHeight];

// ---- Images (image.cpp) ----------------------------------------------------------
// What a picture's alpha holds, found once when it loads, so a draw need not
// blend what is opaque or keyed.
enum KitAlpha {
    KitAlphaOpaque,  // every pixel 255
    KitAlphaKeyed,   // 0 or 255 only, as in every BMP
    KitAlphaMixed,   // anything between as well
};
// Straight-alpha ARGB pixels; tiles share their sheet's pixels.
struct KitImage {
    int used;
    int drawable;     // 0 for a sheet kept only for its tiles
    int owner;        // 1 if pixels belong to this entry
    int w, h, pitch;  // pitch in pixels
    uint32_t* pixels;
    KitAlpha alpha;  // of the w x h pixels this entry shows
    // Where its rows have ink (alpha above 0), so that draws pass over the
    // clear stretches unread: row y's spans are the column pairs [start, end)
    // from inkSpans[2 * inkFirst[y]] up to inkSpans[2 * inkFirst[y + 1]].
    // Null when every pixel is opaque, or the ink too speckled to pay; the
    // entry owns the block inkFirst points to, spans included.
    uint32_t* inkFirst;
    const uint16_t* inkSpans;
};
constexpr int KitMaxImages = 4096;
const KitImage* KitFindImage(int handle);
// Fills in what the alpha of an entry with its pixels set holds, and where
// its rows have ink.
void KitSurveyAlpha(KitImage* image);
void KitFreeImages();

// ---- Drawing (draw.cpp) ----------------------------------------------------------
// Draws a straight-alpha ARGB picture with the current blend mode; brightness
// is applied only when useBrightness is set (images, not text).
void KitBlitPicture(int x, int y, const uint32_t* pixels, int w, int h, int pitch, int transparent, int useBrightness);
void KitResetDrawState();

// ---- Fonts (text.cpp) --------------------------------------------------------------
int KitFontsStart();  // TTF and the default font; 0 on success
void KitFontsStop();
// The font file fontconfig picks for a face name as CreateFontToHandle takes it;
// writes a path into out (size bytes), returns 0 on success. Sets *bold when the
// face itself asks for a bold weight.
int KitResolveFace(const char* face, char* out, int size, int* bold);

// ---- Sound (sound.cpp) -------------------------------------------------------------
void KitSoundStart();  // opens the device if there is one
void KitSoundStop();

// ---- Input (input.cpp) ---------------------------------------------------------------
void KitInputStart();
void KitInputStop();
void KitInputEvent(const SDL_Event* event);
// Once per message processing, after the events.
void KitInputPoll();
// The DirectInput scan code of an SDL scancode, given the character the
// current layout puts on it and whether the layout is Japanese; 0 if none.
int KitScanCodeFor(SDL_Scancode scancode, SDL_Keycode keycode, int japanese);
