// Closing a window as a user does through the window manager: a
// WM_DELETE_WINDOW request, which the window's program answers itself.
#pragma once

#include <X11/Xlib.h>

// Xlib's own handler ends the process on any error, such as acting on a
// window that is not mapped yet or already gone.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Non-zero once the request is sent; zero when the window is gone.
inline Status CloseAsWindowManager(Display* display, Window window) {
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, window, False, NoEventMask, &e);
    // Errors arrive only once the server has answered.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) sent = 0;
    XSetErrorHandler(previous);
    return sent;
}
