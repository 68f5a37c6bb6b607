#pragma once
// Parsed RCSS: rules of selectors and declarations, and selector matching.
#include "zrui/Element.h"

#include <memory>
#include <vector>

namespace zrui::detail {

enum PseudoClass : unsigned { PSEUDO_HOVER = 1, PSEUDO_ACTIVE = 2, PSEUDO_FOCUS = 4 };

// One compound selector: tag (empty for any), id, classes and pseudo-classes, all required.
struct SimpleSelector {
    String tag;
    String id;
    std::vector<String> classes;
    unsigned pseudo = 0;
};

// Compound selectors left to right; combinators[i] (' ' descendant or '>' child) joins
// parts[i] and parts[i + 1].
struct Selector {
    std::vector<SimpleSelector> parts;
    std::vector<char> combinators;
    int specificity = 0; // ids * 10000 + (classes + pseudo-classes) * 100 + tags
};

struct Declaration {
    int property_id;
    Property value;
};

struct Rule {
    Selector selector;
    std::vector<Declaration> declarations;
    int order; // source order within the sheet
};

class StyleSheet {
public:
    // Parses RCSS text; source_path names the file in log lines and anchors relative image paths.
    // A malformed rule or declaration and a stray '}' are skipped with a warning; rules lost to
    // a broken structure (an unclosed block or comment, trailing text without a block, where
    // the sheet was cut short) are an error. The rest is kept.
    static std::shared_ptr<StyleSheet> Parse(const String& text, const String& source_path);

    std::vector<Rule> rules;
    // The pseudo-classes a selector asks of an element other than the one it styles
    // ("div:hover span": hover): a change of one of them changes the styles of descendants.
    unsigned pseudo_of_ancestors = 0;
};

bool Matches(const Selector& selector, Element* element);
// Parses one selector ("div.a > #b:hover"); false when malformed.
bool ParseSelector(const String& text, Selector& selector);
// Parses "name: value; ..." declarations (of a style attribute or a rule body). Unknown
// properties and bad values are skipped with a warning naming where.
void ParseDeclarations(const String& text, const String& base_path, const String& where,
                       std::vector<Declaration>& out);

} // namespace zrui::detail
