#pragma once
// Builds elements from RML markup (pugixml).
#include "zrui/ElementDocument.h"

namespace zrui::detail {

// Reads a whole document ("rml" with "head" and "body") into document. Style sheets linked
// from the head are resolved against source_path. false (logged, naming source_path) when the
// markup is malformed.
bool ParseDocument(ElementDocument* document, const String& text, const String& source_path);
// Parses markup (any number of elements and text) and appends what it builds to parent;
// image and style paths are resolved against base_path. false (logged) when malformed.
bool ParseInto(Element* parent, const String& text, const String& base_path);
// Loads (or takes from the cache) the style sheet at path; null when it cannot be read.
std::shared_ptr<const class StyleSheet> LoadStyleSheet(const String& path);

} // namespace zrui::detail
