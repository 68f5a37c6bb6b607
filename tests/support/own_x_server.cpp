/*
 * Starts Xvfb as a child process, reads the display number it picked from a pipe, then retries a
 * connection until one is taken. Only then is DISPLAY switched; an early return leaves name empty
 * and failure set. The destructor runs kill(), then puts the earlier DISPLAY back.
 */
#include "own_x_server.h"

#include <X11/Xlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

OwnXServer::OwnXServer(const std::string& screen) {
    const char* was = std::getenv("DISPLAY");
    // Copied, since the setenv below may invalidate the pointer getenv gave.
    previousDisplay = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    int ends[2];
    if (pipe(ends) != 0) {
        failure = "no pipe for the server's display number";
        return;
    }
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ends[0]);
        const std::string fd = std::to_string(ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the exit handlers inherited from the parent.
        _exit(92);
    }
    // With this copy open, the read below would never see end of file if the child died.
    close(ends[1]);
    // The server writes the number and its line end apart, and ends if
    // the pipe is closed between them: read up to the line end.
    std::string number;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ends[0]);
    if (number.empty() || c != '\n') {
        failure = "Xvfb told no display number";
        return;
    }
    const std::string display = ":" + number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A server that told its number was seen to refuse a connection still,
    // on a busy machine.
    while ((answered = XOpenDisplay(display.c_str())) == nullptr) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is already reaped, so kill() must not signal a number the system may
            // reuse.
            pid = -1;
            failure = "Xvfb on " + display + " ended before it took a connection";
            return;
        }
        if (std::chrono::steady_clock::now() >= end) {
            failure = "Xvfb on " + display + " took no connection within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    name = display;
    setenv("DISPLAY", name.c_str(), 1);
}

OwnXServer::~OwnXServer() {
    kill();
    if (previousDisplay) {
        setenv("DISPLAY", previousDisplay->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

void OwnXServer::kill() {
    // Closed before the server dies: Xlib's default I/O error handler ends the whole process on a
    // broken connection.
    if (answered != nullptr) {
        XCloseDisplay(answered);
        answered = nullptr;
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
