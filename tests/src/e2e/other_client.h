#pragma once
// What another X client does to the game's window, shared by the end-to-end
// tests and the flood quit figures (which link no test library).

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

// Another program's resizes of the window to a 32767-pixel square and back,
// each as soon as the server has taken the last, on a connection of its own,
// with the window's size read after each growth, until the window is gone.
// X errors must be ignored by the process's handler (the window's end is one).
class ResizeFlood {
public:
    explicit ResizeFlood(Window window) : flood([this, window] { run(window); }) {}
    ~ResizeFlood() {
        stop = true;
        flood.join();
    }
    ResizeFlood(const ResizeFlood&) = delete;
    ResizeFlood& operator=(const ResizeFlood&) = delete;

    std::atomic<long> rounds{0};
    std::atomic<int> largestWidth{0};
    std::atomic<int> largestHeight{0};

private:
    void run(Window window);

    std::atomic<bool> stop{false};
    std::thread flood;
};

// Another program's changes of a property of the root window without a pause
// (no round trip: as fast as the server takes them), on a connection of its
// own, until stopped. The game's connection hears of each (SDL asks for the
// root's property notices).
class RootPropertyFlood {
public:
    RootPropertyFlood() : flood([this] { run(); }) {}
    ~RootPropertyFlood() {
        stop = true;
        flood.join();
    }
    RootPropertyFlood(const RootPropertyFlood&) = delete;
    RootPropertyFlood& operator=(const RootPropertyFlood&) = delete;

    std::atomic<long> rounds{0}; // thousands of changes

private:
    void run();

    std::atomic<bool> stop{false};
    std::thread flood;
};

// The window manager's close of the window (WM_DELETE_WINDOW), sent at once.
void sendWindowClose(Display* display, Window window);
