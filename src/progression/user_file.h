#pragma once

#include <cstdint>
#include <string>

class TiXmlDocument;
namespace pugi {
class xml_document;
}

// Helpers shared by the files the game keeps of the player.
namespace progression {

// The per-user file of a name relative to "xml/persistence/": the configuration
// folder (which ends with '/'), "/xml/persistence/" and the name, joined as they are.
std::string userFilePath(const std::string& relative);

// Writes the text to "<path>.tmp" in the same folder, flushes it to the disk and
// renames it over the path, so a crash or a full disk leaves the old file or the
// whole new one, never a cut one. The first failure (a full disk, a read-only
// folder, a folder where the file belongs) is logged, told to the player once
// with the system's reason, and stops saving for the rest of the run, so what
// was saved before stays as it is. False when nothing was written.
bool writeFileReplacing(const std::string& path, const std::string& text);
// Creates a per-user folder with its parents; a failure counts as a failed save.
bool makeUserFolder(const std::string& folder);
// Whether an earlier failure stopped saving; resumeSaving starts again (a new
// per-user folder).
bool savingStopped();
void resumeSaving();

// Reads a whole regular file; false when it is missing, not a regular file or
// cannot be read.
bool readWholeFile(const std::string& path, std::string& text);

// Parses a per-user file; false when it cannot be read or does not parse. A
// file that is there but cannot be read or parsed is kept as "<path>.bad"
// before the defaults take its place, so its contents are never silently lost.
// The libraries' own file loaders are not used: given a folder they try to
// allocate its reported size and abort.
bool loadUserDocument(const std::string& path, pugi::xml_document& document);
bool loadUserDocument(const std::string& path, TiXmlDocument& document);
// The same without keeping anything: for reading back a file just written.
bool parseUserDocument(const std::string& path, pugi::xml_document& document);

// Leading blanks, an optional sign, then decimal digits up to the first other
// character; no digits give 0. Out-of-range values wrap to 32 bits.
std::int32_t readDecimal(const char* text);

// A path named by a data or per-user file may only lead below its folder: an
// absolute path or one with a ".." part is refused (with a log line naming it).
bool isSafeRelativePath(const std::string& path);

} // namespace progression
