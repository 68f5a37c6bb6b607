/*
 * Manages the lifetime of a value's heap cell: copies go through the source type's trait, moves
 * hand the cell over, and clear frees it. The trait table must be filled throughout, because even
 * the destructor looks up a trait when there is data.
 */
#include "zr_property/zr_property_value.h"

#include "zr_property/zr_object.h"
#include "zr_property/zr_object_trait.h"
#include "zr_log/zr_assert.h"

#include <string>

zr_PropertyValue::zr_PropertyValue(const zr_PropertyValue& other) {
    if (other.set) {
        if (zr_ObjectTrait* trait = zr_Object::trait(other.type)) {
            trait->assign(*this, other);
        }
    }
}

zr_PropertyValue::zr_PropertyValue(zr_PropertyValue&& other) noexcept
    : data(other.data), type(other.type), set(other.set) {
    // Without this both objects would free the same cell.
    other.data = nullptr;
    other.set = false;
}

zr_PropertyValue& zr_PropertyValue::operator=(const zr_PropertyValue& source) {
    if (&source == this) {
        return *this;
    }
    clear();
    if (source.set) {
        if (zr_ObjectTrait* trait = zr_Object::trait(source.type)) {
            trait->assign(*this, source);
        }
    }
    return *this;
}

zr_PropertyValue& zr_PropertyValue::operator=(zr_PropertyValue&& source) noexcept {
    if (&source != this) {
        clear();
        data = source.data;
        type = source.type;
        set = source.set;
        source.data = nullptr;
        source.set = false;
    }
    return *this;
}

zr_PropertyValue::~zr_PropertyValue() {
    clear();
}

// The type id must still be the one the cell was created with, since it selects the trait that
// deletes it.
void zr_PropertyValue::clear() {
    set = false;
    if (data) {
        if (zr_ObjectTrait* trait = zr_Object::trait(type)) {
            trait->destroy(*this);
        }
        data = nullptr;
    }
}

namespace {

bool isNumber(std::uint32_t type) {
    switch (type) {
    case ZR_TYPE_INT:
    case ZR_TYPE_UINT:
    case ZR_TYPE_BOOL:
    case ZR_TYPE_FLOAT:
    case ZR_TYPE_DOUBLE:
        return true;
    default:
        return false;
    }
}

} // namespace

void zr_PropertyValue::retype(std::uint32_t wanted, const zr_PropertyValue& fallback, std::uint32_t key) {
    zr_ObjectTrait* from = zr_Object::trait(type);
    zr_ObjectTrait* to = zr_Object::trait(wanted);
    const bool convertible = from && to && isNumber(type) && isNumber(wanted);
    ZR_ASSERT("ZR_PROPERTY", holds(wanted), "Property %u holds type %u, used as type %u: %s", key, type, wanted,
              convertible ? "converted" : "replaced by the default");
    if (convertible) {
        // Going through text rounds to one decimal first: a double 2.97 becomes "3.0" and then the
        // integer 3, where a cast would give 2. Out-of-range numbers are clamped, so unsigned
        // 4000000000 becomes the integer 2147483647.
        std::string text;
        from->toString(*this, text);
        to->fromString(*this, text);
    } else {
        *this = fallback;
    }
}
