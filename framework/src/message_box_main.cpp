// vexl-message-box TEXT [PARENT]: shows TEXT in a message box titled "Error"
// and ends when the box is closed. errorNotice starts it as a process of its
// own, so that the box's own event loop holds neither the program nor its
// quit; errorMessage starts it too and waits for it, so that the box ends with
// the program however the program ends. PARENT is the process id of the program that started it: the box ends
// by itself when that program ends, however it ends, and does not come up at
// all when it has ended already.

#include <SDL.h>
#include <X11/Xlib.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// SDL may draw the box from a child of this process, which leads its own
// process group: ending the group ends whatever draws the box.
void endTheGroup(int) { kill(0, SIGKILL); }

pid_t box = 0;

// In each child SDL forks: it ends with this process, however this one ends
// (even killed outright, when nothing here runs to end the group), and does
// not come up when this one has ended already.
void tieToTheBox() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != box) {
        _exit(1);
    }
}

void endAsClosed(int) { _exit(0); }

// The box's window destroyed by another program fails the box's next requests,
// and its connection killed breaks it: either is the box's end, as a close is.
// Xlib would report it on the standard error the box shares with the program.
// SDL draws the box in a child and takes that child's failure for a box that
// could not be shown: it would show it again another way (zenity, where
// installed), so this process is told to end first, as closed. The signal is
// pending before the child ends, so it ends this process before SDL goes on.
[[noreturn]] void endTheBoxAsClosed() {
    if (getpid() != box) {
        kill(box, SIGUSR1);
    }
    _exit(0);
}
int endOnError(Display*, XErrorEvent*) { endTheBoxAsClosed(); }
int endOnLostConnection(Display*) { endTheBoxAsClosed(); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    box = getpid();
    struct sigaction closed {};
    closed.sa_handler = endAsClosed;
    sigemptyset(&closed.sa_mask);
    sigaction(SIGUSR1, &closed, nullptr);
    sigset_t told;
    sigemptyset(&told);
    sigaddset(&told, SIGUSR1);
    pthread_sigmask(SIG_UNBLOCK, &told, nullptr);
    pthread_atfork(nullptr, nullptr, tieToTheBox);
    // Process-wide, so in whatever child SDL draws the box from too.
    XSetErrorHandler(endOnError);
    XSetIOErrorHandler(endOnLostConnection);
    if (argc == 3) {
        struct sigaction action {};
        action.sa_handler = endTheGroup;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have ended before the line above: then nothing signals us.
        if (getppid() != static_cast<pid_t>(std::atol(argv[2]))) {
            return 0;
        }
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", argv[1], nullptr) == 0 ? 0 : 1;
}
