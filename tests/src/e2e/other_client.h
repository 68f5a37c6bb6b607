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

// The window manager's close of the window (WM_DELETE_WINDOW), sent at once.
void sendWindowClose(Display* display, Window window);
