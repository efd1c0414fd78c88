// Input: the keyboard by DirectInput scan code, and raw SDL joysticks as
// DirectInput joypad states. Joypads may come and go while a program runs; a
// joypad keeps its identifier 1..16 until it goes, and one plugged in takes
// the lowest free identifier.
#include <SDL_syswm.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <cstring>

#include "kit/kit_internal.h"

// Scaled axes span -AxisRange..AxisRange; ScaleAxis maps SDL's signed 16-bit readings onto this
// range.
constexpr int AxisRange = 1000;
// Only the six main axes use it; sliders are scaled with a dead zone of 0, so they report every
// value.
constexpr int DeadZone = 350;   // 35 % of the way to either end reads 0
// KitPadButton0 sits at bit 4, so button 27 lands on bit 31, the top bit of a 32-bit int; buttons
// 28..31 have no bit in GetJoypadBits.
constexpr int BitButtons = 28;  // buttons 0..27 have joypad bits

// Indexed by DirectInput scan code, 1 while down. Key events, SeedKeys and KitInputPoll write it,
// and GetKeyState copies it out.
static uint8_t s_keys[KitKeyCount];
// Maps an SDL scancode to a DirectInput code, with 0 for none. It is rebuilt at start and on every
// keymap change, because the symbol keys depend on the layout.
static uint8_t s_scanMap[SDL_NUM_SCANCODES];
// A slot keeps its joypad until RemovePad clears it, so the other joypads' identifiers never
// shift.
static SDL_Joystick* s_pads[MaxPads];  // by identifier - 1; null while free

// ---- Keyboard ---------------------------------------------------------------------------
struct ScanPair {
    // One key in three numberings: the SDL scancode seen in events, the DirectInput code stored in
    // s_keys, and the evdev code used to read the X server's keymap.
    SDL_Scancode sdl;
    uint8_t dik;
    uint16_t evdev;  // the Linux input code of the key (0: none)
};
// Keys whose code does not depend on the layout.
static const ScanPair s_fixedKeys[] = {
    {SDL_SCANCODE_A, 0x1E, KEY_A},
    {SDL_SCANCODE_B, 0x30, KEY_B},
    {SDL_SCANCODE_C, 0x2E, KEY_C},
    {SDL_SCANCODE_D, 0x20, KEY_D},
    {SDL_SCANCODE_E, 0x12, KEY_E},
    {SDL_SCANCODE_F, 0x21, KEY_F},
    {SDL_SCANCODE_G, 0x22, KEY_G},
    {SDL_SCANCODE_H, 0x23, KEY_H},
    {SDL_SCANCODE_I, 0x17, KEY_I},
    {SDL_SCANCODE_J, 0x24, KEY_J},
    {SDL_SCANCODE_K, 0x25, KEY_K},
    {SDL_SCANCODE_L, 0x26, KEY_L},
    {SDL_SCANCODE_M, 0x32, KEY_M},
    {SDL_SCANCODE_N, 0x31, KEY_N},
    {SDL_SCANCODE_O, 0x18, KEY_O},
    {SDL_SCANCODE_P, 0x19, KEY_P},
    {SDL_SCANCODE_Q, 0x10, KEY_Q},
    {SDL_SCANCODE_R, 0x13, KEY_R},
    {SDL_SCANCODE_S, 0x1F, KEY_S},
    {SDL_SCANCODE_T, 0x14, KEY_T},
    {SDL_SCANCODE_U, 0x16, KEY_U},
    {SDL_SCANCODE_V, 0x2F, KEY_V},
    {SDL_SCANCODE_W, 0x11, KEY_W},
    {SDL_SCANCODE_X, 0x2D, KEY_X},
    {SDL_SCANCODE_Y, 0x15, KEY_Y},
    {SDL_SCANCODE_Z, 0x2C, KEY_Z},
    {SDL_SCANCODE_1, 0x02, KEY_1},
    {SDL_SCANCODE_2, 0x03, KEY_2},
    {SDL_SCANCODE_3, 0x04, KEY_3},
    {SDL_SCANCODE_4, 0x05, KEY_4},
    {SDL_SCANCODE_5, 0x06, KEY_5},
    {SDL_SCANCODE_6, 0x07, KEY_6},
    {SDL_SCANCODE_7, 0x08, KEY_7},
    {SDL_SCANCODE_8, 0x09, KEY_8},
    {SDL_SCANCODE_9, 0x0A, KEY_9},
    {SDL_SCANCODE_0, 0x0B, KEY_0},
    {SDL_SCANCODE_RETURN, 0x1C, KEY_ENTER},
    {SDL_SCANCODE_ESCAPE, 0x01, KEY_ESC},
    {SDL_SCANCODE_BACKSPACE, 0x0E, KEY_BACKSPACE},
    {SDL_SCANCODE_TAB, 0x0F, KEY_TAB},
    {SDL_SCANCODE_SPACE, 0x39, KEY_SPACE},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, KEY_CAPSLOCK},
    {SDL_SCANCODE_F1, 0x3B, KEY_F1},
    {SDL_SCANCODE_F2, 0x3C, KEY_F2},
    {SDL_SCANCODE_F3, 0x3D, KEY_F3},
    {SDL_SCANCODE_F4, 0x3E, KEY_F4},
    {SDL_SCANCODE_F5, 0x3F, KEY_F5},
    {SDL_SCANCODE_F6, 0x40, KEY_F6},
    {SDL_SCANCODE_F7, 0x41, KEY_F7},
    {SDL_SCANCODE_F8, 0x42, KEY_F8},
    {SDL_SCANCODE_F9, 0x43, KEY_F9},
    {SDL_SCANCODE_F10, 0x44, KEY_F10},
    {SDL_SCANCODE_F11, 0x57, KEY_F11},
    {SDL_SCANCODE_F12, 0x58, KEY_F12},
    {SDL_SCANCODE_F13, 0x64, KEY_F13},
    {SDL_SCANCODE_F14, 0x65, KEY_F14},
    {SDL_SCANCODE_F15, 0x66, KEY_F15},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, KEY_SYSRQ},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, KEY_SCROLLLOCK},
    {SDL_SCANCODE_PAUSE, 0xC5, KEY_PAUSE},
    {SDL_SCANCODE_INSERT, 0xD2, KEY_INSERT},
    {SDL_SCANCODE_HOME, 0xC7, KEY_HOME},
    {SDL_SCANCODE_PAGEUP, 0xC9, KEY_PAGEUP},
    {SDL_SCANCODE_DELETE, 0xD3, KEY_DELETE},
    {SDL_SCANCODE_END, 0xCF, KEY_END},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, KEY_PAGEDOWN},
    {SDL_SCANCODE_RIGHT, 0xCD, KEY_RIGHT},
    {SDL_SCANCODE_LEFT, 0xCB, KEY_LEFT},
    {SDL_SCANCODE_DOWN, 0xD0, KEY_DOWN},
    {SDL_SCANCODE_UP, 0xC8, KEY_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, KEY_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, KEY_KPSLASH},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, KEY_KPASTERISK},
    {SDL_SCANCODE_KP_MINUS, 0x4A, KEY_KPMINUS},
    {SDL_SCANCODE_KP_PLUS, 0x4E, KEY_KPPLUS},
    {SDL_SCANCODE_KP_ENTER, 0x9C, KEY_KPENTER},
    {SDL_SCANCODE_KP_1, 0x4F, KEY_KP1},
    {SDL_SCANCODE_KP_2, 0x50, KEY_KP2},
    {SDL_SCANCODE_KP_3, 0x51, KEY_KP3},
    {SDL_SCANCODE_KP_4, 0x4B, KEY_KP4},
    {SDL_SCANCODE_KP_5, 0x4C, KEY_KP5},
    {SDL_SCANCODE_KP_6, 0x4D, KEY_KP6},
    {SDL_SCANCODE_KP_7, 0x47, KEY_KP7},
    {SDL_SCANCODE_KP_8, 0x48, KEY_KP8},
    {SDL_SCANCODE_KP_9, 0x49, KEY_KP9},
    {SDL_SCANCODE_KP_0, 0x52, KEY_KP0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, KEY_KPDOT},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, KEY_KPEQUAL},
    {SDL_SCANCODE_KP_COMMA, 0xB3, KEY_KPCOMMA},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, KEY_102ND},
    {SDL_SCANCODE_APPLICATION, 0xDD, KEY_COMPOSE},
    {SDL_SCANCODE_LCTRL, 0x1D, KEY_LEFTCTRL},
    {SDL_SCANCODE_LSHIFT, 0x2A, KEY_LEFTSHIFT},
    {SDL_SCANCODE_LALT, 0x38, KEY_LEFTALT},
    {SDL_SCANCODE_LGUI, 0xDB, KEY_LEFTMETA},
    {SDL_SCANCODE_RCTRL, 0x9D, KEY_RIGHTCTRL},
    {SDL_SCANCODE_RSHIFT, 0x36, KEY_RIGHTSHIFT},
    {SDL_SCANCODE_RALT, 0xB8, KEY_RIGHTALT},
    {SDL_SCANCODE_RGUI, 0xDC, KEY_RIGHTMETA},
    {SDL_SCANCODE_MUTE, 0xA0, KEY_MUTE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, KEY_VOLUMEUP},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, KEY_VOLUMEDOWN},
    // The keys of a Japanese keyboard.
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, KEY_RO},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, KEY_KATAKANAHIRAGANA},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, KEY_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, KEY_HENKAN},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, KEY_MUHENKAN},
    {SDL_SCANCODE_LANG3, 0x70, KEY_KATAKANA},
    {SDL_SCANCODE_LANG4, 0x70, KEY_HIRAGANA},
    {SDL_SCANCODE_LANG5, 0x94, KEY_ZENKAKUHANKAKU},
};
// Symbol keys by position on a US keyboard.
static const ScanPair s_symbolKeys[] = {
    {SDL_SCANCODE_MINUS, 0x0C, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, 0x0D, KEY_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, KEY_LEFTBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, KEY_RIGHTBRACE},
    {SDL_SCANCODE_BACKSLASH, 0x2B, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, 0x2B, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, 0x28, KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, 0x29, KEY_GRAVE},
    {SDL_SCANCODE_COMMA, 0x33, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, 0x34, KEY_DOT},
    {SDL_SCANCODE_SLASH, 0x35, KEY_SLASH},
};
// On a Japanese layout the symbol keys are named by the character they type.
struct CharPair {
    // The character the layout types on the key, compared with SDL_GetKeyFromScancode's result,
    // not a key position.
    SDL_Keycode key;
    uint8_t dik;
};
// Consulted only for scancodes found in s_symbolKeys. A character missing from this list falls
// back to the US-position code.
static const CharPair s_japaneseSymbols[] = {
    {'-', 0x0C}, {'^', 0x90}, {'@', 0x91}, {'[', 0x1A}, {']', 0x1B},  {';', 0x27},
    {':', 0x92}, {',', 0x33}, {'.', 0x34}, {'/', 0x35}, {'\\', 0x2B},
};

// Fixed keys match by scancode whatever the layout. Symbol keys on a Japanese layout match by
// character: the key at SDL_SCANCODE_LEFTBRACKET types '@', so it gives 0x91 instead of 0x1A.
// Scancodes in neither table give 0, which callers treat as no key.
int KitScanCodeFor(SDL_Scancode scancode, SDL_Keycode keycode, int japanese) {
    for (const ScanPair& p : s_fixedKeys) {
        if (p.sdl == scancode) return p.dik;
    }
    for (const ScanPair& p : s_symbolKeys) {
        if (p.sdl != scancode) continue;
        if (!japanese) return p.dik;
        // This is tested before the character table, so this key gives 0x94 whatever character it
        // types.
        if (scancode == SDL_SCANCODE_GRAVE) return 0x94;  // Hankaku/Zenkaku (kanji)
        for (const CharPair& c : s_japaneseSymbols) {
            if (c.key == keycode) return c.dik;
        }
        return p.dik;
    }
    return 0;
}

// Runs KitScanCodeFor once for every SDL scancode, so handling an event costs a single table
// lookup.
static void BuildScanMap() {
    // A layout that puts "@" beside P is Japanese.
    int japanese = SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == '@';
    for (int s = 0; s < SDL_NUM_SCANCODES; s++) {
        SDL_Scancode sc = (SDL_Scancode)s;
        // Every code in the tables fits in a byte.
        s_scanMap[s] = (uint8_t)KitScanCodeFor(sc, SDL_GetKeyFromScancode(sc), japanese);
    }
}

// A key already down when the window opens or gets the focus sends no event
// (the X server reports only modifiers then), and SDL sends no release for a
// key it never saw go down. Such keys are taken from the X server, and the
// server is asked again every frame until they are up.
static uint8_t s_systemOnly[KitKeyCount];  // down by the server's word alone

// Returns the first entry with a matching evdev code. An unknown code gives SDL_SCANCODE_UNKNOWN,
// which ScanCodeOfSdl turns into 0.
static SDL_Scancode ScancodeOfEvdev(int evdev) {
    for (const ScanPair& p : s_fixedKeys) {
        if (p.evdev == evdev) return p.sdl;
    }
    for (const ScanPair& p : s_symbolKeys) {
        if (p.evdev == evdev) return p.sdl;
    }
    return SDL_SCANCODE_UNKNOWN;
}

static int ScanCodeOfSdl(int scancode) {
    // SDL_SCANCODE_UNKNOWN and out-of-range values give 0, so 0 means no key throughout this file.
    return scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES ? s_scanMap[scancode] : 0;
}

// X servers that number keys by the Linux input code (all current ones) add 8.
constexpr int EvdevKeycodeOffset = 8;

// The keys the X server holds down, by scan code; 0 when it cannot tell.
static int XKeysDown(uint8_t* down256) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The query works only on X11; without a window, or under another video subsystem, the caller
    // gets 0.
    if (!g_kit.window || !SDL_GetWindowWMInfo(g_kit.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    Display* display = info.info.x11.display;
    // Checks that the server numbers keys as evdev + 8 by looking up Escape. If it does not,
    // keycodes cannot be translated through the evdev tables, so the function gives up.
    if (XKeysymToKeycode(display, XK_Escape) != KEY_ESC + EvdevKeycodeOffset) return 0;
    char keymap[32];
    // The 32 bytes hold 256 bits, one per X keycode: bit keycode % 8 of byte keycode / 8 is set
    // while that key is down.
    XQueryKeymap(display, keymap);
    memset(down256, 0, KitKeyCount);
    // Keycodes below the offset would map to negative evdev codes, so the loop starts at the
    // offset.
    for (int keycode = EvdevKeycodeOffset; keycode < 256; keycode++) {
        if (!(keymap[keycode / 8] & (1 << (keycode % 8)))) continue;
        int code = ScanCodeOfSdl(ScancodeOfEvdev(keycode - EvdevKeycodeOffset));
        if (code) down256[code] = 1;
    }
    return 1;
}

// Adds SDL's own keyboard state first, then any keys the X server holds that SDL does not,
// flagging those so KitInputPoll watches for their release. Nothing is cleared here; callers run
// ForgetKeys beforehand where that is needed.
static void SeedKeys() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int s = 0; s < count; s++) {
        int code = ScanCodeOfSdl(s);
        if (state[s] && code) s_keys[code] = 1;
    }
    uint8_t down[KitKeyCount];
    if (!XKeysDown(down)) return;
    for (int code = 0; code < KitKeyCount; code++) {
        // Keys SDL already reports are left to its events and are not flagged.
        if (!down[code] || s_keys[code]) continue;
        s_keys[code] = 1;
        s_systemOnly[code] = 1;
    }
}

// Both arrays are cleared together, so no server-only flag outlives its key.
static void ForgetKeys() {
    memset(s_keys, 0, sizeof s_keys);
    memset(s_systemOnly, 0, sizeof s_systemOnly);
}

// Returns at once unless some key is server-only, so the X server is queried only while such a key
// exists.
void KitInputPoll() {
    if (!memchr(s_systemOnly, 1, sizeof s_systemOnly)) return;
    uint8_t down[KitKeyCount];
    // When the server cannot answer, every server-only key reads as released rather than staying
    // down.
    if (!XKeysDown(down)) memset(down, 0, sizeof down);
    for (int code = 0; code < KitKeyCount; code++) {
        // A key still held stays down; a released one clears both its entries.
        if (!s_systemOnly[code] || down[code]) continue;
        s_keys[code] = 0;
        s_systemOnly[code] = 0;
    }
}

int GetKeyState(uint8_t* keys256) {
    // Outside the running kit, or with a null buffer, nothing is written.
    if (!g_kit.running || !keys256) return -1;
    memcpy(keys256, s_keys, KitKeyCount);
    return 0;
}

// ---- Joypads ---------------------------------------------------------------------------
static int IsOpen(SDL_JoystickID id) {
    // Compares instance IDs, which SDL keeps for the life of a connection; device indexes shift
    // when a device is removed.
    for (SDL_Joystick* pad : s_pads) {
        if (pad && SDL_JoystickInstanceID(pad) == id) return 1;
    }
    return 0;
}

// Taking the lowest empty slot gives the lowest free identifier; the result is -1 when all MaxPads
// slots are in use.
static int FreeSlot() {
    for (int i = 0; i < MaxPads; i++) {
        if (!s_pads[i]) return i;
    }
    return -1;
}

// Opens every joystick not yet open, in device order, each in the lowest free
// slot, while there is one.
static void RefillPads() {
    // Every device is walked on each call and open ones are skipped, so the same routine serves
    // both additions and removals. It stops when no slot is free; a device left over is opened by
    // a later call once a slot empties.
    int devices = SDL_NumJoysticks();
    for (int d = 0; d < devices; d++) {
        int slot = FreeSlot();
        if (slot < 0) return;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(d);
        if (id < 0 || IsOpen(id)) continue;
        s_pads[slot] = SDL_JoystickOpen(d);
    }
}

// The others keep their numbers: an assignment names a joypad by number.
static void RemovePad(SDL_JoystickID id) {
    // The loop takes a reference to the slot, so setting it to null frees that entry of s_pads.
    // Only the first match is closed.
    for (SDL_Joystick*& pad : s_pads) {
        if (!pad || SDL_JoystickInstanceID(pad) != id) continue;
        SDL_JoystickClose(pad);
        pad = nullptr;
        return;
    }
}

// The highest identifier in use, so that a joypad behind a free one is still
// polled.
int GetJoypadCount() {
    // With joypads at identifiers 1 and 3 this returns 3, and identifier 2 reads as at rest.
    if (!g_kit.running) return -1;
    for (int i = MaxPads; i > 0; i--) {
        if (s_pads[i - 1]) return i;
    }
    return 0;
}

static int32_t ScaleAxis(Sint16 raw, int deadZone) {
    // Raw 16384 gives 16384000 / 32767 = 500. Raw 11000 gives 335, which is inside the 350 dead
    // zone and so reads 0.
    int32_t v = (int32_t)raw * AxisRange / 32767;
    if (v < -AxisRange) v = -AxisRange;
    // With a dead zone of 0 the test v > 0 && v < 0 never holds, so sliders keep every value.
    if (v > -deadZone && v < deadZone) v = 0;
    return v;
}

// Converts the eight SDL hat positions to hundredths of a degree clockwise from up. Centred, or
// any other bit combination, gives PadHatCentred.
static uint32_t HatAngle(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return PadHatCentred;
    }
}

int GetJoypadState(int id, PadDirectState* state) {
    // Identifiers above the highest in use return -1, while free identifiers below it read as a
    // joypad at rest.
    if (!g_kit.running || !state || id < 1 || id > GetJoypadCount()) return -1;
    SDL_Joystick* pad = s_pads[id - 1];
    // Controls the joypad lacks read as at rest, so states compare equal; a
    // free identifier reads as a joypad at rest.
    PadDirectState s;
    memset(&s, 0, sizeof s);
    // Hats must start centred, because a POV of 0 would read as up.
    for (uint32_t& pov : s.POV) pov = PadHatCentred;
    if (!pad) {
        *state = s;
        return 0;
    }
    int axes = SDL_JoystickNumAxes(pad);
    // SDL axes 0..5 fill X..Rz, axes 6 and 7 fill the sliders, and any further axes are ignored.
    int32_t* axisFields[PadAxisCount] = {&s.X, &s.Y, &s.Z, &s.Rx, &s.Ry, &s.Rz};
    for (int a = 0; a < PadAxisCount && a < axes; a++)
        *axisFields[a] = ScaleAxis(SDL_JoystickGetAxis(pad, a), DeadZone);
    for (int k = 0; k < PadSliderCount && PadAxisCount + k < axes; k++)
        s.Slider[k] = ScaleAxis(SDL_JoystickGetAxis(pad, PadAxisCount + k), 0);
    int hats = SDL_JoystickNumHats(pad);
    for (int h = 0; h < PadHatCount; h++) s.POV[h] = h < hats ? HatAngle(SDL_JoystickGetHat(pad, h)) : PadHatCentred;
    int buttons = SDL_JoystickNumButtons(pad);
    for (int b = 0; b < PadButtonCount && b < buttons; b++)
        s.Buttons[b] = SDL_JoystickGetButton(pad, b) ? PadButtonDown : 0;
    *state = s;
    return 0;
}

// The inverse of HatAngle. PadHatCentred, or any angle not in the list, sets no bits.
static int HatBits(uint32_t angle) {
    switch (angle) {
    case 0: return KitPadUp;
    case 4500: return KitPadUp | KitPadRight;
    case 9000: return KitPadRight;
    case 13500: return KitPadRight | KitPadDown;
    case 18000: return KitPadDown;
    case 22500: return KitPadDown | KitPadLeft;
    case 27000: return KitPadLeft;
    case 31500: return KitPadLeft | KitPadUp;
    default: return 0;
    }
}

// Reads identifier 1 only; with no joypads at all the result is 0. Hat and stick are ORed, so hat
// right (9000) with stick X at -600 sets both KitPadRight and KitPadLeft.
static int PadBits() {
    PadDirectState s;
    if (GetJoypadState(1, &s) != 0) return 0;
    int bits = HatBits(s.POV[0]);
    // The dead zone has already zeroed small readings, so any nonzero value counts as a direction.
    if (s.Y > 0) bits |= KitPadDown;
    if (s.X < 0) bits |= KitPadLeft;
    if (s.X > 0) bits |= KitPadRight;
    if (s.Y < 0) bits |= KitPadUp;
    for (int b = 0; b < BitButtons; b++) {
        if (s.Buttons[b] == PadButtonDown) bits |= KitPadButton0 << b;
    }
    return bits;
}

int GetJoypadBits(int inputCode) {
    if (!g_kit.running) return 0;
    if (inputCode == KitInputPad1) return PadBits();
    if (inputCode != KitInputKeyPad1) return 0;
    int bits = PadBits();
    // These keyboard bits are ORed onto the first joypad's bits, so either source can press them.
    if (s_keys[KeyDown] || s_keys[KeyNumpad2]) bits |= KitPadDown;
    if (s_keys[KeyUp] || s_keys[KeyNumpad8]) bits |= KitPadUp;
    if (s_keys[KeyZ]) bits |= KitPadButton0;
    return bits;
}

// ---- Events and lifetime ----------------------------------------------------------------
void KitInputEvent(const SDL_Event* event) {
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = ScanCodeOfSdl(event->key.keysym.scancode);
        if (!code) break;
        // Clearing the server-only flag hands the key to SDL's events, so KitInputPoll no longer
        // releases it.
        s_keys[code] = event->type == SDL_KEYDOWN ? 1 : 0;
        s_systemOnly[code] = 0;  // SDL knows of it now
        break;
    }
    case SDL_KEYMAPCHANGED:
        // Codes already stored in s_keys belong to the old layout's mapping, so they are dropped
        // and read again through the new map.
        BuildScanMap();
        ForgetKeys();
        SeedKeys();
        break;
    case SDL_WINDOWEVENT:
        // Releases made while unfocused are never seen, so keys are cleared on losing focus and
        // reread on gaining it.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) ForgetKeys();
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SeedKeys();
        break;
    case SDL_JOYDEVICEADDED: RefillPads(); break;
    case SDL_JOYDEVICEREMOVED:
        // The slot is freed first, so a device waiting for a free slot can take it in the refill.
        RemovePad(event->jdevice.which);
        RefillPads();
        break;
    default: break;
    }
}

void KitInputStart() {
    ForgetKeys();
    // SeedKeys looks codes up through s_scanMap, so the map must be built before it runs.
    BuildScanMap();
    SeedKeys();
    // Lets SDL deliver joystick events, device arrivals and removals among them, which
    // KitInputEvent handles.
    SDL_JoystickEventState(SDL_ENABLE);
    // Opens the joypads already connected at start, since no device-added event covers them here.
    RefillPads();
}

void KitInputStop() {
    for (SDL_Joystick* pad : s_pads) {
        if (pad) SDL_JoystickClose(pad);
    }
    // With every slot cleared, identifiers are handed out from 1 again on the next start.
    memset(s_pads, 0, sizeof s_pads);
    ForgetKeys();
}
