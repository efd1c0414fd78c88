// The per-frame poll of the joypads and keyboard, and the held set.
#include "input/padinput.h"

// Each item takes one side of an axis on pad 0, e.g. ItemLeft is X below 0 and ItemRight X above
// 0; LoadKeyConfig copies a row when the file won't open or an entry fails its bounds.
const KeyAssignment g_builtInAssignment[InputItemCount] = {
    {0, TypeAxisX, -1, 0},   // ItemLeft
    {0, TypeAxisX, 1, 0},    // ItemRight
    {0, TypeAxisY, -1, 0},   // ItemUp
    {0, TypeAxisY, 1, 0},    // ItemDown
    {0, TypeAxisRx, -1, 0},  // ItemDecide
    {0, TypeAxisRx, 1, 0},   // ItemBladeLeft
    {0, TypeAxisRy, -1, 0},  // ItemBladeRight
    {0, TypeAxisRy, 1, 0},   // ItemBackToTitle
};

const int32_t g_padIds[MaxPads] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

PadInputState g_padInput;

// These bind once to members of g_padInput, so ResetPadInput's whole-record assignment resets what
// they name as well.
KeyAssignment (&g_keyAssignment)[InputItemCount] = g_padInput.keyAssignment;
PadDirectState (&g_padState)[MaxPads] = g_padInput.padState;
PadDirectState (&g_padBaseline)[MaxPads] = g_padInput.padBaseline;
uint8_t (&g_keyState)[KitKeyCount] = g_padInput.keyState;
uint8_t (&g_keyBaseline)[KitKeyCount] = g_padInput.keyBaseline;
int32_t& g_heldMask = g_padInput.heldMask;

void ResetPadInput() { g_padInput = PadInputState{}; }

// A negative count from the kit becomes 0 and one above MaxPads becomes MaxPads, so a poll never
// writes past the state arrays.
int PolledPadCount() {
    int n = GetJoypadCount();
    if (n < 0) return 0;
    if (n > MaxPads) return MaxPads;
    return n;
}

int32_t PadAxis(const PadDirectState& state, int k) {
    switch (k) {
    case TypeAxisX: return state.X;
    case TypeAxisY: return state.Y;
    case TypeAxisZ: return state.Z;
    case TypeAxisRx: return state.Rx;
    case TypeAxisRy: return state.Ry;
    // Any k outside 0..4 reads Rz, not only 5.
    default: return state.Rz;
    }
}

static void PollInto(PadDirectState* pads, uint8_t* keys, int padCount) {
    // Entries from padCount on are not written and keep their earlier state.
    for (int p = 0; p < padCount; ++p) GetJoypadState(g_padIds[p], &pads[p]);
    GetKeyState(keys);
}

static bool IsHeld(const KeyAssignment& e) {
    int type = e.DirectInputType;
    if (type == TypeKey) {
        return e.SubInfo0 >= 0 && e.SubInfo0 < KitKeyCount && g_keyState[e.SubInfo0] != 0;
    }
    // The key case is settled first, so here only pad types 0..7 go on.
    if (type < TypeAxisX || type > TypeButton) return false;
    if (e.PadNo < 0 || e.PadNo >= g_padInput.polledPads) return false;
    const PadDirectState& pad = g_padState[e.PadNo];
    if (type == TypePov) {
        if (e.SubInfo0 < 0 || e.SubInfo0 >= PadHatCount) return false;
        // No hat reports an angle outside 0..35999; -1 must not match the
        // centred hat's 0xFFFFFFFF.
        if (e.SubInfo1 < 0 || e.SubInfo1 >= PadHatAngleLimit) return false;
        return pad.POV[e.SubInfo0] == static_cast<uint32_t>(e.SubInfo1);
    }
    if (type == TypeButton) {
        if (e.SubInfo0 < 0 || e.SubInfo0 >= PadButtonCount) return false;
        return pad.Buttons[e.SubInfo0] == PadButtonDown;
    }
    int32_t v = PadAxis(pad, type);
    // A SubInfo0 other than -1 or 1 is never held, and an axis at exactly 0 holds neither side.
    return (e.SubInfo0 == -1 && v < 0) || (e.SubInfo0 == 1 && v > 0);
}

void UpdatePadInput() {
    // polledPads must be set before IsHeld reads it below.
    g_padInput.polledPads = PolledPadCount();
    PollInto(g_padState, g_keyState, g_padInput.polledPads);
    int32_t mask = 0;
    for (int i = 0; i < InputItemCount; ++i) {
        if (IsHeld(g_keyAssignment[i])) mask |= 1 << i;
    }
    g_heldMask = mask;
}

// Neither polledPads nor g_heldMask changes here.
void CaptureBaseline() { PollInto(g_padBaseline, g_keyBaseline, PolledPadCount()); }
