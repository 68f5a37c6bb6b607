#pragma once

#include <memory>
#include <string>

namespace vexl {

// The single application object; its display name also names the per-user folder.
class App {
public:
    // Throws std::runtime_error when another App exists. While the App lives,
    // SIGTERM and SIGINT ask the program to quit: every later input update clears
    // the running flag, so the loops end through their normal shut-down.
    explicit App(std::string displayName);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The current application; throws std::runtime_error when there is none.
    static App& instance();

    std::string getDisplayName() const;
    bool nearestMagnification() const;
    void setNearestMagnification(bool nearest);
    // Runs the current window's main loop until the running flag is cleared.
    void mainLoop();

    // True once SIGTERM or SIGINT arrived, or the X server or the window went away
    // or the server refused a request (displayFailed), while an App lived.
    static bool quitSignalled();

    // While one lives, SIGTERM and SIGINT end the process at once with status 0
    // instead: for start-up steps that hold nothing to save and cannot be cut
    // short, such as making the window and its GL context (about a second under
    // software GL). A signal that came before it is left to quitSignalled. The
    // loss of the X server ends the process at once too, with status 1, also
    // when it makes the GL driver crash; any other crash is left to the
    // program's own handling, as outside this stretch.
    class QuitEndsAtOnce {
    public:
        QuitEndsAtOnce();
        ~QuitEndsAtOnce();
        // True while one lives.
        static bool active();
        QuitEndsAtOnce(const QuitEndsAtOnce&) = delete;
        QuitEndsAtOnce& operator=(const QuitEndsAtOnce&) = delete;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vexl
