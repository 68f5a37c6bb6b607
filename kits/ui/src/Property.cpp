/*
 * Turns style text into typed values and keeps the registry of the definitions that do so. A
 * definition holds an ordered list of parsers, and the first one to accept the text decides the
 * unit of the resulting Property, which points back at its definition. Definitions live in the
 * core state, found by lower-case name or by an id that is their index there. The built-in set is
 * registered through the same public calls, its ids kept for direct lookup. Shorthands are not
 * registered: they are split into longhand names and values first.
 */
#include "zrui/Property.h"

#include "CoreState.h"
#include "StringUtil.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zrui {

// The unit is dropped, so 12px and 12em both give 12; a caller to whom that matters must look at
// unit first. A keyword gives its index, and a string that doesn't start with a number gives 0.
template <> float Property::Get<float>() const {
    switch (unit) {
    case NUMBER:
    case PX:
    case EM:
    case PERCENT: return number;
    case KEYWORD: return static_cast<float>(keyword);
    case STRING: return static_cast<float>(std::atof(text.c_str()));
    default: return 0.0f;
    }
}

template <> int Property::Get<int>() const {
    // Read as an integer directly, since going through float would round large values: "16777217"
    // would come back as 16777216.
    if (unit == STRING)
        return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    // Rounds toward zero, so -2.7 gives -2.
    return static_cast<int>(std::trunc(Get<float>()));
}

// A keyword is false when it is the first in its parser's list, and text such as "true" is false
// too, as it reads as the number 0.
template <> bool Property::Get<bool>() const { return Get<float>() != 0.0f; }

template <> String Property::Get<String>() const {
    if (unit == STRING || unit == KEYWORD)
        return text;
    return ToString();
}

String Property::ToString() const {
    std::ostringstream out;
    switch (unit) {
    case KEYWORD:
    case STRING: return text;
    // The stream's default precision keeps six significant digits, here and in the units below.
    case NUMBER: out << number; break;
    case PX: out << number << "px"; break;
    case EM: out << number << "em"; break;
    case PERCENT: out << number << "%"; break;
    default: break;
    }
    return out.str();
}

PropertyDefinition::PropertyDefinition(const String& name, const String& default_value, bool inherited,
                                       bool forces_layout)
    : name_(name), default_text_(default_value), inherited_(inherited), forces_layout_(forces_layout) {
    // There are no parsers yet, so the default stays raw text until AddParser adds one that
    // accepts it.
    default_ = Property(default_value, Property::STRING);
    // Properties carry this address, so a definition has to stay where it was built; the registry
    // holds each one by pointer for that.
    default_.definition = this;
}

PropertyDefinition& PropertyDefinition::AddParser(const String& parser_name, const String& parser_parameters) {
    Parser parser{detail::ToLower(parser_name), {}};
    if (parser.name == "keyword") {
        for (const String& word : detail::Split(parser_parameters, ','))
            parser.keywords.push_back(detail::ToLower(detail::Trim(word)));
    }
    // Order counts: ParseValue tries parsers as they were added, and the first match wins.
    parsers_.push_back(std::move(parser));
    // The default is read by the parsers known so far.
    Property parsed;
    // When no parser accepts the default text yet, the previous default stays.
    if (ParseValue(parsed, default_text_))
        default_ = parsed;
    default_.definition = this;
    return *this;
}

namespace {

// Reads a decimal number followed by a unit suffix; false when there is no number.
bool ReadNumber(const String& text, float& number, String& suffix) {
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtof(begin, &end);
    if (end == begin)
        return false;
    // For "1.5em" strtof stops before the "e", as no exponent digits follow, which leaves "em" as
    // the suffix.
    suffix = detail::ToLower(String(end));
    // Turns away "inf", "nan" and numbers too large for a float.
    return std::isfinite(number);
}

} // namespace

// Property is written only on a match, so it keeps its old value when this returns false.
bool PropertyDefinition::ParseValue(Property& property, const String& raw) const {
    const String value = detail::Trim(raw);
    for (const Parser& parser : parsers_) {
        float number = 0.0f;
        String suffix;
        if (parser.name == "number") {
            if (ReadNumber(value, number, suffix) && suffix.empty()) {
                property = Property(number, Property::NUMBER);
                property.definition = this;
                return true;
            }
        } else if (parser.name == "length" || parser.name == "length_percent") {
            if (!ReadNumber(value, number, suffix))
                continue;
            Property::Unit unit = Property::UNKNOWN;
            // A bare number counts as pixels: "12" becomes 12px. An unknown suffix, or "%" under
            // plain "length", leaves the unit UNKNOWN and the next parser gets its turn.
            if (suffix.empty() || suffix == "px")
                unit = Property::PX;
            else if (suffix == "em")
                unit = Property::EM;
            else if (suffix == "%" && parser.name == "length_percent")
                unit = Property::PERCENT;
            if (unit != Property::UNKNOWN) {
                property = Property(number, unit);
                property.definition = this;
                return true;
            }
        } else if (parser.name == "keyword") {
            const String lower = detail::ToLower(value);
            for (std::size_t i = 0; i < parser.keywords.size(); ++i) {
                if (parser.keywords[i] == lower) {
                    property = Property(lower, Property::KEYWORD);
                    // The index is what the numeric getters return, so reordering a registered
                    // keyword list changes those values: "relative" is 1 in "static, relative,
                    // absolute".
                    property.keyword = static_cast<int>(i);
                    property.definition = this;
                    return true;
                }
            }
        } else if (parser.name == "string") {
            String text = value;
            // Strips one matching pair of quotes. The size check keeps a lone quote from counting
            // as both ends.
            if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
                text = text.substr(1, text.size() - 2);
            property = Property(text, Property::STRING);
            property.definition = this;
            // This parser accepts any text, even empty, so parsers added after it are never
            // reached.
            return true;
        }
    }
    return false;
}

PropertyDefinition& StyleSheetSpecification::RegisterProperty(const String& property_name,
                                                              const String& default_value, bool inherited,
                                                              bool forces_layout) {
    detail::CoreState& core = detail::Core();
    const String name = detail::ToLower(property_name);
    auto definition = std::make_unique<PropertyDefinition>(name, default_value, inherited, forces_layout);
    auto found = core.property_index.find(name);
    if (found != core.property_index.end()) {
        // Registering a name again keeps its id but destroys the old definition, so references and
        // definition pointers to the old one must not be used afterwards.
        definition->SetId(found->second);
        core.properties[found->second] = std::move(definition);
        return *core.properties[found->second];
    }
    const int id = static_cast<int>(core.properties.size());
    definition->SetId(id);
    core.properties.push_back(std::move(definition));
    core.property_index[name] = id;
    return *core.properties.back();
}

const PropertyDefinition* StyleSheetSpecification::GetProperty(const String& property_name) {
    detail::CoreState& core = detail::Core();
    auto found = core.property_index.find(detail::ToLower(property_name));
    return found == core.property_index.end() ? nullptr : core.properties[found->second].get();
}

namespace detail {

void RegisterBuiltinProperties() {
    using S = StyleSheetSpecification;
    PropertyIds& ids = Core().ids;
    // Null keywords leave only lengths and percentages, so "auto" is refused for padding but
    // accepted for margins.
    auto length = [](const char* name, const char* def, bool inherited, const char* keywords) {
        PropertyDefinition& d = S::RegisterProperty(name, def, inherited, true);
        if (keywords)
            d.AddParser("keyword", keywords);
        d.AddParser("length_percent");
        return d.GetId();
    };
    auto keyword = [](const char* name, const char* def, bool inherited, const char* keywords) {
        return S::RegisterProperty(name, def, inherited, true).AddParser("keyword", keywords).GetId();
    };
    ids.display = keyword("display", "inline", false, "none, block, inline, inline-block");
    ids.position = keyword("position", "static", false, "static, relative, absolute");
    ids.top = length("top", "auto", false, "auto");
    ids.right = length("right", "auto", false, "auto");
    ids.bottom = length("bottom", "auto", false, "auto");
    ids.left = length("left", "auto", false, "auto");
    ids.width = length("width", "auto", false, "auto");
    ids.height = length("height", "auto", false, "auto");
    ids.min_width = length("min-width", "0", false, nullptr);
    ids.min_height = length("min-height", "0", false, nullptr);
    ids.max_width = length("max-width", "none", false, "none");
    ids.max_height = length("max-height", "none", false, "none");
    const char* const sides[] = {"top", "right", "bottom", "left"};
    for (int i = 0; i < 4; ++i) {
        // Indices run top, right, bottom, left, the order LonghandsOf uses as well.
        ids.margin[i] = length(("margin-" + String(sides[i])).c_str(), "0", false, "auto");
        ids.padding[i] = length(("padding-" + String(sides[i])).c_str(), "0", false, nullptr);
    }
    ids.font_size = length("font-size", "12", true, nullptr);
    ids.font_family = S::RegisterProperty("font-family", "", true, true).AddParser("string").GetId();
    // "number" must come first: "1.2" then stays a plain number, where length_percent would make
    // it 1.2px. "20px" fails the first for its suffix and reaches the second.
    ids.line_height =
        S::RegisterProperty("line-height", "1.2", true, true).AddParser("number").AddParser("length_percent").GetId();
    ids.text_align = keyword("text-align", "left", true, "left, right, center");
    ids.overflow_x = keyword("overflow-x", "visible", false, "visible, hidden, auto, scroll");
    ids.overflow_y = keyword("overflow-y", "visible", false, "visible, hidden, auto, scroll");
    ids.visibility = keyword("visibility", "visible", true, "visible, hidden");
    // The one built-in property registered as not forcing layout.
    ids.background_image = S::RegisterProperty("background-image", "", false, false).AddParser("string").GetId();
    ids.tab_index = keyword("tab-index", "none", false, "none, auto");
}

// A name that is no shorthand comes back alone, trimmed and in lower case, without a check that it
// is registered.
std::vector<String> LonghandsOf(const String& name) {
    const String lower = ToLower(Trim(name));
    if (lower == "margin" || lower == "padding")
        return {lower + "-top", lower + "-right", lower + "-bottom", lower + "-left"};
    if (lower == "overflow")
        return {"overflow-x", "overflow-y"};
    return {lower};
}

// An ordinary property, or a shorthand with no values or too many, comes back as one pair with its
// value untouched.
std::vector<std::pair<String, String>> ExpandShorthand(const String& name, const String& value) {
    const std::vector<String> longhands = LonghandsOf(name);
    std::vector<String> v = SplitBlanks(value);
    std::vector<std::pair<String, String>> out;
    if (longhands.size() == 4 && !v.empty() && v.size() <= 4) {
        // One to four values, clockwise from the top, missing ones copied from the opposite side.
        if (v.size() == 1)
            v = {v[0], v[0], v[0], v[0]};
        else if (v.size() == 2)
            v = {v[0], v[1], v[0], v[1]};
        else if (v.size() == 3)
            v = {v[0], v[1], v[2], v[1]};
        // For margin, "1px 2px 3px" gives top 1px, right 2px, bottom 3px and left 2px.
        for (std::size_t i = 0; i < 4; ++i)
            out.emplace_back(longhands[i], v[i]);
    } else if (longhands.size() == 2 && (v.size() == 1 || v.size() == 2)) {
        out.emplace_back(longhands[0], v[0]);
        // With a single value, front and back are the same, so both axes get it; "hidden auto"
        // sets x to hidden and y to auto.
        out.emplace_back(longhands[1], v.back());
    } else {
        // Unparseable shorthands are reported by the caller under their own name.
        out.emplace_back(ToLower(Trim(name)), value);
    }
    return out;
}

} // namespace detail
} // namespace zrui
