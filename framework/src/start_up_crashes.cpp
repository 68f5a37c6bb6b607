#include "start_up_crashes.h"

#include "platform_display.h"

#include <csignal>

namespace vexl::detail {

namespace {

struct sigaction faultBefore {};
bool faultCaught = false;
// A stack overflow leaves no stack to run the handler on.
alignas(16) char faultStack[64 * 1024];
bool ownFaultStack = false;

// The GL driver reads the replies to its set-up requests unchecked: a server
// lost in the middle of that set-up makes it crash, before the watch thread
// has woken to say so. A crash with the server gone is taken as its loss; any
// other goes to the handler before this one, which is put back: a fault of the
// code repeats as this returns, with its own address, for that handler to
// report; a signal sent by a process does not repeat, so it is sent again.
extern "C" void onFault(int number, siginfo_t* info, void*) {
    if (serverHungUp()) {
        endAsTheServersLoss();
    }
    sigaction(number, &faultBefore, nullptr);
    if (info == nullptr || info->si_code <= 0) {
        raise(number);
    }
}

} // namespace

void catchStartUpCrashes() {
    if (faultCaught) {
        return;
    }
    // The sanitizer's handler brings its own stack; a plain program has none.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = faultStack;
        own.ss_size = sizeof faultStack;
        ownFaultStack = sigaltstack(&own, nullptr) == 0;
    }
    struct sigaction fault {};
    fault.sa_sigaction = onFault;
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fault.sa_mask);
    faultCaught = sigaction(SIGSEGV, &fault, &faultBefore) == 0;
}

void releaseStartUpCrashes() {
    if (faultCaught) {
        faultCaught = false;
        struct sigaction current {};
        // Unless a fault put it back already or another handler came since.
        if (sigaction(SIGSEGV, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
            current.sa_sigaction == onFault) {
            sigaction(SIGSEGV, &faultBefore, nullptr);
        }
    }
    if (ownFaultStack) {
        ownFaultStack = false;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
}

} // namespace vexl::detail
