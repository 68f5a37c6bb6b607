/*
 * Turns style sheet text into rules and tests selectors against elements. StyleSheet::Parse blanks
 * the comments, cuts the text at its braces, and gives what stands before a block to ParseSelector
 * and the block's body to ParseDeclarations. A rule with a bad selector is logged and dropped
 * whole, a bad declaration is dropped alone, and parsing goes on after it. Matches checks a
 * selector from its last part upward through the element's ancestors. The specificity and order
 * recorded here are what the cascade later sorts by.
 */
#include "StyleSheet.h"

#include "CoreState.h"
#include "StringUtil.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace zrui::detail {

namespace {

// Bytes from 0x80 up count as name characters, so that UTF-8 names pass whole without being
// decoded.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads one compound, such as div#menu.item:hover, and leaves i at the first character that is not
// part of it. The tag is lower-cased, while ids and classes keep their case. An empty name after
// '#', '.' or ':' or an unknown pseudo-class fails the whole selector.
bool ParseCompound(const String& text, std::size_t& i, SimpleSelector& out) {
    const std::size_t start = i;
    if (i < text.size() && text[i] == '*') {
        // '*' leaves the tag empty, which MatchesCompound takes as any tag and which adds nothing
        // to the specificity.
        ++i;
    } else {
        while (i < text.size() && IsNameChar(text[i]))
            out.tag += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
    }
    while (i < text.size() && (text[i] == '#' || text[i] == '.' || text[i] == ':')) {
        const char kind = text[i++];
        String name;
        while (i < text.size() && IsNameChar(text[i]))
            name += text[i++];
        if (name.empty())
            return false;
        if (kind == '#') {
            out.id = name;
        } else if (kind == '.') {
            out.classes.push_back(name);
        } else {
            const String lower = ToLower(name);
            if (lower == "hover")
                out.pseudo |= PSEUDO_HOVER;
            else if (lower == "active")
                out.pseudo |= PSEUDO_ACTIVE;
            else if (lower == "focus")
                out.pseudo |= PSEUDO_FOCUS;
            else
                return false;
        }
    }
    // Having read nothing is a failure; without this, ParseSelector would loop forever on a
    // character such as '['.
    return i > start;
}

bool MatchesCompound(const SimpleSelector& s, Element* e) {
    if (!s.tag.empty() && s.tag != e->GetTagName())
        return false;
    if (!s.id.empty() && s.id != e->GetId())
        return false;
    for (const String& c : s.classes)
        if (!e->IsClassSet(c))
            return false;
    if ((s.pseudo & PSEUDO_HOVER) && !e->IsPseudoClassSet("hover"))
        return false;
    if ((s.pseudo & PSEUDO_ACTIVE) && !e->IsPseudoClassSet("active"))
        return false;
    if ((s.pseudo & PSEUDO_FOCUS) && !e->IsPseudoClassSet("focus"))
        return false;
    return true;
}

// Matches parts[0..index] with e as the element for parts[index]. combinators[index - 1] stands
// between that part and the one to its left, so there is one combinator fewer than parts.
bool MatchFrom(const Selector& sel, int index, Element* e) {
    if (!MatchesCompound(sel.parts[index], e))
        return false;
    if (index == 0)
        return true;
    const char combinator = sel.combinators[index - 1];
    if (combinator == '>') {
        Element* parent = e->GetParentNode();
        return parent && MatchFrom(sel, index - 1, parent);
    }
    // Every ancestor is tried, as the nearest match may fail further up: for "a > b c", a c inside
    // b inside x inside b inside a fails at the inner b, whose parent is x, and matches through
    // the outer one.
    for (Element* a = e->GetParentNode(); a; a = a->GetParentNode())
        if (MatchFrom(sel, index - 1, a))
            return true;
    return false;
}

// Line numbers of positions asked in increasing order, counted on from the last one asked, so
// that a sheet of many rules is numbered in one pass.
class LineCounter {
public:
    // Only a reference is kept: the text must outlive the counter, and its line breaks must stay
    // where they are between calls.
    explicit LineCounter(const String& text) : text_(text) {}
    int LineOf(std::size_t pos) {
        pos = std::min(pos, text_.size());
        // A position before the last one is still answered rightly, by counting again from the
        // start.
        if (pos < pos_) {
            pos_ = 0;
            line_ = 1;
        }
        const auto begin = text_.begin();
        line_ += static_cast<int>(std::count(begin + static_cast<std::ptrdiff_t>(pos_),
                                             begin + static_cast<std::ptrdiff_t>(pos), '\n'));
        pos_ = pos;
        return line_;
    }

private:
    const String& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

// Splits the selector into compounds and the combinators between them. selector is reset first,
// and after a false return it may be half filled.
bool ParseSelector(const String& raw, Selector& selector) {
    const String text = Trim(raw);
    selector = Selector();
    std::size_t i = 0;
    int ids = 0, classes = 0, tags = 0;
    char pending = 0;
    while (i < text.size()) {
        if (IsBlank(text[i]) || text[i] == '>') {
            bool child = false;
            // A run of blanks with at most one '>' is a single combinator, so "a>b" and "a > b"
            // come out the same; "a > > b" fails.
            while (i < text.size() && (IsBlank(text[i]) || text[i] == '>')) {
                if (text[i] == '>') {
                    if (child)
                        return false;
                    child = true;
                }
                ++i;
            }
            if (selector.parts.empty())
                return false;
            pending = child ? '>' : ' ';
            continue;
        }
        SimpleSelector part;
        if (!ParseCompound(text, i, part))
            return false;
        if (!selector.parts.empty())
            selector.combinators.push_back(pending ? pending : ' ');
        pending = 0;
        ids += part.id.empty() ? 0 : 1;
        // Pseudo-classes weigh as much as classes, one for each distinct bit: "div#menu
        // .item:hover" has 1 id, 2 classes and 1 tag, which gives 10201 below.
        classes += static_cast<int>(part.classes.size()) + __builtin_popcount(part.pseudo);
        tags += part.tag.empty() ? 0 : 1;
        selector.parts.push_back(std::move(part));
    }
    // An empty text fails here, as does a '>' with nothing after it. A blank cannot be left
    // pending, since the text was trimmed.
    if (selector.parts.empty() || pending == '>')
        return false;
    selector.specificity = ids * 10000 + classes * 100 + tags;
    return true;
}

// The selector needs at least one part, which a successful ParseSelector guarantees; the search
// begins at the last.
bool Matches(const Selector& selector, Element* element) {
    return MatchFrom(selector, static_cast<int>(selector.parts.size()) - 1, element);
}

// Appends to out and leaves what is there, in source order, so that a repeated property is applied
// last by the cascade and wins. where only labels the log messages.
void ParseDeclarations(const String& text, const String& base_path, const String& where,
                       std::vector<Declaration>& out) {
    for (const String& item : Split(text, ';')) {
        const String declaration = Trim(item);
        if (declaration.empty())
            continue;
        // Only the first ':' divides name from value; later ones stay in the value.
        const std::size_t colon = declaration.find(':');
        if (colon == String::npos) {
            Log::Message(Log::LT_WARNING, "%s: declaration '%s' has no ':'", where.c_str(), declaration.c_str());
            continue;
        }
        const String name = Trim(declaration.substr(0, colon));
        const String value = Trim(declaration.substr(colon + 1));
        for (const auto& [longhand, part] : ExpandShorthand(name, value)) {
            const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(longhand);
            if (!definition) {
                Log::Message(Log::LT_WARNING, "%s: unknown property '%s'", where.c_str(), longhand.c_str());
                continue;
            }
            Property property;
            if (!definition->ParseValue(property, part)) {
                Log::Message(Log::LT_WARNING, "%s: invalid value '%s' for property '%s'", where.c_str(), part.c_str(),
                             longhand.c_str());
                continue;
            }
            // A relative picture path is joined with the path of the source it was written in,
            // here once, so that its users need not know which sheet it came from. "none" and an
            // empty text are no paths and stay as they are.
            if (definition->GetId() == Core().ids.background_image && !property.text.empty() &&
                property.text != "none" && Core().system) {
                String joined;
                Core().system->JoinPath(joined, base_path, property.text);
                property.text = joined;
            }
            out.push_back({definition->GetId(), property});
        }
    }
}

std::shared_ptr<StyleSheet> StyleSheet::Parse(const String& source, const String& source_path) {
    auto sheet = std::make_shared<StyleSheet>();
    // Comments become blanks, keeping line breaks so that line numbers stay right.
    String text = source;
    LineCounter lines(text);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == String::npos ? text.size() : end + 2;
            if (end == String::npos)
                Log::Message(Log::LT_ERROR, "%s:%d: unterminated comment", source_path.c_str(), lines.LineOf(i));
            for (std::size_t k = i; k < stop; ++k)
                if (text[k] != '\n')
                    text[k] = ' ';
            i = stop - 1;
        }
    }
    std::size_t i = 0;
    int order = 0;
    while (i < text.size()) {
        const std::size_t open = text.find_first_of("{}", i);
        if (open == String::npos) {
            if (!Trim(text.substr(i)).empty())
                Log::Message(Log::LT_ERROR, "%s:%d: rule without a block", source_path.c_str(), lines.LineOf(i));
            break;
        }
        if (text[open] == '}') {
            // Only the brace and any text before it are skipped: no rule is cut short.
            Log::Message(Log::LT_WARNING, "%s:%d: unexpected '}' skipped", source_path.c_str(), lines.LineOf(open));
            i = open + 1;
            continue;
        }
        std::size_t close = open + 1;
        // Counts nested braces up to the one that closes this block, so that an at-rule with rules
        // inside it, or a nested block, is skipped as a whole and its inner rules are not read as
        // top-level ones.
        for (int depth = 1; close < text.size(); ++close) {
            depth += text[close] == '{' ? 1 : (text[close] == '}' ? -1 : 0);
            if (depth == 0)
                break;
        }
        if (close >= text.size()) {
            Log::Message(Log::LT_ERROR, "%s:%d: block not closed", source_path.c_str(), lines.LineOf(open));
            break;
        }
        const String selectors = Trim(text.substr(i, open - i));
        const String body = text.substr(open + 1, close - open - 1);
        const int line = lines.LineOf(open);
        i = close + 1;
        if (!selectors.empty() && selectors[0] == '@') {
            Log::Message(Log::LT_WARNING, "%s:%d: at-rule '%s' ignored", source_path.c_str(), line, selectors.c_str());
            continue;
        }
        if (body.find('{') != String::npos) {
            Log::Message(Log::LT_WARNING, "%s:%d: nested block", source_path.c_str(), line);
            continue;
        }
        std::vector<Selector> parsed;
        // One bad selector drops the whole rule, and so does an empty piece: "a,,b" gives nothing
        // for a or b.
        bool ok = !selectors.empty();
        for (const String& one : Split(selectors, ',')) {
            Selector selector;
            if (!ParseSelector(one, selector)) {
                ok = false;
                break;
            }
            parsed.push_back(std::move(selector));
        }
        if (!ok) {
            Log::Message(Log::LT_WARNING, "%s:%d: invalid selector '%s'", source_path.c_str(), line, selectors.c_str());
            continue;
        }
        std::vector<Declaration> declarations;
        ParseDeclarations(body, source_path, source_path + ":" + std::to_string(line), declarations);
        // Each selector becomes a rule with its own specificity and its own copy of the
        // declarations: "h1, h2" at the top of a sheet makes rules of order 0 and 1.
        for (Selector& selector : parsed)
            sheet->rules.push_back({std::move(selector), declarations, order++});
    }
    // Gathers the pseudo-classes of all parts but the last: "a:hover b" adds hover, "b:hover" does
    // not. StyleEngine restyles a whole subtree when one of these changes on its top element.
    for (const Rule& rule : sheet->rules)
        for (std::size_t i = 0; i + 1 < rule.selector.parts.size(); ++i)
            sheet->pseudo_of_ancestors |= rule.selector.parts[i].pseudo;
    return sheet;
}

} // namespace zrui::detail
