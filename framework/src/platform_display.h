#pragma once

#include <SDL.h>

#include <cstddef>

namespace vexl::detail {

// Xlib ends the process from inside whichever call finds the X server gone: its
// error handler prints and exits, and the exit handlers would then take the
// program down in the middle of a frame. Watching the window's connection turns
// that into a quit: one line on standard error, every later Xlib call on the
// connection returns at once, and the program ends through its own shut-down.
// The same holds for the window alone destroyed by another program: its
// requests' errors and its DestroyNotify are taken as the window's loss.
// A loss while nothing is loaded or saved yet (App::QuitEndsAtOnce) ends the
// program there and then, with status 1. From then on the connection's
// drag-and-drop messages are dropped unread, its events come to SDL in
// batches (x_event_batch.h), and the ids it hands out are noted.
void watchDisplay(SDL_Window* window);
// Before SDL opens its connections: the loss of every connection of the
// program comes to the program's handler, from the start. SDL's own is taken as
// above, also before there is a window to watch; another one closed alone,
// while the watch thread's connection stays (another client's XKillClient), is
// written as one line, and the program goes on.
void watchConnectionLoss();
// Right after SDL opened its connection (SDL_Init), with a connection of its
// own: a thread notices the server's going at once, also while the program
// makes no X call for a while (the GL driver's set-up, a long load). Its own
// connection killed alone, while the window's stays, is no loss: the thread
// opens another.
void watchServer();
// From a signal handler: whether the watch thread's connection has hung up,
// as it does when the server goes.
bool serverHungUp();
// From a signal handler: the server's loss said once, and the end, status 1.
[[noreturn]] void endAsTheServersLoss();
// Right after SDL's start, in place of SDL's handler, for every connection: an
// X error about a resource the program did not make (a message of another
// program named it) is written out in one line the first time its error and
// request come, and the program goes on; any
// other that is not the window's loss is written out in one line naming the
// failed request, and the program ends through its shut-down with a non-zero
// status, as after a lost connection.
void watchRequestErrors();
// Lets the watch see the X events SDL reads. Once, right after SDL's start:
// setting SDL's event filter drops the events already queued.
void watchWindowEvents();

// The window's release has begun, after the program's works, which save as
// they go: from now on a lost server ends the program at once, with the status
// it had before (a loss that came first made it 1).
void beginWindowRelease();
// A quit signal came (async-signal-safe): a loss of the server, before or
// after it, is no failure, as the program goes on to save and end as asked.
void noteQuitAsked();
// Before the program releases the window itself: its own DestroyNotify is no loss.
void unwatchWindow();
// After the window's release: waits for the errors its requests gave when the
// window was already gone.
void settleWindowRelease();

// Whether the window and its server are still there (one round trip):
// presenting to a window that is gone makes the software GL driver read the
// size of a drawable that no longer exists. True without an X11 window.
bool windowPresentable();

// The most pixels a window icon can have for the window's X server to take it
// in one request; no bound without an X11 window.
std::size_t largestIconPixels();

} // namespace vexl::detail
