// Pad input: the eight logical inputs, their key assignment (KeyConfig.txt),
// and the per-frame poll of the joypads and the keyboard into the held set.
// Shared by korvel, padsetup and padcheck.
#pragma once

#include <cstdint>

#include "kit/kit.h"

// The logical inputs; item i is entry i of g_keyAssignment, line i + 1 of
// KeyConfig.txt and bit i of g_heldMask.
enum InputItem {
    ItemLeft = 0,
    ItemRight = 1,
    ItemUp = 2,
    ItemDown = 3,
    ItemDecide = 4,  // decide on menus; the special attack in play
    ItemBladeLeft = 5,
    ItemBladeRight = 6,
    ItemBackToTitle = 7,
};
constexpr int InputItemCount = 8;

// Values of KeyAssignment::DirectInputType: the kind of control.
enum ControlType {
    TypeAxisX = 0,  // SubInfo0 -1 negative side, +1 positive side
    TypeAxisY = 1,
    TypeAxisZ = 2,
    TypeAxisRx = 3,
    TypeAxisRy = 4,
    TypeAxisRz = 5,
    TypePov = 6,     // SubInfo0 hat 0..3, SubInfo1 angle in 1/100 degree
    TypeButton = 7,  // SubInfo0 button 0..31
    TypeKey = 8,     // SubInfo0 scan code 0..255; PadNo has no meaning
};
constexpr int ControlTypeCount = 9;

// One line of KeyConfig.txt.
struct KeyAssignment {
    int32_t PadNo;
    int32_t DirectInputType;
    int32_t SubInfo0;
    int32_t SubInfo1;
};

constexpr int32_t PadHatAngleLimit = 36000;  // angles run 0..35999

extern const KeyAssignment g_builtInAssignment[InputItemCount];
extern const int32_t g_padIds[MaxPads];  // kit joypad id of each PadNo

// Everything the pad input changes while a program runs, in one record with
// one reset. The names below are references into it; a new piece of input
// state belongs in it, so that ResetPadInput returns it to the program-start
// state with all the rest.
struct PadInputState {
    KeyAssignment keyAssignment[InputItemCount]{};
    PadDirectState padState[MaxPads]{};
    PadDirectState padBaseline[MaxPads]{};  // padsetup's, from CaptureBaseline
    uint8_t keyState[KitKeyCount]{};
    uint8_t keyBaseline[KitKeyCount]{};
    int32_t heldMask{};
    // Joypads the last UpdatePadInput polled; an entry naming any other
    // joypad reads a stale state (or one never written), so it is never held.
    int32_t polledPads{};
};
extern PadInputState g_padInput;

extern KeyAssignment (&g_keyAssignment)[InputItemCount];
extern PadDirectState (&g_padState)[MaxPads];
extern PadDirectState (&g_padBaseline)[MaxPads];
extern uint8_t (&g_keyState)[KitKeyCount];
extern uint8_t (&g_keyBaseline)[KitKeyCount];
extern int32_t& g_heldMask;  // bit i set while item i is held

// The pad input back to the program-start state. The game's reset, the
// tools' start and every test fixture begin with it.
void ResetPadInput();

// Polls the joypads and the keyboard and recomputes g_heldMask.
void UpdatePadInput();
// Polls the joypads and the keyboard into the baselines.
void CaptureBaseline();
// g_keyAssignment from KeyConfig.txt, or the built-in one if it won't open.
void LoadKeyConfig();
// g_keyAssignment to KeyConfig.txt; silently does nothing if it can't.
void SaveKeyConfig();

// Number of joypads a poll covers: the kit's count limited to 0..MaxPads.
int PolledPadCount();
// Value of axis k (0 X .. 5 Rz) of a joypad state.
int32_t PadAxis(const PadDirectState& state, int k);
