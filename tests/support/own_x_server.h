#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct _XDisplay;

// An X server of the test's own, which it can take away under the program it
// serves. The server picks a free display number itself (no name another
// server or a parallel test holds); DISPLAY names it while it lives, and it
// dies with the process that started it. It counts as started only once it
// has taken a connection, within 30 s. That connection stays until the server
// is killed: a closed one would leave its client slot free at a moment of the
// server's choosing, and a later client may take it, out of the order in which
// the clients came.
class OwnXServer {
public:
    // The screen as Xvfb takes it: width x height x depth.
    explicit OwnXServer(const std::string& screen = "1920x1080x24");
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    // Gone at once, as a crashed server is.
    void kill();

    std::string name;    // ":N"; empty when the server did not start
    std::string failure; // why it did not

private:
    pid_t pid = -1;
    _XDisplay* answered = nullptr;
    std::optional<std::string> previousDisplay;
};
