#pragma once

#include <string>
#include <string_view>

namespace vexl {

// Path of the font file for a family name ("sans", "serif", "mono" or any
// installed family), found through fontconfig and cached per name as passed.
// Never throws for an unknown family: it gives fontconfig's closest match.
std::string getFontFileByName(const std::string& name);

// Writes the text to standard error and shows it in a message box titled
// "Error", shown by a process of its own (the program "vexl-message-box" beside
// the running one), and returns once the box is closed (its OK, or its window or
// process ended from outside). The box ends with the program, however the
// program ends. With no display, with ZANDRELO_NO_DIALOG set, or without that
// program, standard error alone.
void errorMessage(const std::string& text);

// An error the program goes on after: the text goes to standard error at once
// and, where errorMessage would show a box, into a message box like its own.
// Returns at once: neither the program's loop nor its quit waits for the box.
// One box at a time: a text that comes while a box is up waits for it to be
// closed and is then shown together with the others that came meanwhile; a text
// shown or waiting already adds nothing. A box ends by itself when the program
// ends, however it ends, and whatever draws it ends with the box's process,
// however that ends.
// Main thread only.
void errorNotice(const std::string& text);
// Closes the box of errorNotice still shown, drops the texts still waiting
// and reaps the box's process. Called at the program's end.
void closeNotices();
// True once the X server of the window went away. Every later input update then
// asks to quit, as a quit signal does (App::quitSignalled), the window's calls
// that would wait for the server are left out, and the program should end with
// a non-zero status, unless a quit signal comes too (displayFailed). Once the
// window's release has begun, the loss ends the program at once, with the
// status it had.
bool displayLost();
// True once the window was destroyed by another program while its X server
// stayed (xdotool windowclose, a window manager's kill): as with a lost display,
// every later input update asks to quit, nothing more is presented and the
// program should end with a non-zero status.
bool windowDestroyed();
// True once the window's X server refused a request of the program in a way
// the program does not expect (any X error but the window's loss): the error is
// written to standard error naming the request, and as with a lost display,
// every later input update asks to quit and the program should end with a
// non-zero status.
bool xRequestRefused();
// Any of the three above, where the lost display counts only when it went
// before the window's release began, and no quit signal came: either way the
// program ends as asked.
bool displayFailed();

// Writes the text to standard output and flushes it.
void debug(const std::string& text);

// Folder of the running program with its trailing '/', or "" when unknown.
std::string getBinaryPath();

// The user's application-data folder without a trailing separator, created when
// missing: $XDG_DATA_HOME when absolute, else $HOME/.local/share.
// Throws std::runtime_error naming what is missing (the variables and the
// account's home) or the folder that cannot be made, with the system's reason.
std::string getAppDataPath();

// UTF-8 to UTF-16 in which every character fits one 16-bit unit; throws
// std::range_error "wstring_convert::from_bytes" on anything else.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 (surrogate pairs allowed) to UTF-8; throws std::range_error
// "wstring_convert::to_bytes" on unpaired surrogates.
std::string utf16ToUtf8(std::u16string_view utf16);

// True for a regular file that can be opened for reading.
bool fileExists(const std::string& path);

} // namespace vexl
