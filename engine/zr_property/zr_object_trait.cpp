/*
 * Implements, for each stored type, how a property value is written, read, freed and copied.
 * Reading and copying both end in store, which frees the old content through the trait of the old
 * type id and then installs a new heap cell with the new id. Writing and copying go through
 * valueOf, an unchecked cast, so the caller must pick the trait that matches the value's type id.
 * The traits have no state of their own; numbers pass through zr_NumberText, and vectors are split
 * at colons by the small helpers.
 */
#include "zr_property/zr_object_trait.h"

#include "zr_property/zr_number_text.h"
#include "zr_property/zr_property_value.h"

#include <string_view>

namespace {

// The cell must be deleted as the type it was created with, since deleting through void* would be
// undefined and would skip destructors such as that of std::string.
template <class T>
void destroyAs(zr_PropertyValue& value) {
    delete static_cast<T*>(value.data);
}

// Replaces the target's content: the new value is already a copy, so a target
// that was the source stays valid.
template <class T>
void store(zr_PropertyValue& target, T value, std::uint32_t type) {
    // clear looks up the trait by the type id still in the target, so it must run before the new
    // id is written. The set flag comes last: if the allocation throws, the target is left unset
    // with null data.
    target.clear();
    target.type = type;
    target.data = new T(std::move(value));
    target.set = true;
}

// Needs a set value whose cell really holds a T; neither is checked here.
template <class T>
const T& valueOf(const zr_PropertyValue& value) {
    return *static_cast<const T*>(value.data);
}

// The text is added to what the buffer already holds, and the result is a copy of the whole
// buffer, not just the new part.
std::string appended(std::string& buffer, const std::string& text) {
    buffer += text;
    return buffer;
}

// One decimal is kept, so a vector does not survive a round trip exactly: 2.34 is written as "2.3"
// and read back as 2.3.
std::string component(float value) {
    return zr_NumberText::writeDouble(static_cast<double>(value));
}

// Reading stops at the first character that does not continue the number, so callers may pass the
// rest of the text, later colons included.
float readComponent(std::string_view text) {
    return static_cast<float>(zr_NumberText::readDouble(text));
}

// The text after the n-th colon (1-based), or the whole text when there are fewer.
std::string_view afterColon(std::string_view text, int n) {
    std::size_t at = std::string_view::npos;
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
        at = text.find(':', from);
        if (at == std::string_view::npos) {
            return text;
        }
        from = at + 1;
    }
    return text.substr(from);
}

std::string_view afterLastColon(std::string_view text) {
    const std::size_t at = text.rfind(':');
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

} // namespace

// The base operations do nothing, so a trait that overrides none of them leaves both buffer and
// value as they were.
std::string zr_ObjectTrait::toString(const zr_PropertyValue&, std::string& buffer) {
    return buffer;
}
void zr_ObjectTrait::fromString(zr_PropertyValue&, const std::string&) {}
void zr_ObjectTrait::destroy(zr_PropertyValue&) {}
void zr_ObjectTrait::assign(zr_PropertyValue&, const zr_PropertyValue&) {}

// Signed integer.
std::string zr_IntTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, std::to_string(valueOf<std::int32_t>(value)));
}
// The previous content may be of any type or unset; afterwards the value is a set integer, 0 when
// the text has no number.
void zr_IntTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    store(value, zr_NumberText::readInt(text), ZR_TYPE_INT);
}
void zr_IntTrait::destroy(zr_PropertyValue& value) {
    destroyAs<std::int32_t>(value);
}
void zr_IntTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<std::int32_t>(source), ZR_TYPE_INT);
}

// Unsigned integer.
std::string zr_UintTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, std::to_string(valueOf<std::uint32_t>(value)));
}
void zr_UintTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    store(value, zr_NumberText::readUint(text), ZR_TYPE_UINT);
}
void zr_UintTrait::destroy(zr_PropertyValue& value) {
    destroyAs<std::uint32_t>(value);
}
void zr_UintTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<std::uint32_t>(source), ZR_TYPE_UINT);
}

// Bool: written 1 or 0, read as an integer compared with 0.
std::string zr_BoolTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, valueOf<bool>(value) ? "1" : "0");
}
// Only digits count: "2" gives true, while the word "true" has no number and gives false.
void zr_BoolTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    store(value, zr_NumberText::readInt(text) != 0, ZR_TYPE_BOOL);
}
void zr_BoolTrait::destroy(zr_PropertyValue& value) {
    destroyAs<bool>(value);
}
void zr_BoolTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<bool>(source), ZR_TYPE_BOOL);
}

// Floating point.
std::string zr_FloatTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, zr_NumberText::writeDouble(valueOf<double>(value)));
}
void zr_FloatTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    store(value, zr_NumberText::readDouble(text), ZR_TYPE_DOUBLE);
}
void zr_FloatTrait::destroy(zr_PropertyValue& value) {
    destroyAs<double>(value);
}
// A source with type id 3 yields a target with type id 4; both ids use a double cell, so the cast
// holds for either.
void zr_FloatTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<double>(source), ZR_TYPE_DOUBLE);
}

// String, taken whole.
std::string zr_StringTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, valueOf<std::string>(value));
}
void zr_StringTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    // The copy is complete before store clears the target, so the text may even be the string held
    // in that target.
    store(value, std::string(text), ZR_TYPE_STRING);
}
void zr_StringTrait::destroy(zr_PropertyValue& value) {
    destroyAs<std::string>(value);
}
void zr_StringTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<std::string>(source), ZR_TYPE_STRING);
}

// x:y; a text without a colon gives both from its start.
std::string zr_Vector2Trait::toString(const zr_PropertyValue& value, std::string& buffer) {
    const auto& v = valueOf<zr_Vector2>(value);
    return appended(buffer, component(v.x) + ":" + component(v.y));
}
// "1:2" gives (1, 2), and "3" gives (3, 3).
void zr_Vector2Trait::fromString(zr_PropertyValue& value, const std::string& text) {
    const zr_Vector2 v{readComponent(text), readComponent(afterColon(text, 1))};
    store(value, v, ZR_TYPE_VECTOR2);
}
void zr_Vector2Trait::destroy(zr_PropertyValue& value) {
    destroyAs<zr_Vector2>(value);
}
void zr_Vector2Trait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<zr_Vector2>(source), ZR_TYPE_VECTOR2);
}

// x:y:z; y after the first colon, z after the last, each from the start when missing.
std::string zr_Vector3Trait::toString(const zr_PropertyValue& value, std::string& buffer) {
    const auto& v = valueOf<zr_Vector3>(value);
    return appended(buffer, component(v.x) + ":" + component(v.y) + ":" + component(v.z));
}
// With only one colon, the first and the last are the same: "1:2" gives (1, 2, 2). "5" gives 5
// three times.
void zr_Vector3Trait::fromString(zr_PropertyValue& value, const std::string& text) {
    const zr_Vector3 v{readComponent(text), readComponent(afterColon(text, 1)),
                       readComponent(afterLastColon(text))};
    store(value, v, ZR_TYPE_VECTOR3);
}
void zr_Vector3Trait::destroy(zr_PropertyValue& value) {
    destroyAs<zr_Vector3>(value);
}
void zr_Vector3Trait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<zr_Vector3>(source), ZR_TYPE_VECTOR3);
}

// x:y:z:w; y and z after the first and second colon, w after the last, each
// from the start when that colon is missing.
std::string zr_Vector4Trait::toString(const zr_PropertyValue& value, std::string& buffer) {
    const auto& v = valueOf<zr_Vector4>(value);
    return appended(buffer, component(v.x) + ":" + component(v.y) + ":" + component(v.z) + ":" +
                                component(v.w));
}
// Short texts fill up unevenly: "1:2:3" gives (1, 2, 3, 3), but "1:2" gives (1, 2, 1, 2), because
// z falls back to the start while w still finds a last colon.
void zr_Vector4Trait::fromString(zr_PropertyValue& value, const std::string& text) {
    const zr_Vector4 v{readComponent(text), readComponent(afterColon(text, 1)),
                       readComponent(afterColon(text, 2)), readComponent(afterLastColon(text))};
    store(value, v, ZR_TYPE_VECTOR4);
}
void zr_Vector4Trait::destroy(zr_PropertyValue& value) {
    destroyAs<zr_Vector4>(value);
}
void zr_Vector4Trait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<zr_Vector4>(source), ZR_TYPE_VECTOR4);
}

// Untyped pointer: no text form; reading leaves the value untouched.
std::string zr_VoidTrait::toString(const zr_PropertyValue&, std::string& buffer) {
    return buffer;
}
void zr_VoidTrait::fromString(zr_PropertyValue&, const std::string&) {}
// Frees only the cell that stores the pointer; the object pointed to is left alone.
void zr_VoidTrait::destroy(zr_PropertyValue& value) {
    destroyAs<void*>(value);
}
// The target gets its own cell but the same pointer, so both values refer to one object.
void zr_VoidTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<void*>(source), ZR_TYPE_VOID);
}

// Points as "x:y" each followed by one blank.
std::string zr_Vector_Vector2Trait::toString(const zr_PropertyValue& value, std::string& buffer) {
    std::string text;
    for (const zr_Vector2& point : valueOf<zr_Vector2List>(value)) {
        text += component(point.x) + ":" + component(point.y) + " ";
    }
    return appended(buffer, text);
}
void zr_Vector_Vector2Trait::fromString(zr_PropertyValue& value, const std::string& text) {
    zr_Vector2List points;
    std::string_view rest = text;
    // Each round takes one point and everything up to and including the next blank, so the text
    // shrinks until it is empty. The single trailing blank that toString writes leaves nothing
    // behind and adds no extra point.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view x = rest.substr(0, colon);
        // Without a colon nothing is removed, so x and y are read from the same text: "7" gives
        // the point (7, 7).
        if (colon != std::string_view::npos) {
            rest.remove_prefix(colon + 1);
        }
        const std::size_t blank = rest.find(' ');
        const std::string_view y = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        points.push_back({readComponent(x), readComponent(y)});
    }
    store(value, std::move(points), ZR_TYPE_VECTOR2_LIST);
}
void zr_Vector_Vector2Trait::destroy(zr_PropertyValue& value) {
    destroyAs<zr_Vector2List>(value);
}
void zr_Vector_Vector2Trait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<zr_Vector2List>(source), ZR_TYPE_VECTOR2_LIST);
}

// The hash as unsigned digits.
std::string zr_StringHashTrait::toString(const zr_PropertyValue& value, std::string& buffer) {
    return appended(buffer, std::to_string(valueOf<zr_StringHash>(value).GetHash()));
}
// The digits are taken as the hash number itself and the text is not hashed. A name without
// leading digits therefore passes 0 on.
void zr_StringHashTrait::fromString(zr_PropertyValue& value, const std::string& text) {
    store(value, zr_StringHash(zr_NumberText::readUint(text)), ZR_TYPE_STRING_HASH);
}
void zr_StringHashTrait::destroy(zr_PropertyValue& value) {
    destroyAs<zr_StringHash>(value);
}
void zr_StringHashTrait::assign(zr_PropertyValue& target, const zr_PropertyValue& source) {
    store(target, valueOf<zr_StringHash>(source), ZR_TYPE_STRING_HASH);
}
