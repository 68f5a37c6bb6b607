#include "vexl/app.h"

#include "vexl/platform.h"

#include "platform_display.h"
#include "start_up_crashes.h"

#include <SDL.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace vexl {

namespace {

App* currentApp = nullptr;
volatile std::sig_atomic_t quitSignal = 0;
// Read by the signal handler and by the display's watch thread.
std::atomic<bool> quitEndsAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onQuitSignal(int) {
    if (quitEndsAtOnce) {
        _exit(0);
    }
    quitSignal = 1;
    detail::noteQuitAsked();
}

} // namespace

struct App::Impl {
    std::string displayName;
    bool nearestMagnification = false;
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    struct sigaction previousPipe {};
};

App::App(std::string displayName) : impl_(std::make_unique<Impl>()) {
    if (currentApp != nullptr) {
        throw std::runtime_error("You may only create one instance of vexl::App.");
    }
    impl_->displayName = std::move(displayName);
    // SDL's own handlers would turn a signal into a window close, which the
    // start-up takes back after the intro.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &impl_->previousTerm);
    sigaction(SIGINT, &action, &impl_->previousInt);
    // A write to a peer that has gone (the X server's socket as the server
    // dies) then fails with EPIPE, which Xlib reports as the connection's
    // loss, instead of killing the program before it can say so.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &impl_->previousPipe);
    quitSignal = 0;
    currentApp = this;
}

App::~App() {
    if (currentApp == this) {
        sigaction(SIGTERM, &impl_->previousTerm, nullptr);
        sigaction(SIGINT, &impl_->previousInt, nullptr);
        sigaction(SIGPIPE, &impl_->previousPipe, nullptr);
        currentApp = nullptr;
    }
}

App::QuitEndsAtOnce::QuitEndsAtOnce() {
    quitEndsAtOnce = true;
    detail::catchStartUpCrashes();
}
App::QuitEndsAtOnce::~QuitEndsAtOnce() {
    detail::releaseStartUpCrashes();
    quitEndsAtOnce = false;
}
bool App::QuitEndsAtOnce::active() { return quitEndsAtOnce; }

bool App::quitSignalled() { return currentApp != nullptr && (quitSignal != 0 || displayFailed()); }

App& App::instance() {
    if (currentApp == nullptr) {
        throw std::runtime_error("vexl::App hasn't been created yet. Create an instance in your main function.");
    }
    return *currentApp;
}

std::string App::getDisplayName() const { return impl_->displayName; }
bool App::nearestMagnification() const { return impl_->nearestMagnification; }
void App::setNearestMagnification(bool nearest) { impl_->nearestMagnification = nearest; }

} // namespace vexl
