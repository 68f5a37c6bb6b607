#include "vexl/app.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include "configure_notice_filter.h"

#include <csignal>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Xlib's queue as a list of the events' types and serials, looked at without
// taking any.
using Queued = std::vector<std::pair<int, unsigned long>>;

Bool note(Display*, XEvent* event, XPointer queued) {
    reinterpret_cast<Queued*>(queued)->emplace_back(event->type, event->xany.serial);
    return False;
}

Queued queuedEvents(Display* display) {
    Queued queued;
    XEvent none;
    XCheckIfEvent(display, &none, note, reinterpret_cast<XPointer>(&queued));
    return queued;
}

Queued withoutConfigureNotices(const Queued& queued) {
    Queued rest;
    for (const auto& event : queued) {
        if (event.first != ConfigureNotify) {
            rest.push_back(event);
        }
    }
    return rest;
}

// Another program resizes a window of the program's connection without a
// pause, and the program reads none of the events meanwhile: 4,000 configure
// notices wait in Xlib's queue, each between exposures, 8,002 events in all.
// Once a quit signal came, one call drops the notices, looking at each queued
// event once (a search from the queue's head for each notice, as the drop did
// before, looked at 8,014,002), and leaves the rest in their order. Later
// calls change nothing, and a resize after the quit queues no notice.
TEST(ConfigureNoticeFilter, AQuitDropsTheQueuedNoticesInOnePassAndKeepsTheRestInOrder) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs an X display (run under xvfb-run)";
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    XSync(display, False);
    vexl::detail::dropConfigureNoticesOnQuit(display);
    vexl::App app("filter");

    constexpr int resizes = 4000;
    for (int resize = 1; resize <= resizes; ++resize) {
        const unsigned side = resize % 2 == 0 ? 100 : 150;
        XResizeWindow(other, window, side, side);
    }
    XSync(other, False);
    XSync(display, False); // reads all the server sent before its answer
    const Queued before = queuedEvents(display);
    const Queued rest = withoutConfigureNotices(before);
    ASSERT_EQ(before.size() - rest.size(), static_cast<std::size_t>(resizes)) << "a notice for each resize";
    ASSERT_GE(rest.size(), static_cast<std::size_t>(resizes / 2)) << "an exposure for each growth";
    EXPECT_EQ(vexl::detail::dropConfigureNoticesReadBeforeTheQuit(), 0u) << "before the quit";
    EXPECT_EQ(queuedEvents(display), before);

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(vexl::App::quitSignalled());
    EXPECT_EQ(vexl::detail::dropConfigureNoticesReadBeforeTheQuit(), before.size()) << "each looked at once";
    EXPECT_EQ(queuedEvents(display), rest);
    EXPECT_EQ(vexl::detail::dropConfigureNoticesReadBeforeTheQuit(), 0u) << "once only";

    XResizeWindow(other, window, 200, 200);
    XSync(other, False);
    XSync(display, False);
    const Queued after = queuedEvents(display);
    EXPECT_EQ(withoutConfigureNotices(after), after) << "no notice after the quit";
    EXPECT_GT(after.size(), rest.size()) << "the growth's exposure";

    XCloseDisplay(other);
    XCloseDisplay(display);
}

} // namespace
