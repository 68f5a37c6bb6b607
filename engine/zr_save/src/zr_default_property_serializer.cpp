/*
 * Turns a property value into one text made of type id, colon and value, and back again. The
 * conversion of the value itself is left to the trait that zr_Object returns for the type id.
 */
#include "zr_save/src/zr_default_property_serializer.h"

#include "zr_property/zr_number_text.h"
#include "zr_property/zr_object.h"
#include "zr_property/zr_object_trait.h"
#include "zr_property/zr_property_value.h"
#include "zr_log/zr_assert.h"

#include <string_view>

void zr_DefaultPropertySerializer::load(pugi::xml_node element, std::uint32_t, zr_PropertyValue& value) {
    const std::string data = element.attribute("data").as_string();
    // Cleared before the checks, so an early return leaves no old value behind.
    value.clear();
    const std::size_t colon = data.find(':');
    const std::string_view typeText = std::string_view(data).substr(0, colon);
    // Only the first colon splits: "4:a:b" gives the type text "4" and the value text "a:b".
    const std::string valueText = colon == std::string::npos ? data : data.substr(colon + 1);

    // A damaged file may name any type: only the registered ids are trusted.
    const bool hasText = typeText.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
    const std::int32_t type = zr_NumberText::readInt(typeText);
    if (!hasText || type < 0 || type >= static_cast<std::int32_t>(ZR_TYPE_COUNT)) {
        ZR_ASSERT("ZR_SAVE", false, "Unknown property type '%.*s'", static_cast<int>(typeText.size()),
                  typeText.data());
        return;
    }
    if (zr_ObjectTrait* trait = zr_Object::trait(static_cast<std::uint32_t>(type))) {
        trait->fromString(value, valueText);
    }
}

void zr_DefaultPropertySerializer::save(pugi::xml_node element, std::uint32_t key, const zr_PropertyValue& value) {
    if (!value.set) {
        return;
    }
    // Looked up before the first attribute is added, so a type without a trait leaves the element
    // as it was.
    zr_ObjectTrait* trait = zr_Object::trait(value.type);
    if (!trait) {
        return;
    }
    element.append_attribute("id").set_value(std::to_string(key).c_str());
    std::string buffer = std::to_string(value.type) + ":";
    element.append_attribute("data").set_value(trait->toString(value, buffer).c_str());
}

std::string zr_DefaultPropertySerializer::Type() {
    return "default";
}
