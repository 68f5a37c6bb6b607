#include <SDL.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "vexl/platform.h"

namespace vexl {

namespace {
bool dialogPossible() {
    if (std::getenv("ZANDRELO_NO_DIALOG") != nullptr || displayLost()) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}
} // namespace

void errorMessage(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
    if (dialogPossible()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr);
    }
}

namespace {

// The processes showing the boxes of errorNotice; each leads a process group of
// its own, which holds whatever it starts to draw the box.
std::vector<pid_t> noticeProcesses;

void reapEndedNotices() {
    std::erase_if(noticeProcesses, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// posix_spawn, unlike a plain fork, is safe while other threads run (sound,
// GL): the child only runs the new program. Signals the program catches or
// blocks act normally there, so the box ends on the signals that end a program.
pid_t spawnNotice(const std::string& program, const std::string& text) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return -1;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t reset;
    sigemptyset(&reset);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        sigaddset(&reset, number);
    }
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    std::string name = program;
    std::string message = text;
    char* arguments[] = {name.data(), message.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, arguments, environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    return pid;
}

} // namespace

void errorNotice(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
    reapEndedNotices();
    const std::string folder = getBinaryPath();
    const std::string program = folder + "vexl-message-box";
    if (!dialogPossible() || folder.empty() || access(program.c_str(), X_OK) != 0) {
        return;
    }
    if (const pid_t pid = spawnNotice(program, text); pid > 0) {
        noticeProcesses.push_back(pid);
    }
}

void closeNotices() {
    for (const pid_t pid : noticeProcesses) {
        kill(-pid, SIGKILL); // the whole group: the box may be drawn by a child of the process
        waitpid(pid, nullptr, 0);
    }
    noticeProcesses.clear();
}

void debug(const std::string& text) {
    std::cout << text << std::flush;
}

} // namespace vexl
