#pragma once
// Small text helpers of the kit.
#include "zrui/Types.h"

#include <vector>

namespace zrui::detail {

String ToLower(const String& text);
String Trim(const String& text);
// Splits at every separator; empty pieces are kept.
std::vector<String> Split(const String& text, char separator);
// Splits at runs of blanks; no empty pieces.
std::vector<String> SplitBlanks(const String& text);
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Decodes one UTF-8 code point at text[i], advancing i; invalid bytes give U+FFFD.
char32_t DecodeUtf8(const String& text, std::size_t& i);

void RegisterBuiltinProperties();
// "margin: 1px 2px" and the like into their longhands; other names come back unchanged.
std::vector<std::pair<String, String>> ExpandShorthand(const String& name, const String& value);
// The longhands a shorthand stands for; other names come back alone.
std::vector<String> LonghandsOf(const String& name);

} // namespace zrui::detail
