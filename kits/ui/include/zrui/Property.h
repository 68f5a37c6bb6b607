#pragma once
// A parsed style value, its definition and the registry of known properties.
#include "zrui/Types.h"

#include <vector>

namespace zrui {

class PropertyDefinition;

class Property {
public:
    enum Unit { UNKNOWN = 0, KEYWORD, STRING, NUMBER, PX, EM, PERCENT };

    Property() = default;
    Property(float value, Unit unit) : unit(unit), number(value) {}
    Property(const String& value, Unit unit) : unit(unit), text(value) {}

    // Typed read: numbers convert, a text is read as a decimal number, a keyword gives its
    // index as a number and its name as a text.
    template <typename T> T Get() const;
    // The value as written in a style sheet ("12px", "1.5em", "auto").
    String ToString() const;
    bool operator==(const Property& o) const {
        return unit == o.unit && number == o.number && text == o.text && keyword == o.keyword;
    }

    Unit unit = UNKNOWN;
    float number = 0.0f;
    String text;     // STRING value or KEYWORD name
    int keyword = 0; // KEYWORD index in its parser's list
    const PropertyDefinition* definition = nullptr;
};

template <> int Property::Get<int>() const;
template <> float Property::Get<float>() const;
template <> bool Property::Get<bool>() const;
template <> String Property::Get<String>() const;

// A known style property: default, inheritance and the parsers that read its text.
class PropertyDefinition {
public:
    PropertyDefinition(const String& name, const String& default_value, bool inherited, bool forces_layout);

    // Adds a parser: "number" (unitless), "length" (px, em; a bare number is px),
    // "length_percent" (length or %), "keyword" (parser_parameters lists the words, comma
    // separated) or "string" (any text; quotes are stripped). Parsers are tried in order.
    PropertyDefinition& AddParser(const String& parser_name, const String& parser_parameters = "");
    // Reads text through the parsers; false when none accepts it.
    bool ParseValue(Property& property, const String& value) const;

    const String& GetName() const { return name_; }
    const Property* GetDefaultValue() const { return &default_; }
    bool IsInherited() const { return inherited_; }
    bool IsLayoutForced() const { return forces_layout_; }
    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }

private:
    struct Parser {
        String name;
        std::vector<String> keywords;
    };
    String name_;
    String default_text_;
    Property default_;
    bool inherited_;
    bool forces_layout_;
    int id_ = -1;
    std::vector<Parser> parsers_;
};

// The registry of properties; the kit registers its own at Initialise, the host adds more.
class StyleSheetSpecification {
public:
    // Registers (or replaces) a property; add parsers to the returned definition.
    static PropertyDefinition& RegisterProperty(const String& property_name, const String& default_value,
                                                bool inherited, bool forces_layout);
    // The definition of a property, or null.
    static const PropertyDefinition* GetProperty(const String& property_name);
};

} // namespace zrui
