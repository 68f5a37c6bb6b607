/*
 * Gives the host-facing interfaces their default bodies and holds the formatted log call and the
 * event basics. Log::Message expands its text and passes it to the system interface in the core
 * state, whose LogMessage here writes to stderr; while none is set, the text goes to stderr
 * directly. JoinPath turns a reference found in a document into one folded path.
 */
#include "zrui/Interfaces.h"

#include "CoreState.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zrui {

bool SystemInterface::LogMessage(Log::Type type, const String& message) {
    static const char* const names[] = {"", "error", "assert", "warning", "info", "debug"};
    // A type outside the table falls back to index 0, whose empty name also drops the space before
    // it.
    const int index = type >= 0 && type <= Log::LT_DEBUG ? type : 0;
    std::fprintf(stderr, "[zrui%s%s] %s\n", index ? " " : "", names[index], message.c_str());
    return true;
}

bool SystemInterface::Quitting() { return false; }

void SystemInterface::JoinPath(String& translated_path, const String& document_path, const String& path) {
    // With document "ui/menu/main.rml", "../img/a.png" is first "ui/menu/../img/a.png" and folds
    // to "ui/img/a.png"; a leading slash leaves out the document's directory instead.
    String joined;
    if (!path.empty() && path[0] == '/') {
        joined = path.substr(1);
    } else {
        const auto slash = document_path.find_last_of("/\\");
        joined = (slash == String::npos ? String() : document_path.substr(0, slash + 1)) + path;
    }
    // Fold "." and ".." segments so that equal files give equal paths.
    std::vector<String> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find_first_of("/\\", start);
        if (end == String::npos)
            end = joined.size();
        String part = joined.substr(start, end - start);
        // A ".." with nothing left to remove is kept, so the result may still climb above its
        // start.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    translated_path.clear();
    for (std::size_t i = 0; i < parts.size(); ++i)
        translated_path += (i ? "/" : "") + parts[i];
}

void RenderInterface::ReleaseTexture(TextureHandle) {}

std::size_t FileInterface::Length(FileHandle file) {
    // The read position is put back afterwards, so a caller may ask in the middle of reading.
    const std::size_t position = Tell(file);
    Seek(file, 0, SEEK_END);
    const std::size_t length = Tell(file);
    Seek(file, static_cast<long>(position), SEEK_SET);
    return length;
}

void Log::Message(Type type, const char* format, ...) {
    // Longer text is cut to 2047 bytes plus the terminator.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    SystemInterface* system = detail::Core().system;
    if (system)
        system->LogMessage(type, buffer);
    else
        std::fprintf(stderr, "[zrui] %s\n", buffer);
}

Event::Event(Element* target, const String& type, const Dictionary& parameters, bool interruptible)
    : type_(type), target_(target), parameters_(parameters), interruptible_(interruptible) {}

void Event::StopPropagation() {
    if (interruptible_)
        propagating_ = false;
}

void EventListener::OnAttach(Element*) {}
void EventListener::OnDetach(Element*) {}

} // namespace zrui
