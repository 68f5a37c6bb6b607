#include "zr_util/tinyxml_text.h"

#include <tinyxml.h>

namespace {

// TinyXML steps over a UTF-8 character by the length its lead byte gives (at most 4)
// without looking for the terminating NUL inside it, then reads the byte it lands on.
// From a lead byte at the text's last place it lands up to 3 bytes past that NUL, so
// 3 more NULs give it one to stop on wherever it lands.
constexpr std::size_t stopNuls = 3;

} // namespace

std::string zr_tinyXmlText(std::string_view text) {
    std::string padded;
    padded.reserve(text.size() + stopNuls);
    padded.append(text).append(stopNuls, '\0');
    return padded;
}

void zr_parseTinyXml(TiXmlDocument& document, std::string_view text) {
    document.Parse(zr_tinyXmlText(text).c_str());
}
