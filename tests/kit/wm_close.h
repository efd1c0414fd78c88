// Closing a window as a user does through the window manager: a
// WM_DELETE_WINDOW request, which the window's program answers itself.
#pragma once

#include <X11/Xlib.h>

// Non-zero once the request is sent.
inline Status CloseAsWindowManager(Display* display, Window window) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
    return sent;
}
