#pragma once

#include <string>
#include <string_view>

// The deepest element nesting accepted from a file the game did not write
// itself. TinyXML parses nested elements recursively, and our own readers walk
// trees recursively, so a deep enough file would overflow the stack; no file
// of ours comes near this depth.
inline constexpr int zr_XML_MAX_DEPTH = 256;

// Deepest element nesting of XML text, measured in one pass without recursion.
// Comments, CDATA, processing instructions and declarations do not nest, and
// quoted attribute values are skipped. Malformed text is measured as far as it
// goes; the parser refuses it afterwards.
int zr_xmlDepth(std::string_view text);

// True when `text` nests no deeper than zr_XML_MAX_DEPTH; otherwise false after a
// line on standard error naming `path`, and the caller treats the file as one
// that does not parse.
bool zr_xmlDepthAllowed(std::string_view text, const std::string& path);
