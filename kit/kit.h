// The platform kit: window, drawing, images, fonts, sound, input, clock and
// random numbers for korvel and the pad tools. Game and tool code include only
// this header; kit/ is the only place that includes SDL or the media libraries,
// and tests/double/ provides a recording stand-in with the same functions.
//
// Conventions: handles are ints, -1 means "none"; every call on -1 does
// nothing and returns -1. Before a successful KitInit (or after a failed one)
// every call is harmless and returns failure. All calls come from the main
// thread.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- Screen -----------------------------------------------------------------
constexpr int KitScreenWidth = 640;
constexpr int KitScreenHeight = 480;
constexpr int KitBackBuffer = -2;  // draw target handle of the back buffer

// ---- Lifecycle and window ---------------------------------------------------
// Both may be called before KitInit; they take effect when the window opens.
int SetWindowCaption(const char* utf8Text);
// Icon resources are linked into each program (see KitIconResource below).
int SetWindowIcon(int resourceId);
// Non-zero selects a 640x480 resizable window; zero (the default) selects
// desktop full screen with the screen scaled and letterboxed. Before KitInit it
// only records the choice.
int ChangeWindowMode(int windowed);
// Opens window, renderer, audio (silent if no device) and input.
// Returns 0, or a negative value with the reason written to stderr and, where
// a screen can show it, in ShowErrorMessage's box (gone when KitInit returns).
int KitInit();
// Closes what KitInit opened; SDL's video stays for a box after it.
int KitShutdown();
// Handles window messages and joypad hot-plug; 0 while the window lives,
// non-zero once it has been closed (or the kit is not running).
int ProcessMessages();
int ClearScreen();              // 0 on success
int SetDrawTarget(int screen);  // KitBackBuffer
// Shows the back buffer, letterboxed. Sleeps when a program flips faster than
// 60 times a second on average; after a slow spell up to a second of frames
// may come early, so a program that paces itself can catch up.
int FlipScreen();

// Icon pictures built into a program: one resource id, several square RGBA
// images (straight alpha, rows top to bottom, 4 bytes per pixel).
struct KitIconImage {
    int size;
    const unsigned char* rgba;
};
struct KitIconResource {
    int id;
    int imageCount;
    const KitIconImage* images;
};
// Each program links one table of these (assets/ generates them). The kit
// provides an empty weak default so tests need not.
extern const KitIconResource g_kitIconResources[];
extern const int g_kitIconResourceCount;

// ---- Message boxes -------------------------------------------------------------
// Boxes of the kit's own, outside its window: before KitInit or after
// KitShutdown. A key answers when it is let go; Tab, Shift+Tab, Left and
// Right move the focus between the buttons, drawn round the focused one.

// The question icon and Yes and No buttons. Return and Space answer the
// focused button (Yes at first), Escape answers No. Closing the box, or a
// driver that shows nothing (no one could answer), gives KitAnswerFailed; a
// termination request (SIGINT, SIGTERM, SIGHUP) while it shows gives KitAnswerQuit,
// and the program should end at once.
enum KitAnswer { KitAnswerFailed = 0, KitAnswerQuit = 1, KitAnswerYes = 6, KitAnswerNo = 7 };
int AskYesNo(const char* utf8Caption, const char* utf8Text);
// A problem the program cannot start past, told where a user sees it: the
// error icon, the text and one OK button, under the window caption (or the
// program's name). Where the kit's default face is missing, SDL's own box
// shows it, which Return and Escape answer but Space does not, and outside
// KitInit and KitShutdown SDL's video ends before it, since the program ends
// after it. Returns 0 once the box is gone, -1 at once where no screen shows
// one (the program's line on stderr is then all the user gets).
int ShowErrorMessage(const char* utf8Text);

// ---- Drawing -----------------------------------------------------------------
typedef unsigned int KitColour;  // 0x00RRGGBB
KitColour GetColour(int r, int g, int b);

constexpr int KitBlendNone = 0;
constexpr int KitBlendAdd = 2;
int SetBlendMode(int mode, int param);  // param 0..255 for KitBlendAdd
// Multiplies the colour of later image draws; 255 leaves a channel unchanged.
int SetDrawBrightness(int r, int g, int b);

int DrawPixel(int x, int y, KitColour colour);
// (x2, y2) is exclusive; an inverted box draws nothing.
int DrawBox(int x1, int y1, int x2, int y2, KitColour colour, int filled);
int DrawCircle(int x, int y, int r, KitColour colour, int filled, int thickness);

// transparent: honour the image's alpha (BMP: black is transparent).
int DrawImage(int x, int y, int handle, int transparent);
int DrawStretchedImage(int x1, int y1, int x2, int y2, int handle, int transparent);
// Centred at (x, y); a growing angle (radians) turns clockwise on screen.
int DrawRotatedImage(int x, int y, double scale, double angle, int handle, int transparent, int mirror);

// ---- Files -------------------------------------------------------------------
// Opens path for reading only when it is a regular file (a link to one
// included); anything else (nothing, a folder, a named pipe, a device) gives
// nullptr at once, as a missing file. Every file the programs and the kit read
// is opened so, that no read waits on a pipe. Works with or without KitInit;
// the caller closes the file.
FILE* OpenRegularFile(const char* path);

// ---- Termination requests ------------------------------------------------------
// A termination request (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that comes between
// these two waits and acts once the second is called, so that work such as
// writing a file is never cut short. So does the SIGXFSZ of a write past the
// file size limit, which meanwhile only makes the write fail. The kit takes
// SIGHUP as SIGTERM: while it runs, either closes the window. Both work with
// or without KitInit; they do not nest (a second hold returns -1).
int HoldTerminationRequests();
int ReleaseTerminationRequests();

// ---- Images --------------------------------------------------------------------
// BMP or PNG (any PNG: interlaced and palette files included). -1 on failure.
// A picture wider or higher than this counts as undecodable: far beyond any
// screen, it would only cost memory (16384 pixels square decode to 1 GiB).
constexpr int KitMaxImageSide = 8192;
int LoadImage(const char* path);
// Cuts a sheet into count tiles of tileW x tileH; tile k lies at column
// k % across, row k / across. Stride 0 means the tile size. A sheet smaller
// than its tiles fills all count handles with -1 and returns -1.
int LoadImageTiles(const char* path, int count, int across, int down, int tileW, int tileH, int strideX, int strideY,
                   int* handles);
// Leaves *w, *h untouched and returns -1 on an invalid handle.
int GetImageSize(int handle, int* w, int* h);

// ---- Fonts and text -------------------------------------------------------------
constexpr int KitFontEdge = 1;  // font type with a one-pixel edge
// face: "Impact", "ＭＳ 明朝"/"MS Mincho" or anything else (a Japanese gothic).
// size is the pixel height; thickness 7 and more is bold. Three arguments are
// taken and ignored: charSet (texts are always UTF-8), edgeSize (the edge is
// always one pixel) and handle (every call makes a new font).
int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
                       int handle);
int DrawFontString(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour);
int GetFontStringWidth(const char* utf8Text, int font);
// As DrawFontString, but a text whose drawing (edge included) would reach past
// x + maxWidth is drawn narrowed to end there; maxWidth below 1 draws nothing.
int DrawFontStringFitted(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour,
                         int maxWidth);
// The default font: a 16-pixel Japanese gothic.
int DrawString(int x, int y, const char* utf8Text, KitColour colour);
int DrawFormatString(int x, int y, KitColour colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Width of the first charCount characters (not bytes) of the text.
int GetStringWidth(const char* utf8Text, int charCount);
int GetFormatStringWidth(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Sound -----------------------------------------------------------------------
// WAV or Ogg Vorbis. bufferCount plays of one handle may sound at once (each
// play takes the next buffer in turn, restarting it). The mix is limited:
// where sounds pile up beyond full scale it is turned down for a moment
// instead of clipping.
// An Ogg file returns its handle once its headers are read and decodes in the
// background, in load order; a long track (music) decodes its first second
// there and the rest while it plays. Plays, stops and volume changes may come at once:
// a play asked for before the data is ready starts from the top when it is
// (unless stopped meanwhile) and counts as playing until then. A file that fails to decode there cannot be
// reported, as LoadSound has returned: its handle stays valid but silent, and
// every call on it does nothing. unionHandle is taken and ignored: sounds
// never share their data.
int LoadSound(const char* path, int bufferCount, int unionHandle);
constexpr int KitPlayBack = 1;  // returns at once
constexpr int KitPlayLoop = 3;  // loops (honouring LOOPSTART/LOOPLENGTH)
// Other play types are refused. fromTop 0 resumes the last play where it
// was stopped.
int PlaySound(int handle, int playType, int fromTop);
int StopSound(int handle);
int SetSoundVolume(int volume, int handle);  // 0 silent .. 255 full
int IsSoundPlaying(int handle);              // 1 while any buffer of it sounds

// ---- Input -------------------------------------------------------------------------
constexpr int MaxPads = 16;      // joypad identifiers 1..16
constexpr int PadAxisCount = 6;  // X, Y, Z, Rx, Ry, Rz
constexpr int PadSliderCount = 2;
constexpr int PadHatCount = 4;
constexpr int PadButtonCount = 32;
constexpr uint32_t PadHatCentred = 0xFFFFFFFFu;  // a POV entry while its hat is centred
constexpr uint8_t PadButtonDown = 0x80;          // a Buttons entry while pressed (else 0)
// One joypad as DirectInput fills it: exactly 80 bytes.
struct PadDirectState {
    int32_t X, Y, Z, Rx, Ry, Rz;  // -1000..1000, 35 % dead zone reads 0, Y down
    int32_t Slider[PadSliderCount];
    uint32_t POV[PadHatCount];        // hundredths of a degree clockwise from up, or PadHatCentred
    uint8_t Buttons[PadButtonCount];  // PadButtonDown or 0
};
static_assert(sizeof(PadDirectState) == 80, "PadDirectState must be 80 bytes");

constexpr int KitKeyCount = 256;
// Fills 256 bytes by DirectInput scan code: 1 while down.
int GetKeyState(uint8_t* keys256);
// Joypads keep their identifier 1..MaxPads while connected; one plugged in
// takes the lowest free identifier. The count is the highest identifier in use (0: none).
int GetJoypadCount();
// id 1..count; a free identifier reads as a joypad at rest (hats centred).
// Fills *state (returns -1 and touches nothing on any other id).
int GetJoypadState(int id, PadDirectState* state);
constexpr int KitInputPad1 = 1;
constexpr int KitInputKeyPad1 = 0x1001;
// The direction and button bits of the first joypad (with KitInputKeyPad1
// the keyboard's arrows, numeric-keypad 2 and 8 and Z add to them). Any other
// input code gives 0.
constexpr int KitPadDown = 0x1;
constexpr int KitPadLeft = 0x2;
constexpr int KitPadRight = 0x4;
constexpr int KitPadUp = 0x8;
constexpr int KitPadButton0 = 0x10;  // button i is KitPadButton0 << i
int GetJoypadBits(int inputCode);

// DirectInput scan codes used by name in the programs.
constexpr int KeyEscape = 0x01;
constexpr int KeyZ = 0x2C;
constexpr int KeyX = 0x2D;
constexpr int KeyC = 0x2E;
constexpr int KeyF2 = 0x3C;
constexpr int KeyF12 = 0x58;
constexpr int KeyUp = 0xC8;
constexpr int KeyLeft = 0xCB;
constexpr int KeyRight = 0xCD;
constexpr int KeyDown = 0xD0;
constexpr int KeyReturn = 0x1C;
constexpr int KeySpace = 0x39;
constexpr int KeyLShift = 0x2A;
constexpr int KeyRShift = 0x36;
constexpr int KeyNumpad2 = 0x50;
constexpr int KeyNumpad8 = 0x48;

// ---- Time and random numbers -----------------------------------------------------
int GetMilliseconds();  // 31-bit counter, wraps
struct KitDateTime {
    int Year, Month, Day, Hour, Minute, Second;
};
int GetLocalDateTime(KitDateTime* out);
void SleepMilliseconds(int ms);
int GetRandom(int max);  // 0..max inclusive; 0 for max <= 0
int SeedRandom(int seed);
