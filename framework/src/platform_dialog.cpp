#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "notice_queue.h"
#include "vexl/platform.h"

namespace vexl {

namespace {
bool dialogPossible() {
    if (std::getenv("ZANDRELO_NO_DIALOG") != nullptr || displayLost()) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The one message box of errorNotice at a time. A thread of its own starts each
// box process and waits for it, so an ended box is reaped at once and the texts
// that came meanwhile get the next box. The box ends itself when the thread
// that started it ends (its parent-death signal), which is at the latest when
// the program ends, however it ends.
struct Notices {
    std::mutex mutex;
    std::condition_variable changed;
    NoticeQueue queue;
    pid_t box = -1; // leads a process group that holds whatever draws the box
    bool closing = false;
    std::thread thread;
};

// Never destroyed: the thread may still wait for a box while the program exits.
Notices& notices() {
    static auto* shared = new Notices;
    return *shared;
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
    // The box checks that its parent is still this process once it watches for its end.
    std::string parent = std::to_string(getpid());
    char* arguments[] = {name.data(), message.data(), parent.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, arguments, environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The box program beside the running one, or "" when no box can be shown.
std::string boxProgram() {
    const std::string folder = getBinaryPath();
    const std::string program = folder + "vexl-message-box";
    if (!dialogPossible() || folder.empty() || access(program.c_str(), X_OK) != 0) {
        return "";
    }
    return program;
}

// Until the box's process ends, however it ends (closed, killed), left unreaped.
void waitForTheBox(pid_t box) {
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(box), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

// What is left of its group (whatever draws the box) goes with it; reaped only
// then, so that its number, which names the group, cannot be taken meanwhile.
void endTheBox(pid_t box) {
    kill(-box, SIGKILL);
    while (waitpid(box, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void showNotices(const std::string& program) {
    Notices& shared = notices();
    std::unique_lock lock(shared.mutex);
    while (!shared.closing) {
        if (!shared.queue.waiting()) {
            shared.changed.wait(lock);
            continue;
        }
        // Spawned under the lock, so that closeNotices always finds the box it must close.
        shared.box = spawnNotice(program, shared.queue.show());
        const pid_t box = shared.box;
        lock.unlock();
        if (box > 0) {
            waitForTheBox(box);
        }
        lock.lock();
        if (box > 0) {
            endTheBox(box);
        }
        shared.box = -1;
        shared.queue.closed();
    }
}

} // namespace

void errorMessage(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
    const std::string program = boxProgram();
    if (program.empty()) {
        return;
    }
    // The same box process as the notices, so that the box ends with the
    // program however it ends; waited for here on the program's own thread.
    const pid_t box = spawnNotice(program, text);
    if (box > 0) {
        waitForTheBox(box);
        endTheBox(box);
    }
}

void errorNotice(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
    const std::string program = boxProgram();
    if (program.empty()) {
        return;
    }
    Notices& shared = notices();
    const std::lock_guard lock(shared.mutex);
    if (!shared.queue.add(text)) {
        return;
    }
    if (!shared.thread.joinable()) {
        // Signals stay with the program's own threads: the box thread blocks them all.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        shared.thread = std::thread(showNotices, program);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    shared.changed.notify_one();
}

void closeNotices() {
    Notices& shared = notices();
    {
        const std::lock_guard lock(shared.mutex);
        if (!shared.thread.joinable()) {
            return;
        }
        shared.closing = true;
        if (shared.box > 0) {
            kill(-shared.box, SIGKILL); // the whole group: the box may be drawn by a child of the process
        }
        shared.changed.notify_one();
    }
    shared.thread.join();
    const std::lock_guard lock(shared.mutex);
    shared.closing = false;
    shared.queue = NoticeQueue();
}

void debug(const std::string& text) {
    std::cout << text << std::flush;
}

} // namespace vexl
