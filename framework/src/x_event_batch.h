#pragma once

#include <cstddef>

// Xlib's Display, without Xlib's macros in the files that pump.
struct _XDisplay;

namespace vexl::detail {

// SDL's pump reads the window's X events for as long as any come: it stops
// only when Xlib's queue is empty and the connection has nothing more to read.
// Another program that resizes the window without a pause never lets that
// happen (SDL answers each configure notice with two round trips, which read
// the next ones), and the program neither steps nor sees its close. Here a
// pump hands SDL the events read when it began, and of those read while it
// runs only the few kinds Xlib itself may wait for (below); the rest wait in
// Xlib's queue for the next one, in the order they came. Of a window's
// configure notices in a batch only the last is handed on, so that the
// batches keep up with such a program instead of growing.
//
// XInput2's events read while a pump runs wait for the next one as well, but
// Xlib queues a stand-in for each of them whatever its converter says, which
// SDL takes and passes over, then reads on: a pump lasts as long as XInput2's
// events come without a pause (the pointer moved without one), though SDL is
// handed none of those.

// The connection whose events come in batches, and the program's window on
// it. One connection holds the program's windows; a later call names the
// window anew, and changes nothing for another connection.
void batchEventsOf(_XDisplay* display, unsigned long window);

// SDL_PumpEvents over one batch: whatever Xlib had queued or could read at
// once when it began. Handed on as they are read: client messages (the window
// manager's close, an input method's answers, which Xlib may wait for while
// SDL hands it a key), and property and selection notices about windows the
// connection made other than the program's (an input method's, which Xlib may
// wait for likewise; the root's and other programs' windows' wait).
// These lengthen a pump as they come: another program that sends the window
// client messages without a pause holds it as long. Without a batched
// connection, SDL_PumpEvents. Nothing SDL does while it hands on an event may
// wait for a later event other than those: it would be held.
void pumpEventBatch();

// From the filter that sees the X events SDL hands on (SDL_SYSWMEVENT): one
// was taken. Counts for the batch being pumped.
void noteEventTaken();

// The last batch, counted: the events Xlib held when it began, those SDL took
// (as its filter saw them: the core protocol's and most extensions' events;
// XInput2's are not shown to it), the batch's and those handed on as they were
// read, those read during it, which the next batch begins with, and the
// configure notices dropped from it, as a later one for the same window
// followed.
struct EventBatch {
    std::size_t queued = 0;
    std::size_t taken = 0;
    std::size_t heldForTheNext = 0;
    std::size_t superseded = 0;
};
EventBatch lastEventBatch();

} // namespace vexl::detail
