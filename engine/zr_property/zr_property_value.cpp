#include "zr_property/zr_property_value.h"

#include "zr_property/zr_object.h"
#include "zr_property/zr_object_trait.h"

zr_PropertyValue::zr_PropertyValue(const zr_PropertyValue& other) {
    if (other.set) {
        if (zr_ObjectTrait* trait = zr_Object::trait(other.type)) {
            trait->assign(*this, other);
        }
    }
}

zr_PropertyValue::zr_PropertyValue(zr_PropertyValue&& other) noexcept
    : data(other.data), type(other.type), set(other.set) {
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

void zr_PropertyValue::clear() {
    set = false;
    if (data) {
        if (zr_ObjectTrait* trait = zr_Object::trait(type)) {
            trait->destroy(*this);
        }
        data = nullptr;
    }
}
