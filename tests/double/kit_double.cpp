// Recording stand-in for the kit: see kit_double.h.
#include "tests/double/kit_double.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kit/flipcap.h"

namespace kd {

// The one shared state that every function below reads and writes; Reset fills it, and tests
// change its fields between calls to script what the kit reports.
State g;

namespace {

// A handle is its base plus its index in the matching path vector, so the third image loaded is
// 1002 and ValidImage maps it back to imagePaths[2]; font handles are never checked against
// anything.
constexpr int FirstImage = 1000;
constexpr int FirstSound = 2000;
constexpr int FirstFont = 3000;

// A cheap 64-bit fold: each step is a bijection of the running value, so a
// single call that differs anywhere in a run changes the final hash.
void Fold(uint64_t v) {
    // XOR with v and then multiplying by an odd constant are each invertible modulo 2^64, and so
    // is h ^ (h >> 29), so no two running values collapse into one.
    uint64_t h = (g.callHash ^ v) * 0x100000001B3ull;
    g.callHash = h ^ (h >> 29);
}

// The length goes in first, so texts that differ only by trailing zero bytes still hash apart; for
// 11 bytes this folds 11, one 8-byte word, then a zero-padded 3-byte tail, and the tail is folded
// even when n is 0.
void FoldBytes(const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    Fold(n);
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        memcpy(&word, p, 8);
        Fold(word);
    }
    uint64_t tail = 0;
    memcpy(&tail, p, n);
    Fold(tail);
}

// Op and argument count share one word, e.g. op 5 with 3 ints folds 0x503; each int folds as its
// 32-bit pattern (-1 as 0xFFFFFFFF); a null text folds nothing, while "" still folds a length of 0
// and a zero tail.
void FoldCall(Op op, std::initializer_list<int> ints, const char* text) {
    Fold(((uint64_t)op << 8) | ints.size());
    for (int v : ints) Fold((uint32_t)v);
    if (text) FoldBytes(text, strlen(text));
}

// A query: folded into the call hash, never recorded.
void Trace(Op op, std::initializer_list<int> ints, const char* text = nullptr) {
    if (g.hashCalls) FoldCall(op, ints, text);
}

Call& Keep(Op op, std::initializer_list<int> ints, const char* text) {
    if (!g.recording) {
        static Call scratch;
        scratch.op = op;
        return scratch;
    }
    Call c{};
    c.op = op;
    int k = 0;
    for (int v : ints) {
        if (k < 8) c.i[k++] = v;
    }
    c.text = text;
    g.calls.push_back(c);
    return g.calls.back();
}

// Hashing comes before the recording check, so a run with recording off still changes callHash.
Call& Record(Op op, std::initializer_list<int> ints = {}, const char* text = "") {
    if (g.hashCalls) FoldCall(op, ints, text);
    return Keep(op, ints, text);
}

// Blend, brightness, clear and flip count as draws, so turning recordDraws off drops them from the
// record along with the shapes, images and texts.
bool IsDraw(Op op) {
    switch (op) {
    case Op::DrawPixel:
    case Op::DrawBox:
    case Op::DrawCircle:
    case Op::DrawImage:
    case Op::DrawStretchedImage:
    case Op::DrawRotatedImage:
    case Op::DrawFontString:
    case Op::DrawFontStringFitted:
    case Op::DrawString:
    case Op::DrawFormatString:
    case Op::SetBlendMode:
    case Op::SetDrawBrightness:
    case Op::ClearScreen:
    case Op::FlipScreen: return true;
    default: return false;
    }
}

// Draws are still hashed when recordDraws is false; other ops are kept whatever recordDraws says,
// and Keep still obeys recording.
void RecordDraw(Op op, std::initializer_list<int> ints, const char* text = "") {
    if (g.hashCalls) FoldCall(op, ints, text);
    if (g.recordDraws || !IsDraw(op)) Keep(op, ints, text);
}

// Paths must match exactly; no normalisation is done.
bool IsMissing(const char* path) {
    for (const std::string& m : g.missingFiles) {
        if (m == path) return true;
    }
    return false;
}

// The override loop does not stop at a match, so the last entry for a path wins; path and size go
// in at the same index, which ValidImage and GetImageSize rely on.
int NewImage(const std::string& path) {
    int w = g.defaultImageW, h = g.defaultImageH;
    for (const auto& s : g.imageSizes) {
        if (s.first == path) {
            w = s.second.first;
            h = s.second.second;
        }
    }
    g.imagePaths.push_back(path);
    g.imageSizesByHandle.push_back({w, h});
    return g.nextImage++;
}

bool ValidImage(int handle) { return handle >= FirstImage && handle - FirstImage < (int)g.imagePaths.size(); }

bool ValidSound(int handle) { return handle >= FirstSound && handle - FirstSound < (int)g.soundPaths.size(); }

// vsnprintf cuts the result to 1023 bytes plus the terminator.
std::string Format(const char* format, va_list args) {
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// PathOfImage and PathOfSound return this empty string for an unknown handle, so the reference
// they hand out stays valid.
const std::string kNone;

}  // namespace

// State{} zeroes every field first, so hashCalls, capFlips, sleepAdvancesClock, msPerClockRead and
// callHash all start false or 0; only the values set below differ from zero.
void Reset() {
    g = State{};
    g.closeAfterMessages = -1;
    g.askAnswer = KitAnswerYes;
    g.defaultImageW = 32;
    g.defaultImageH = 32;
    g.recordDraws = true;
    g.recording = true;
    g.dateTime = KitDateTime{2026, 1, 1, 0, 0, 0};
    g.generator = 12345;
    g.nextImage = FirstImage;
    g.nextSound = FirstSound;
    g.nextFont = FirstFont;
}

// Returns copies, so later calls cannot move or change them.
std::vector<Call> CallsOf(Op op) {
    std::vector<Call> out;
    for (const Call& c : g.calls) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

int CountOf(Op op) {
    int n = 0;
    for (const Call& c : g.calls) n += c.op == op;
    return n;
}

const std::string& PathOfImage(int handle) { return ValidImage(handle) ? g.imagePaths[handle - FirstImage] : kNone; }

const std::string& PathOfSound(int handle) { return ValidSound(handle) ? g.soundPaths[handle - FirstSound] : kNone; }

// Returns the first match; a path loaded twice has two handles, and this gives the earlier one.
int SoundHandleOf(const std::string& path) {
    for (size_t k = 0; k < g.soundPaths.size(); ++k) {
        if (g.soundPaths[k] == path) return FirstSound + (int)k;
    }
    return -1;
}

int ImageHandleOf(const std::string& path) {
    for (size_t k = 0; k < g.imagePaths.size(); ++k) {
        if (g.imagePaths[k] == path) return FirstImage + (int)k;
    }
    return -1;
}

// DrawFontStringFitted texts are collected as well.
std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const Call& c : g.calls) {
        if (c.op == Op::DrawFontString || c.op == Op::DrawFontStringFitted || c.op == Op::DrawString ||
            c.op == Op::DrawFormatString) {
            out.push_back(c.text);
        }
    }
    return out;
}

// Scan codes outside 0..255 are ignored.
void PressKey(int scanCode, bool down) {
    if (scanCode >= 0 && scanCode < 256) g.keys[scanCode] = down ? 1 : 0;
}

// A process starts in the reset state, as the real kit does.
namespace {
// Defined after g in this file, so g is already built when this constructor calls Reset during
// static initialisation.
struct StartState {
    StartState() { Reset(); }
} g_startState;
}  // namespace

}  // namespace kd

using kd::g;
using kd::Op;

// The test double links no icons of its own.
__attribute__((weak)) extern const KitIconResource g_kitIconResources[] = {{0, 0, nullptr}};
// Weak, so a table linked in elsewhere with strong definitions takes precedence; a count of 0
// keeps the one entry here from being read by code that respects the count.
__attribute__((weak)) extern const int g_kitIconResourceCount = 0;

int SetWindowCaption(const char* utf8Text) {
    // A null caption is recorded as an empty text.
    kd::Record(Op::SetWindowCaption, {}, utf8Text ? utf8Text : "");
    return 0;
}
int SetWindowIcon(int resourceId) {
    kd::Record(Op::SetWindowIcon, {resourceId});
    return 0;
}
int ChangeWindowMode(int windowed) {
    kd::Record(Op::ChangeWindowMode, {windowed});
    return 0;
}
int KitInit() {
    // The scripted result is recorded as the call's only integer.
    kd::Record(Op::KitInit, {g.initResult});
    return g.initResult;
}
int KitShutdown() {
    kd::Record(Op::KitShutdown);
    return 0;
}
int ProcessMessages() {
    // seen is the count before this call, so with closeAfterMessages 2 the first two calls return
    // 0 and the third (seen 2) returns 1.
    int seen = g.messageCalls++;
    kd::Record(Op::ProcessMessages);
    return (g.closeAfterMessages >= 0 && seen >= g.closeAfterMessages) ? 1 : 0;
}
int ClearScreen() {
    kd::RecordDraw(Op::ClearScreen, {g.clearScreenResult});
    return g.clearScreenResult;
}
int SetDrawTarget(int screen) {
    kd::Record(Op::SetDrawTarget, {screen});
    return 0;
}
int FlipScreen() {
    // The wait is worked out with the same KitFlipDelayMs the kit uses, fed the scripted clock;
    // masking with 0x7FFFFFFF wraps nowMs to a non-negative value, e.g. 0x7FFFFFF0 plus 0x20 gives
    // 0x10.
    int wait = g.capFlips ? KitFlipDelayMs(&g.nextFlipMs, g.nowMs) : 0;
    kd::RecordDraw(Op::FlipScreen, {});
    if (g.sleepAdvancesClock && wait > 0) g.nowMs = (int)(((unsigned)g.nowMs + (unsigned)wait) & 0x7FFFFFFFu);
    return 0;
}
int AskYesNo(const char* utf8Caption, const char* utf8Text) {
    // Caption and text are joined by a newline into one recorded text; a null part becomes empty.
    std::string text = std::string(utf8Caption ? utf8Caption : "") + "\n" + (utf8Text ? utf8Text : "");
    kd::Record(Op::AskYesNo, {g.askAnswer}, text.c_str());
    return g.askAnswer;
}
int ShowErrorMessage(const char* utf8Text) {
    kd::Record(Op::ShowErrorMessage, {}, utf8Text ? utf8Text : "");
    return 0;
}

// Named g_ so it does not hide kd::g; each part keeps only its low byte, so GetColour(255, 128, 0)
// is 0xFF8000 and 256 acts as 0.
KitColour GetColour(int r, int g_, int b) { return (KitColour)(((r & 255) << 16) | ((g_ & 255) << 8) | (b & 255)); }
int SetBlendMode(int mode, int param) {
    kd::RecordDraw(Op::SetBlendMode, {mode, param});
    return 0;
}
int SetDrawBrightness(int r, int g_, int b) {
    kd::RecordDraw(Op::SetDrawBrightness, {r, g_, b});
    return 0;
}
int DrawPixel(int x, int y, KitColour colour) {
    kd::RecordDraw(Op::DrawPixel, {x, y, (int)colour});
    return 0;
}
int DrawBox(int x1, int y1, int x2, int y2, KitColour colour, int filled) {
    kd::RecordDraw(Op::DrawBox, {x1, y1, x2, y2, (int)colour, filled});
    return 0;
}
int DrawCircle(int x, int y, int r, KitColour colour, int filled, int thickness) {
    kd::RecordDraw(Op::DrawCircle, {x, y, r, (int)colour, filled, thickness});
    return 0;
}
int DrawImage(int x, int y, int handle, int transparent) {
    // An unknown handle is only traced, never recorded, and returns -1.
    if (!kd::ValidImage(handle)) {
        kd::Trace(Op::DrawImage, {x, y, handle, transparent});
        return -1;
    }
    kd::RecordDraw(Op::DrawImage, {x, y, handle, transparent});
    return 0;
}
int DrawStretchedImage(int x1, int y1, int x2, int y2, int handle, int transparent) {
    if (!kd::ValidImage(handle)) {
        kd::Trace(Op::DrawStretchedImage, {x1, y1, x2, y2, handle, transparent});
        return -1;
    }
    kd::RecordDraw(Op::DrawStretchedImage, {x1, y1, x2, y2, handle, transparent});
    return 0;
}
int DrawRotatedImage(int x, int y, double scale, double angle, int handle, int transparent, int mirror) {
    // Hashing happens before the handle check, so failed calls still count; scale and angle fold
    // as their raw 8 bytes, and the record goes straight to Keep because the doubles do not fit in
    // the int list.
    if (g.hashCalls) {
        kd::FoldCall(Op::DrawRotatedImage, {x, y, handle, transparent, mirror}, nullptr);
        kd::FoldBytes(&scale, sizeof scale);
        kd::FoldBytes(&angle, sizeof angle);
    }
    if (!kd::ValidImage(handle)) return -1;
    if (g.recordDraws) {
        kd::Call& c = kd::Keep(Op::DrawRotatedImage, {x, y, handle, transparent, mirror}, "");
        c.d[0] = scale;
        c.d[1] = angle;
    }
    return 0;
}

int LoadImage(const char* path) {
    // A failed load records -1 in place of a handle.
    if (!path || kd::IsMissing(path)) {
        kd::Record(Op::LoadImage, {-1}, path ? path : "");
        return -1;
    }
    int handle = kd::NewImage(path);
    kd::Record(Op::LoadImage, {handle}, path);
    return handle;
}
int LoadImageTiles(const char* path, int count, int across, int down, int tileW, int tileH, int strideX, int strideY,
                   int* handles) {
    // Recorded before any handle is filled; each tile is named path#k and gets a size override of
    // tileW by tileH, so GetImageSize on a tile reports the tile size; on failure, count entries
    // become -1.
    bool ok = path && !kd::IsMissing(path) && count > 0 && handles;
    kd::Record(Op::LoadImageTiles, {count, across, down, tileW, tileH, strideX, strideY, ok ? 0 : -1},
               path ? path : "");
    if (!handles) return -1;
    for (int k = 0; k < count; ++k) {
        if (ok) {
            g.imageSizes.push_back({std::string(path) + "#" + std::to_string(k), {tileW, tileH}});
            handles[k] = kd::NewImage(std::string(path) + "#" + std::to_string(k));
        } else {
            handles[k] = -1;
        }
    }
    return ok ? 0 : -1;
}
int GetImageSize(int handle, int* w, int* h) {
    // Recorded even when the handle is unknown.
    kd::Record(Op::GetImageSize, {handle});
    if (!kd::ValidImage(handle)) return -1;
    const auto& size = g.imageSizesByHandle[handle - kd::FirstImage];
    if (w) *w = size.first;
    if (h) *h = size.second;
    return 0;
}

int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
                       int handle) {
    // Always succeeds with a fresh number; the caller's handle argument is only recorded next to
    // it.
    int font = g.nextFont++;
    kd::Record(Op::CreateFont, {size, thickness, fontType, charSet, edgeSize, italic, handle, font}, face ? face : "");
    return font;
}
int DrawFontString(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour) {
    kd::RecordDraw(Op::DrawFontString, {x, y, (int)colour, font, (int)edgeColour}, utf8Text ? utf8Text : "");
    return 0;
}
int DrawFontStringFitted(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour,
                         int maxWidth) {
    kd::RecordDraw(Op::DrawFontStringFitted, {x, y, (int)colour, font, (int)edgeColour, maxWidth},
                   utf8Text ? utf8Text : "");
    return 0;
}
// Widths count one unit of 8 pixels per byte of text: enough for tests of
// the layout arithmetic, and predictable.
int GetFontStringWidth(const char* utf8Text, int font) {
    // Counts bytes, so a three-byte UTF-8 character measures 24.
    const int width = utf8Text ? (int)strlen(utf8Text) * 8 : 0;
    kd::Trace(Op::GetFontStringWidth, {font, width}, utf8Text);
    return width;
}
int DrawString(int x, int y, const char* utf8Text, KitColour colour) {
    kd::RecordDraw(Op::DrawString, {x, y, (int)colour}, utf8Text ? utf8Text : "");
    return 0;
}
int DrawFormatString(int x, int y, KitColour colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The recorded text is the formatted result, cut at 1023 bytes.
    std::string text = kd::Format(format, args);
    va_end(args);
    kd::RecordDraw(Op::DrawFormatString, {x, y, (int)colour}, text.c_str());
    return 0;
}
namespace kd {
namespace {
// Counts only bytes that do not start with binary 10, so "aé" (three bytes, two characters) gives
// 16; counting stops once charCount characters are seen.
int StringWidth(const char* utf8Text, int charCount) {
    if (!utf8Text || charCount <= 0) return 0;
    int n = 0;
    for (const char* p = utf8Text; *p && n < charCount; ++p) {
        if (((unsigned char)*p & 0xC0) != 0x80) ++n;
    }
    return n * 8;
}
}  // namespace
}  // namespace kd
int GetStringWidth(const char* utf8Text, int charCount) {
    const int width = kd::StringWidth(utf8Text, charCount);
    kd::Trace(Op::GetStringWidth, {charCount, width}, utf8Text);
    return width;
}
int GetFormatStringWidth(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = kd::Format(format, args);
    va_end(args);
    // 1 << 30 is large enough that the whole text is measured.
    const int width = kd::StringWidth(text.c_str(), 1 << 30);
    kd::Trace(Op::GetFormatStringWidth, {width}, text.c_str());
    return width;
}

// The path, a volume of 255 and a playing flag of 0 go in at the same index, which ValidSound and
// the playback calls rely on.
int LoadSound(const char* path, int bufferCount, int unionHandle) {
    if (!path || kd::IsMissing(path)) {
        kd::Record(Op::LoadSound, {bufferCount, unionHandle, -1}, path ? path : "");
        return -1;
    }
    int handle = g.nextSound++;
    g.soundPaths.push_back(path);
    g.soundVolume.push_back(255);
    g.soundPlaying.push_back(0);
    kd::Record(Op::LoadSound, {bufferCount, unionHandle, handle}, path);
    return handle;
}
int PlaySound(int handle, int playType, int fromTop) {
    if (!kd::ValidSound(handle)) {
        kd::Trace(Op::PlaySound, {handle, playType, fromTop});
        return -1;
    }
    // The flag stays set until StopSound; nothing clears it over time.
    g.soundPlaying[handle - kd::FirstSound] = 1;
    kd::Record(Op::PlaySound, {handle, playType, fromTop}, g.soundPaths[handle - kd::FirstSound].c_str());
    return 0;
}
int StopSound(int handle) {
    if (!kd::ValidSound(handle)) {
        kd::Trace(Op::StopSound, {handle});
        return -1;
    }
    g.soundPlaying[handle - kd::FirstSound] = 0;
    kd::Record(Op::StopSound, {handle}, g.soundPaths[handle - kd::FirstSound].c_str());
    return 0;
}
int SetSoundVolume(int volume, int handle) {
    if (!kd::ValidSound(handle)) {
        kd::Trace(Op::SetSoundVolume, {volume, handle});
        return -1;
    }
    g.soundVolume[handle - kd::FirstSound] = volume;
    kd::Record(Op::SetSoundVolume, {volume, handle}, g.soundPaths[handle - kd::FirstSound].c_str());
    return 0;
}
int IsSoundPlaying(int handle) {
    // An unknown handle reports -1, not 0.
    const int playing = kd::ValidSound(handle) ? g.soundPlaying[handle - kd::FirstSound] : -1;
    kd::Trace(Op::IsSoundPlaying, {handle, playing});
    return playing;
}

int GetKeyState(uint8_t* keys256) {
    // The key array is folded after the trace, so a change in scripted keys changes the hash.
    kd::Trace(Op::GetKeyState, {keys256 ? 0 : -1});
    if (!keys256) return -1;
    if (g.hashCalls) kd::FoldBytes(g.keys, sizeof g.keys);
    memcpy(keys256, g.keys, 256);
    return 0;
}
int GetJoypadCount() {
    kd::Trace(Op::GetJoypadCount, {g.joypadCount});
    return g.joypadCount;
}
int GetJoypadState(int id, PadDirectState* state) {
    // Ids count from 1, and pads is read at id - 1.
    const bool ok = id >= 1 && id <= 16 && state;
    kd::Trace(Op::GetJoypadState, {id, ok ? 0 : -1});
    if (!ok) return -1;
    if (g.hashCalls) kd::FoldBytes(&g.pads[id - 1], sizeof g.pads[id - 1]);
    *state = g.pads[id - 1];
    return 0;
}
int GetJoypadBits(int inputCode) {
    int bits = 0;
    // Any other input code reports 0.
    if (inputCode == KitInputPad1) bits = g.joypadBits;
    if (inputCode == KitInputKeyPad1) bits = g.joypadBitsWithKeys;
    kd::Trace(Op::GetJoypadBits, {inputCode, bits});
    return bits;
}

int GetMilliseconds() {
    int now = g.nowMs;
    // Returns the value before advancing, so with msPerClockRead 16 the reads are 0, 16, 32.
    g.nowMs = (int)(((unsigned)g.nowMs + (unsigned)g.msPerClockRead) & 0x7FFFFFFFu);
    kd::Trace(Op::GetMilliseconds, {now});
    return now;
}
int GetLocalDateTime(KitDateTime* out) {
    // Traced even when out is null.
    kd::Trace(Op::GetLocalDateTime, {g.dateTime.Year, g.dateTime.Month, g.dateTime.Day, g.dateTime.Hour,
                                     g.dateTime.Minute, g.dateTime.Second});
    if (!out) return -1;
    *out = g.dateTime;
    return 0;
}
void SleepMilliseconds(int ms) {
    // Records the clock before any advance, so the record shows when the sleep began.
    kd::Record(Op::SleepMilliseconds, {ms, g.nowMs});
    if (g.sleepAdvancesClock && ms > 0) {
        g.nowMs = (int)(((unsigned)g.nowMs + (unsigned)ms) & 0x7FFFFFFFu);
    }
}
int GetRandom(int max) {
    int value;
    // A scripted value is clamped, so 9 with max 5 gives 5; script entries are used up even when
    // max is 0 or less, and such a max forces 0 below.
    if (g.randomNext < g.randomScript.size()) {
        value = g.randomScript[g.randomNext++];
        if (value > max) value = max;
        if (value < 0) value = 0;
    } else {
        // Unsigned arithmetic wraps; the low 8 bits are dropped before taking the remainder by max
        // + 1.
        g.generator = g.generator * 1103515245u + 12345u;
        value = max > 0 ? (int)((g.generator >> 8) % ((unsigned)max + 1)) : 0;
    }
    if (max <= 0) value = 0;
    kd::Record(Op::GetRandom, {max, value});
    return value;
}
int SeedRandom(int seed) {
    kd::Record(Op::SeedRandom, {seed});
    // Only the generator changes; any remaining scripted values are still used first.
    g.generator = (unsigned)seed;
    return 0;
}
