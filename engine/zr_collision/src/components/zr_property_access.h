#pragma once

#include "zr_entity/src/zr_entity.h"
#include "zr_property/zr_property_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Reads of entity properties that the physics code shares. A record assigned a
// value of another type by other code is read as well as its type allows.
namespace zr_PropertyAccess {

// The value of a bound record, checked as zr_PropertyValue::bound does.
template <class T>
typename zr_PropertyType<T>::Stored& bound(zr_PropertyValue& record, const T& fallback) {
    return record.bound(fallback);
}

// A double as T without undefined conversion: held at T's range, and NaN, which no
// integer holds, gives the fallback.
template <class T>
T fromDouble(double value, T fallback) {
    if constexpr (std::is_same_v<T, bool>) {
        return value != 0.0;
    } else if constexpr (std::is_integral_v<T>) {
        if (std::isnan(value)) {
            return fallback;
        }
        // The top bound rounds up to a power of two for 64-bit T: reaching it is out of range.
        if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        if (value <= static_cast<double>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        return static_cast<T>(value);
    } else {
        const double most = static_cast<double>(std::numeric_limits<T>::max());
        return static_cast<T>(std::isnan(value) ? value : std::clamp(value, -most, most));
    }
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
        return fromDouble(record.getValue<double>(), fallback);
    default:
        return fallback;
    }
}

} // namespace zr_PropertyAccess
