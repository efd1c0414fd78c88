// Closes a window as a user does through the window manager.
//   korvel_x_close WINDOW_ID        (DISPLAY names the server)
#include <cstdlib>

#include "tests/kit/wm_close.h"

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || argc < 2) return 1;
    const Status sent = CloseAsWindowManager(display, (Window)std::strtoul(argv[1], nullptr, 0));
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
