#pragma once

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

// An X server of the test's own, which it can take away under the program it
// serves. The server picks a free display number itself; DISPLAY names it while
// it lives, and it dies with the process that started it.
class OwnXServer {
public:
    OwnXServer() {
        const char* was = std::getenv("DISPLAY");
        previousDisplay = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(92);
        }
        close(ends[1]);
        // The server writes the number and its line end apart, and ends if
        // the pipe is closed between them: read up to the line end.
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (!number.empty() && c == '\n') {
            name = ":" + number;
            setenv("DISPLAY", name.c_str(), 1);
        }
    }
    ~OwnXServer() {
        kill();
        if (previousDisplay) {
            setenv("DISPLAY", previousDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    // Gone at once, as a crashed server is.
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    std::string name; // ":N"; empty when the server did not start

private:
    pid_t pid = -1;
    std::optional<std::string> previousDisplay;
};
