#pragma once

#include <string>
#include <string_view>

class TiXmlDocument;

// `text` followed by the NULs TinyXML needs to stop on wherever the text ends,
// even inside a character.
std::string zr_tinyXmlText(std::string_view text);

// Parses `text` into `document` as zr_tinyXmlText hands it over: the one way the
// game gives TinyXML text read from a file.
void zr_parseTinyXml(TiXmlDocument& document, std::string_view text);
