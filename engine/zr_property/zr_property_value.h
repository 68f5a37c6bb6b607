#pragma once

#include "zr_property/zr_string_hash.h"
#include "zr_property/zr_vector.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// Type ids of property values; each names its slot in the trait table.
enum zr_PropertyTypeId : std::uint32_t {
    ZR_TYPE_INT = 0,
    ZR_TYPE_UINT = 1,
    ZR_TYPE_BOOL = 2,
    ZR_TYPE_FLOAT = 3, // a second floating slot; values come out with ZR_TYPE_DOUBLE
    ZR_TYPE_DOUBLE = 4,
    ZR_TYPE_STRING = 5,
    ZR_TYPE_VECTOR2 = 6,
    ZR_TYPE_VECTOR3 = 7,
    ZR_TYPE_VECTOR4 = 8,
    ZR_TYPE_VOID = 9, // untyped pointer, not owned
    ZR_TYPE_VECTOR2_LIST = 10,
    ZR_TYPE_STRING_HASH = 11,
    ZR_TYPE_COUNT = 12
};

using zr_Vector2List = std::vector<zr_Vector2>;

// The value type stored for a C++ type, and its type id.
template <class T> struct zr_PropertyType;
template <> struct zr_PropertyType<std::int32_t> { using Stored = std::int32_t; static constexpr std::uint32_t id = ZR_TYPE_INT; };
template <> struct zr_PropertyType<std::uint32_t> { using Stored = std::uint32_t; static constexpr std::uint32_t id = ZR_TYPE_UINT; };
template <> struct zr_PropertyType<bool> { using Stored = bool; static constexpr std::uint32_t id = ZR_TYPE_BOOL; };
template <> struct zr_PropertyType<double> { using Stored = double; static constexpr std::uint32_t id = ZR_TYPE_DOUBLE; };
template <> struct zr_PropertyType<float> { using Stored = double; static constexpr std::uint32_t id = ZR_TYPE_DOUBLE; };
template <> struct zr_PropertyType<std::string> { using Stored = std::string; static constexpr std::uint32_t id = ZR_TYPE_STRING; };
template <> struct zr_PropertyType<zr_Vector2> { using Stored = zr_Vector2; static constexpr std::uint32_t id = ZR_TYPE_VECTOR2; };
template <> struct zr_PropertyType<zr_Vector3> { using Stored = zr_Vector3; static constexpr std::uint32_t id = ZR_TYPE_VECTOR3; };
template <> struct zr_PropertyType<zr_Vector4> { using Stored = zr_Vector4; static constexpr std::uint32_t id = ZR_TYPE_VECTOR4; };
template <> struct zr_PropertyType<void*> { using Stored = void*; static constexpr std::uint32_t id = ZR_TYPE_VOID; };
template <> struct zr_PropertyType<zr_Vector2List> { using Stored = zr_Vector2List; static constexpr std::uint32_t id = ZR_TYPE_VECTOR2_LIST; };
template <> struct zr_PropertyType<zr_StringHash> { using Stored = zr_StringHash; static constexpr std::uint32_t id = ZR_TYPE_STRING_HASH; };

// A C++ type that a property value can hold.
template <class T>
concept zr_PropertyValueType = requires { zr_PropertyType<std::decay_t<T>>::id; };

// One owned, typed value. Every type-dependent operation goes through the trait
// of its type id in zr_Object's table, which must exist for the value's whole life.
// Set exactly when it holds data.
class zr_PropertyValue {
public:
    zr_PropertyValue() = default;
    zr_PropertyValue(const zr_PropertyValue& other);
    zr_PropertyValue(zr_PropertyValue&& other) noexcept;
    zr_PropertyValue& operator=(const zr_PropertyValue& source);
    zr_PropertyValue& operator=(zr_PropertyValue&& source) noexcept;
    ~zr_PropertyValue();

    // A set value of the given value type (float is stored as a double).
    template <zr_PropertyValueType T>
    explicit zr_PropertyValue(const T& value) {
        setValue(value);
    }
    explicit zr_PropertyValue(const char* text) { setString(text); }

    // Replaces the content by a copy of the value; the type id follows the value.
    template <zr_PropertyValueType T>
    void setValue(const T& value) {
        using Info = zr_PropertyType<std::decay_t<T>>;
        using Stored = typename Info::Stored;
        Stored copy = static_cast<Stored>(value); // the value may live in this record's data
        clear();
        type = Info::id;
        data = new Stored(std::move(copy));
        set = true;
    }
    void setValue(const char* text) { setString(text); }
    // Stores a string (id 5); the text must not be null.
    void setString(const char* text) { setValue(std::string(text)); }
    void setDouble(double value) { setValue(value); }

    // The data as T, never reinterpreted: an unset value first gets the
    // fallback; a value of another type is converted when both are numbers
    // (through their text forms) and otherwise replaced by the fallback, and
    // the change is reported with the key (0 when the caller has none). The
    // reference lasts until a whole value is assigned again.
    template <zr_PropertyValueType T>
    typename zr_PropertyType<std::decay_t<T>>::Stored& bound(const T& fallback, std::uint32_t key = 0) {
        using Info = zr_PropertyType<std::decay_t<T>>;
        if (!set) {
            setValue(fallback);
        } else if (!holds(Info::id)) {
            retype(Info::id, zr_PropertyValue(fallback), key);
        }
        return getValue<typename Info::Stored>();
    }

    // Whether the value is set and its data is of the type id (slot 3 holds a
    // double as well).
    bool holds(std::uint32_t wanted) const {
        return set && (type == wanted || (wanted == ZR_TYPE_DOUBLE && type == ZR_TYPE_FLOAT));
    }

    // The data as the given type, unchecked: only for a set value of that type.
    template <class T>
    T& getValue() {
        static_assert(!std::is_same_v<T, float>, "floating values are held as double");
        return *static_cast<T*>(data);
    }
    template <class T>
    const T& getValue() const {
        static_assert(!std::is_same_v<T, float>, "floating values are held as double");
        return *static_cast<const T*>(data);
    }

    // Frees the data through the trait of the current type id and leaves the
    // value unset; the type id keeps its number.
    void clear();

private:
    void retype(std::uint32_t wanted, const zr_PropertyValue& fallback, std::uint32_t key);

public:
    void* data = nullptr;   // owned heap cell, null while unset
    std::uint32_t type = 0; // meaningless while unset
    bool set = false;
};
