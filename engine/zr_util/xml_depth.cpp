#include "zr_util/xml_depth.h"

#include <algorithm>
#include <iostream>

namespace {

// Position just past `terminator` at or after `from`, or the end of the text.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view terminator) {
    const std::size_t found = text.find(terminator, from);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// Position just past the '>' closing the tag that starts at `from`, with quoted
// attribute values skipped; `selfClosing` tells whether the tag ended in "/>".
std::size_t skipTag(std::string_view text, std::size_t from, bool& selfClosing) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            selfClosing = text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = false;
    return text.size();
}

} // namespace

int zr_xmlDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    std::size_t i = text.find('<');
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            i = skipPast(text, i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(text, i + 9, "]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            // Ends at the first '>': where a parser reads on to "?>", this can
            // only count more depth, never less.
            i = skipPast(text, i + 2, ">");
        } else if (rest.starts_with("</")) {
            depth = std::max(depth - 1, 0);
            i = skipPast(text, i + 2, ">");
        } else {
            bool selfClosing = false;
            i = skipTag(text, i + 1, selfClosing);
            deepest = std::max(deepest, depth + 1);
            depth += selfClosing ? 0 : 1;
        }
        i = text.find('<', i);
    }
    return deepest;
}

bool zr_xmlDepthAllowed(std::string_view text, const std::string& path) {
    if (zr_xmlDepth(text) <= zr_XML_MAX_DEPTH) {
        return true;
    }
    std::cerr << "'" << path << "' nests its elements deeper than " << zr_XML_MAX_DEPTH
              << " levels; it is read as a file that does not parse.\n";
    return false;
}
