// Draws the frame-rate texts "fps:59.0" to "fps:61.0", one per row, at the
// x where korvel draws its rate, so a screenshot of korvel can be matched
// against them. Runs until its window is closed.
#include "kit/kit.h"

namespace {

constexpr int RowPitch = 22;
constexpr int FirstTenths = 590;
constexpr int LastTenths = 610;

}  // namespace

int main() {
    SetWindowCaption("korvel fps reference");
    ChangeWindowMode(1);
    if (KitInit() < 0) return 1;
    SetDrawTarget(KitBackBuffer);
    const int x = KitScreenWidth - GetStringWidth("fps:60.0", 8);
    while (ProcessMessages() == 0) {
        ClearScreen();
        for (int t = FirstTenths; t <= LastTenths; ++t) {
            DrawFormatString(x, RowPitch * (t - FirstTenths), GetColour(255, 255, 255), "fps:%.1f", t / 10.0);
        }
        FlipScreen();
        SleepMilliseconds(16);
    }
    KitShutdown();
    return 0;
}
