/*
 * Acts on the game from outside, as another X client would. The two run functions are the bodies
 * of the flood threads: each opens its own connection, repeats its requests until the owner's
 * destructor sets stop, and counts its rounds in an atomic that the owner reads meanwhile. The
 * close message goes out on the caller's connection instead.
 */
#include "other_client.h"

#include <algorithm>

void ResizeFlood::run(Window window) {
    Display* other = XOpenDisplay(nullptr);
    while (!stop && other != nullptr) {
        XResizeWindow(other, window, 32767, 32767);
        XSync(other, False);
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        // Fails once the window has been destroyed, which ends the flood before stop is set.
        if (XGetGeometry(other, window, &root, &x, &y, &width, &height, &border, &depth) == 0) {
            break; // gone
        }
        largestWidth = std::max(largestWidth.load(), static_cast<int>(width));
        largestHeight = std::max(largestHeight.load(), static_cast<int>(height));
        XResizeWindow(other, window, 1280, 720);
        XSync(other, False);
        ++rounds;
    }
    if (other != nullptr) {
        XCloseDisplay(other);
    }
}

void RootPropertyFlood::run() {
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) {
        return;
    }
    const Atom property = XInternAtom(other, "ZANDRELO_ROOT_FLOOD", False);
    const Atom integer = XInternAtom(other, "INTEGER", False);
    for (long changes = 0; !stop; ++changes) {
        const long value = changes;
        XChangeProperty(other, DefaultRootWindow(other), property, integer, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        // Xlib queues the requests, so each thousand is pushed out: changes 999 and 1999 bring
        // rounds to 1 and 2.
        if (changes % 1000 == 999) {
            XFlush(other);
            ++rounds;
        }
    }
    XDeleteProperty(other, DefaultRootWindow(other), property);
    XCloseDisplay(other);
}

void sendWindowClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
