// Input: virtual joysticks read as PadDirectState and joypad bits, stable
// joypad numbers, the keyboard by scan code and the scan-code table.
#include <cstring>
#include <set>

#include "tests/kit/kit_test_support.h"

namespace {

// Fixture whose helpers attach SDL virtual joysticks and push synthetic key events. Each helper
// ends with ProcessMessages, so the kit has taken in the change before the test reads anything
// back.
class KitInput : public KitRunning {
protected:
    // Attaches a virtual joystick of unknown type (axes rest at 0).
    SDL_Joystick* Attach(int axes, int buttons, int hats) {
        // A negative device index means SDL refused the device. EXPECT rather than ASSERT lets the
        // helper still return, and the open that follows then yields null.
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        EXPECT_NE(pad, nullptr);
        // Lets the kit handle the device-added event, so GetJoypadCount and GetJoypadState already
        // see the new pad.
        ProcessMessages();
        return pad;
    }
    void Detach(SDL_Joystick* pad) {
        // The instance id is taken before closing, because the handle is gone afterwards. Virtual
        // devices are detached by device index, which can shift as others come and go, so the
        // index is found again by that id.
        SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        ProcessMessages();
    }
    PadDirectState Read(int id) {
        ProcessMessages();
        PadDirectState s;
        // Filling with 0x77 makes any field that GetJoypadState leaves unwritten show up, instead
        // of passing by chance as zero.
        memset(&s, 0x77, sizeof s);
        EXPECT_EQ(GetJoypadState(id, &s), 0);
        return s;
    }
    // Both the event type and the key state are set, and ProcessMessages delivers the pushed event
    // to the kit before returning.
    void Key(SDL_Scancode sc, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
        ProcessMessages();
    }
    uint8_t KeyAt(int code) {
        uint8_t keys[256];
        // GetKeyState fills all 256 entries, indexed by the kit's key codes, with 1 for held and 0
        // for up.
        EXPECT_EQ(GetKeyState(keys), 0);
        return keys[code];
    }
};

// The expected values show linear scaling over the full range: 16384 → 500 and 11600 → 354. The
// dead zone zeros small values without rescaling the rest, so 11000, which would scale to 335,
// reads 0.
TEST_F(KitInput, AxesScaleWithTheDeadZone) {
    SDL_Joystick* pad = Attach(6, 32, 4);
    ASSERT_EQ(GetJoypadCount(), 1);
    struct Case {
        Sint16 raw;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0},     {32767, 1000}, {-32768, -1000}, {16384, 500},   {-16384, -500},
        {11000, 0}, {-11000, 0},   {11600, 354},    {-11600, -354},
    };
    for (const Case& c : cases) {
        // Every axis gets the same raw value, so each of the six fields is checked against one
        // expectation.
        for (int axis = 0; axis < 6; axis++) SDL_JoystickSetVirtualAxis(pad, axis, c.raw);
        PadDirectState s = Read(1);
        // Axis indices 0 to 5 are read as X, Y, Z, Rx, Ry, Rz in that order.
        const int32_t axes[6] = {s.X, s.Y, s.Z, s.Rx, s.Ry, s.Rz};
        for (int axis = 0; axis < 6; axis++) EXPECT_EQ(axes[axis], c.expected) << c.raw << " axis " << axis;
    }
    Detach(pad);
}

TEST_F(KitInput, HatsReadHundredthsOfADegreeClockwiseFromUp) {
    SDL_Joystick* pad = Attach(6, 32, 4);
    struct Case {
        Uint8 hat;
        uint32_t angle;
    };
    const Case cases[] = {
        {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},      {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
    };
    for (const Case& c : cases) {
        // Only hat 2 moves while hat 0 stays centred. This checks that each hat lands in its own
        // POV slot and that centred reads 0xFFFFFFFF.
        SDL_JoystickSetVirtualHat(pad, 2, c.hat);
        PadDirectState s = Read(1);
        EXPECT_EQ(s.POV[2], c.angle) << (int)c.hat;
        EXPECT_EQ(s.POV[0], 0xFFFFFFFFu);
    }
    Detach(pad);
}

// A pad with 2 axes, 4 buttons and no hats must read all zero, apart from the centred POVs and the
// one pressed button. The whole-struct memcmp, together with Read's 0x77 fill, proves that every
// byte is written.
TEST_F(KitInput, ButtonsAndMissingControlsGiveFixedBytes) {
    SDL_Joystick* small = Attach(2, 4, 0);
    SDL_JoystickSetVirtualButton(small, 3, 1);
    PadDirectState expected;
    memset(&expected, 0, sizeof expected);
    for (uint32_t& pov : expected.POV) pov = 0xFFFFFFFFu;
    expected.Buttons[3] = 0x80;
    PadDirectState s = Read(1);
    EXPECT_EQ(memcmp(&s, &expected, sizeof s), 0);
    Detach(small);

    SDL_Joystick* big = Attach(8, 32, 4);
    // Axes 6 and 7 come after the six main axes and read as Slider[0] and Slider[1]. Raw 1000
    // gives 30 there, which the main axes' dead zone would have zeroed.
    SDL_JoystickSetVirtualAxis(big, 6, 32767);
    SDL_JoystickSetVirtualAxis(big, 7, 1000);  // sliders have no dead zone
    SDL_JoystickSetVirtualButton(big, 31, 1);
    s = Read(1);
    EXPECT_EQ(s.Slider[0], 1000);
    EXPECT_EQ(s.Slider[1], 30);
    // Button 31 is the last of 32 and reads 0x80, while its neighbour stays 0.
    EXPECT_EQ(s.Buttons[31], 0x80);
    EXPECT_EQ(s.Buttons[30], 0);
    Detach(big);
}

// Each joypad is told apart by the one button it holds.
TEST_F(KitInput, JoypadsKeepTheirNumbersWhileOthersComeAndGo) {
    // plug(k) holds down button k, so reading an id shows which pad sits behind it.
    SDL_Joystick* pads[4] = {};
    auto plug = [&](int k) {
        pads[k] = Attach(6, 32, 4);
        SDL_JoystickSetVirtualButton(pads[k], k, 1);
    };
    // A number with no pad behind it reads like this: all zero with centred POVs.
    PadDirectState rest;
    memset(&rest, 0, sizeof rest);
    for (uint32_t& pov : rest.POV) pov = 0xFFFFFFFFu;
    // Joypad k (or -1: none) expected behind identifiers 1..4 after each step.
    struct Step {
        const char* what;
        int plug, unplug;
        int count;
        int at[4];
    };
    // GetJoypadCount follows the highest number in use rather than the number of pads. After "the
    // first goes", two pads remain but the count is 3. After "the last goes", it drops to 2.
    const Step steps[] = {
        {"three plugged in", -1, -1, 3, {0, 1, 2, -1}},       {"the second goes, held", -1, 1, 3, {0, -1, 2, -1}},
        {"a new one fills the gap", 3, -1, 3, {0, 3, 2, -1}}, {"the first goes", -1, 0, 3, {-1, 3, 2, -1}},
        {"the last goes", -1, 2, 2, {-1, 3, -1, -1}},         {"one more takes the lowest", 1, -1, 2, {1, 3, -1, -1}},
    };
    plug(0);
    plug(1);
    plug(2);
    for (const Step& step : steps) {
        if (step.plug >= 0) plug(step.plug);
        if (step.unplug >= 0) {
            Detach(pads[step.unplug]);
            pads[step.unplug] = nullptr;
        }
        // The detach and attach helpers already process messages; this extra pass makes sure
        // nothing is still pending before the count is read.
        ProcessMessages();
        EXPECT_EQ(GetJoypadCount(), step.count) << step.what;
        for (int id = 1; id <= step.count; id++) {
            PadDirectState s = Read(id);
            int k = step.at[id - 1];
            if (k < 0) {
                EXPECT_EQ(memcmp(&s, &rest, sizeof s), 0) << step.what << ": a free number reads at rest, id " << id;
            } else {
                // Only buttons 0 to 3 are checked, because they alone tell the four pads apart.
                for (int b = 0; b < 4; b++)
                    EXPECT_EQ(s.Buttons[b], b == k ? 0x80 : 0) << step.what << ": id " << id << " button " << b;
            }
        }
    }
    PadDirectState untouched;
    memset(&untouched, 0x11, sizeof untouched);
    // 0 and -1 are below the range, 3 is above the final count of 2, and 17 is far out. Each must
    // return -1 and leave the struct unwritten, which the 0x11 fill in X shows.
    const int bad[] = {0, 3, 17, -1};
    for (int id : bad) EXPECT_EQ(GetJoypadState(id, &untouched), -1) << id;
    EXPECT_EQ(untouched.X, 0x11111111);
    for (SDL_Joystick* pad : pads) {
        if (pad) Detach(pad);
    }
    EXPECT_EQ(GetJoypadCount(), 0);
}

// The bits come from X and Y beyond the dead zone, from hat 0, and from buttons. Down is 0x1, left
// 0x2, right 0x4, up 0x8, and button b is 0x10 << b. Button 28 would need bit 32, so it adds
// nothing.
TEST_F(KitInput, JoypadBitsFromTheFirstJoypad) {
    SDL_Joystick* pad = Attach(6, 32, 4);
    struct Case {
        int axis;
        Sint16 raw;
        Uint8 hat;
        int button;
        int bits;
    };
    const Case cases[] = {
        {0, -32768, SDL_HAT_CENTERED, -1, 0x2}, {0, 32767, SDL_HAT_CENTERED, -1, 0x4},
        {1, 32767, SDL_HAT_CENTERED, -1, 0x1},  {1, -32768, SDL_HAT_CENTERED, -1, 0x8},
        {0, 5000, SDL_HAT_CENTERED, -1, 0},    // inside the dead zone
        {3, -32768, SDL_HAT_CENTERED, -1, 0},  // only X and Y count
        {0, 0, SDL_HAT_RIGHTUP, -1, 0x8 | 0x4}, {0, 0, SDL_HAT_LEFTDOWN, -1, 0x1 | 0x2},
        {0, 0, SDL_HAT_CENTERED, 0, 0x10},      {0, 0, SDL_HAT_CENTERED, 27, 0x10 << 27},
        {0, 0, SDL_HAT_CENTERED, 28, 0},
    };
    for (const Case& c : cases) {
        // All axes and buttons are reset each case, so only the case's one input is active. Hat 0
        // is set every time.
        for (int axis = 0; axis < 6; axis++) SDL_JoystickSetVirtualAxis(pad, axis, 0);
        for (int b = 0; b < 32; b++) SDL_JoystickSetVirtualButton(pad, b, 0);
        SDL_JoystickSetVirtualAxis(pad, c.axis, c.raw);
        SDL_JoystickSetVirtualHat(pad, 0, c.hat);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(pad, c.button, 1);
        ProcessMessages();
        EXPECT_EQ(GetJoypadBits(KitInputPad1), c.bits)
            << c.axis << " " << c.raw << " hat " << (int)c.hat << " button " << c.button;
        // With no keys held, the keyboard-including variant must give exactly the pad's bits.
        EXPECT_EQ(GetJoypadBits(KitInputKeyPad1), c.bits);
    }
    Detach(pad);
}

// Down and numpad 2 give 0x1, up and numpad 8 give 0x8, and Z gives 0x10. Left, F12 and Escape
// show in the key state but add no bits here. KitInputPad1 stays 0, because only KitInputKeyPad1
// includes the keyboard.
TEST_F(KitInput, KeysReadByScanCodeAndAddToTheBitsWithTheKeyboard) {
    struct Case {
        SDL_Scancode key;
        int code;
        int bits;
    };
    const Case cases[] = {
        {SDL_SCANCODE_DOWN, KeyDown, 0x1},    {SDL_SCANCODE_KP_2, KeyNumpad2, 0x1}, {SDL_SCANCODE_UP, KeyUp, 0x8},
        {SDL_SCANCODE_KP_8, KeyNumpad8, 0x8}, {SDL_SCANCODE_Z, KeyZ, 0x10},         {SDL_SCANCODE_LEFT, KeyLeft, 0},
        {SDL_SCANCODE_F12, KeyF12, 0},        {SDL_SCANCODE_ESCAPE, KeyEscape, 0},
    };
    for (const Case& c : cases) {
        Key(c.key, true);
        EXPECT_EQ(KeyAt(c.code), 1) << c.code;
        EXPECT_EQ(GetJoypadBits(KitInputKeyPad1), c.bits) << c.code;
        EXPECT_EQ(GetJoypadBits(KitInputPad1), 0) << c.code;
        // Releasing each key keeps the next case free of held keys.
        Key(c.key, false);
        EXPECT_EQ(KeyAt(c.code), 0) << c.code;
    }
}

TEST_F(KitInput, AllKeysReadUpWhenTheWindowLosesFocus) {
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_RSHIFT, true);
    EXPECT_EQ(KeyAt(KeyX), 1);
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The event names the kit's own window.
    e.window.windowID = SDL_GetWindowID(g_kit.window);
    SDL_PushEvent(&e);
    ProcessMessages();
    uint8_t keys[256];
    // All 256 entries must read 0, including X and right shift, which were never released.
    GetKeyState(keys);
    for (int i = 0; i < 256; i++) EXPECT_EQ(keys[i], 0) << i;
}

// Every scan code of the tools' key-name table.
const int s_namedCodes[] = {
    0x0E, 0x0F, 0x1C, 0x2A, 0x36, 0x1D, 0x9D, 0x01, 0x39, 0xC9, 0xD1, 0xCF, 0xC7, 0xCB, 0xC8, 0xCD, 0xD0, 0xD2, 0xD3,
    0x0C, 0x7D, 0x90, 0x34, 0x35, 0x38, 0xB8, 0x46, 0x27, 0x92, 0x1A, 0x1B, 0x91, 0x2B, 0x33, 0x94, 0x79, 0x7B, 0x70,
    0xDD, 0x3A, 0xB7, 0xC5, 0xDB, 0xDC, 0x45, 0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x37, 0x4E,
    0x4A, 0x53, 0xB5, 0x9C, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x1E, 0x30, 0x2E,
    0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F,
    0x11, 0x2D, 0x15, 0x2C, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
};

// What a Japanese layout types on the symbol keys.
struct LayoutKey {
    SDL_Scancode sc;
    SDL_Keycode key;
};
// The Grave key yields no keycode on this layout, which the scan-code tests use to reach codes by
// position alone.
const LayoutKey s_japanese[] = {
    {SDL_SCANCODE_MINUS, '-'},        {SDL_SCANCODE_EQUALS, '^'},         {SDL_SCANCODE_LEFTBRACKET, '@'},
    {SDL_SCANCODE_RIGHTBRACKET, '['}, {SDL_SCANCODE_BACKSLASH, ']'},      {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, ':'},   {SDL_SCANCODE_GRAVE, SDLK_UNKNOWN}, {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'},       {SDL_SCANCODE_SLASH, '/'},
};

// Uses the Japanese table where it has the key, otherwise SDL's current keymap.
SDL_Keycode JapaneseKey(SDL_Scancode sc) {
    for (const LayoutKey& k : s_japanese)
        if (k.sc == sc) return k.key;
    return SDL_GetKeyFromScancode(sc);
}

// Every SDL scan code is run through both layouts, with 1 as the third argument selecting
// Japanese, and each resulting code is collected. Every named code must be reached.
TEST(KitScanCodes, EveryNamedKeyHasAnSdlKey) {
    std::set<int> reached;
    for (int s = 0; s < SDL_NUM_SCANCODES; s++) {
        SDL_Scancode sc = (SDL_Scancode)s;
        reached.insert(KitScanCodeFor(sc, SDL_GetKeyFromScancode(sc), 0));
        reached.insert(KitScanCodeFor(sc, JapaneseKey(sc), 1));
    }
    // The count is pinned, so an entry dropped from the table fails here.
    EXPECT_EQ(sizeof s_namedCodes / sizeof s_namedCodes[0], 109u);
    for (int code : s_namedCodes) EXPECT_TRUE(reached.count(code)) << std::hex << code;
}

// Letters map by position: Z typing 'y' still gives 0x2C. With the Japanese flag set, symbol keys
// map by the character they type: right bracket typing '[' gives 0x1A, as '[' does unflagged. Keys
// with no code give 0.
TEST(KitScanCodes, KeysMapToTheirDirectInputCodes) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode key;
        int japanese;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_Z, 'z', 0, 0x2C},
        {SDL_SCANCODE_Z, 'y', 0, 0x2C},  // by position
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x01},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x58},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x9C},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 0xB5},
        {SDL_SCANCODE_RALT, SDLK_RALT, 0, 0xB8},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0xC5},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 0xDB},
        {SDL_SCANCODE_EQUALS, '=', 0, 0x0D},
        {SDL_SCANCODE_EQUALS, '^', 1, 0x90},
        {SDL_SCANCODE_LEFTBRACKET, '[', 0, 0x1A},
        {SDL_SCANCODE_LEFTBRACKET, '@', 1, 0x91},
        {SDL_SCANCODE_RIGHTBRACKET, '[', 1, 0x1A},
        {SDL_SCANCODE_BACKSLASH, ']', 1, 0x1B},
        {SDL_SCANCODE_APOSTROPHE, '\'', 0, 0x28},
        {SDL_SCANCODE_APOSTROPHE, ':', 1, 0x92},
        {SDL_SCANCODE_GRAVE, '`', 0, 0x29},
        {SDL_SCANCODE_GRAVE, '`', 1, 0x94},
        {SDL_SCANCODE_INTERNATIONAL3, SDLK_UNKNOWN, 1, 0x7D},
        {SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN, 1, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, SDLK_UNKNOWN, 1, 0x7B},
        {SDL_SCANCODE_INTERNATIONAL2, SDLK_UNKNOWN, 1, 0x70},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitScanCodeFor(c.sc, c.key, c.japanese), c.code) << c.sc << " jp " << c.japanese;
}

}  // namespace
