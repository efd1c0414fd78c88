// KeyConfig.txt from arbitrary bytes. Every entry the reader leaves must stay
// inside the bounds its users index with; polling and naming each entry must
// stay inside their tables and the text buffer; and what is saved must read
// back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "input/assignment.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckBounds(const KeyAssignment& e) {
    const int type = e.DirectInputType;
    if (type < 0 || type >= ControlTypeCount) FuzzFail("entry of unknown type kept");
    if (type == TypeKey) {
        if (e.SubInfo0 < 0 || e.SubInfo0 >= KitKeyCount) FuzzFail("scan code out of range");
        return;
    }
    if (e.PadNo < 0 || e.PadNo >= MaxPads) FuzzFail("joypad number out of range");
    if (type == TypePov && (e.SubInfo0 < 0 || e.SubInfo0 >= PadHatCount)) FuzzFail("hat out of range");
    if (type == TypeButton && (e.SubInfo0 < 0 || e.SubInfo0 >= PadButtonCount)) {
        FuzzFail("button out of range");
    }
}

// Every control of every joypad in one position, so each entry is tested
// against a state that could hold it.
void SetPads(int count, int32_t axis, uint32_t hat) {
    kd::g.joypadCount = count;
    for (PadDirectState& pad : kd::g.pads) {
        pad.X = pad.Y = pad.Z = pad.Rx = pad.Ry = pad.Rz = axis;
        for (uint32_t& pov : pad.POV) pov = hat;
        std::memset(pad.Buttons, PadButtonDown, sizeof pad.Buttons);
    }
    std::memset(kd::g.keys, 1, sizeof kd::g.keys);
}

void PollAndName() {
    // Joypad counts around the table's size, including ones the kit should
    // never report.
    static const int counts[] = {0, 1, MaxPads, MaxPads + 1, -1};
    for (int count : counts) {
        SetPads(count, -1000, 0);
        UpdatePadInput();
        SetPads(count, 1000, 9000);
        UpdatePadInput();
    }
    // An exact-sized heap buffer, so a write past its end is caught.
    char* text = static_cast<char*>(std::malloc(AssignmentTextSize));
    for (int i = 0; i < InputItemCount; ++i) {
        std::memset(text, 0, AssignmentTextSize);
        FormatAssignment(i, text);
        if (std::memchr(text, '\0', AssignmentTextSize) == nullptr) FuzzFail("text not terminated");
    }
    std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzMakeTempDir("keyconfig");
    return 0;
}

static void RunInput(const uint8_t* data, size_t size) {
    kd::Reset();
    kd::g.recording = false;
    FuzzWriteFile("KeyConfig.txt", data, size);
    ResetPadInput();  // as at start-up
    LoadKeyConfig();
    for (const KeyAssignment& e : g_keyAssignment) CheckBounds(e);
    PollAndName();

    KeyAssignment loaded[InputItemCount];
    std::memcpy(loaded, g_keyAssignment, sizeof loaded);
    SaveKeyConfig();
    std::memset(g_keyAssignment, 0, sizeof g_keyAssignment);
    LoadKeyConfig();
    if (std::memcmp(loaded, g_keyAssignment, sizeof loaded) != 0) FuzzFail("saved assignment reads back changed");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnterTempDir();
    RunInput(data, size);
    FuzzLeaveTempDir();
    return 0;
}
