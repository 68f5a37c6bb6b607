#pragma once

namespace vexl::detail {

// While nothing is loaded or saved yet (App::QuitEndsAtOnce), a crash with the
// server gone is taken as its loss too: the GL driver can crash on the replies
// that never came before the watch thread has woken. Any other crash, and every
// crash once the stretch ended (release), goes to the handler the program had
// before, with its own address. Main thread.
void catchStartUpCrashes();
void releaseStartUpCrashes();

} // namespace vexl::detail
