#pragma once

#include "zr_entity/src/zr_entity.h"
#include "zr_property/zr_property_value.h"

#include <cstdint>

// Reads of entity properties that the physics code shares. A record assigned a
// value of another type by other code is read as well as its type allows.
namespace zr_PropertyAccess {

// The value of a bound record, checked as zr_PropertyValue::bound does.
template <class T>
typename zr_PropertyType<T>::Stored& bound(zr_PropertyValue& record, const T& fallback) {
    return record.bound(fallback);
}

// A numeric (or bool) property as T; created with the fallback when missing or
// unset, the fallback when it holds no number.
template <class T>
T number(zr_Entity& entity, zr_StringHash key, T fallback) {
    zr_PropertyValue& record = entity.getProperty(key);
    if (!record.set) {
        record.setValue(fallback);
        return fallback;
    }
    switch (record.type) {
    case ZR_TYPE_INT:
        return static_cast<T>(record.getValue<std::int32_t>());
    case ZR_TYPE_UINT:
        return static_cast<T>(record.getValue<std::uint32_t>());
    case ZR_TYPE_BOOL:
        return static_cast<T>(record.getValue<bool>());
    case ZR_TYPE_FLOAT:
    case ZR_TYPE_DOUBLE:
        return static_cast<T>(record.getValue<double>());
    default:
        return fallback;
    }
}

} // namespace zr_PropertyAccess
