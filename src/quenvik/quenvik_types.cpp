#include "quenvik/quenvik_types.h"

#include <string_view>

namespace {

// The ten kind files. A conversion to a kind without a file (a sex-up's
// "quenvella") gets a kind of default values.
constexpr std::string_view kindFiles =
    "quenviks/diver.xml;quenviks/evil.xml;quenviks/fat.xml;quenviks/ghost.xml;quenviks/inverted.xml;"
    "quenviks/dandrik.xml;quenviks/pogo.xml;quenviks/small.xml;quenviks/quenvik.xml;quenviks/wheelie.xml";

// The file name after the last '/', less its last four characters (".xml").
std::string kindName(std::string_view entry) {
    const std::size_t slash = entry.rfind('/');
    std::string_view file = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
    if (file.size() >= 4) {
        file.remove_suffix(4);
    }
    return std::string(file);
}

} // namespace

void loadQuenvikTypes(QuenvikTypeMap& kinds) {
    std::string_view rest = kindFiles;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string name = kindName(entry);
        if (name.empty()) {
            continue;
        }
        kinds[name] = QuenvikType(std::string(entry));
    }
}
