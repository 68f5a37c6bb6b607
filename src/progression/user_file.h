#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;
namespace pugi {
class xml_document;
}

// Helpers shared by the files the game keeps of the player.
namespace progression {

// The per-user file of a name relative to "xml/persistence/" in the
// configuration folder, with no doubled '/'.
std::string userFilePath(const std::string& relative);

// Writes the text to "<path>.tmp" in the same folder (made when missing),
// flushes it to the disk and renames it over the path, so a crash or a full
// disk leaves the old file or the whole new one, never a cut one. A failure (a full disk, a
// read-only folder, a folder where the file belongs) leaves the older file; the
// text is kept and written again at the next write that succeeds and by
// finishSaving, and until then loadUserDocument reads it in place of the older
// file. The failure is told to the player by tellSaveFailures. False when
// nothing was written.
bool writeFileReplacing(const std::string& path, const std::string& text);
// True when the file already holds the text, which then needs no write; a
// write owed to the file is out of date and dropped.
bool fileHolds(const std::string& path, const std::string& text);
// Creates a per-user folder with its parents; a failure counts as a failed save.
bool makeUserFolder(const std::string& folder);
// Tells the player, in one message that does not hold the game, of every save
// that failed since the last call, naming each file with the system's reason:
// once for each run of failures, which ends when every file has been written.
// Called once a game step.
void tellSaveFailures();
// The end of the game: writes the files still owed; those that still cannot be
// written are named on standard error.
void finishSaving();
// Forgets every failure and every write owed (a test that starts from a fresh
// per-user folder).
void forgetSaveFailure();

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

// Hands every child `entry` of the root `root` whose first attribute is "name"
// to read(name, first attribute); the others follow by Next().
void forEachNamedEntry(const TiXmlDocument& document, const char* root, const char* entry,
                       const std::function<void(const char* name, const TiXmlAttribute* first)>& read);

// forEachNamedEntry for the entries that name one of records (by its `name`),
// handed over with the first record of that name.
template <class Record>
void readNamedRecords(const TiXmlDocument& document, const char* root, const char* entry,
                      const std::vector<Record*>& records,
                      const std::function<void(Record& record, const TiXmlAttribute* first)>& read) {
    forEachNamedEntry(document, root, entry, [&](const char* name, const TiXmlAttribute* first) {
        for (Record* record : records) {
            if (record->name == name) {
                read(*record, first);
                return;
            }
        }
    });
}

// The declaration, the root and `count` `entry` elements, the i-th given its
// attributes by describe(i, element).
std::string entriesText(const char* root, const char* entry, std::size_t count,
                        const std::function<void(std::size_t i, TiXmlElement& element)>& describe);

// Leading blanks, an optional sign, then decimal digits up to the first other
// character; no digits give 0. Values beyond the 32-bit range stop at its ends,
// as the counters they fill stop when stepped.
std::int32_t readDecimal(const char* text);

// A path named by a data or per-user file may only lead below its folder: an
// absolute path or one with a ".." part is refused (with a log line naming it).
bool isSafeRelativePath(const std::string& path);

} // namespace progression
