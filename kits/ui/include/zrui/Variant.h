#pragma once
// A small tagged value (int, float, text or untyped pointer) for event parameters and attributes.
#include "zrui/Types.h"

#include <variant>

namespace zrui {

class Variant {
public:
    enum Type { NONE, INT, FLOAT, STRING, VOIDPTR };

    Variant() = default;
    Variant(int value) : value_(value) {}
    Variant(float value) : value_(value) {}
    Variant(double value) : value_(static_cast<float>(value)) {}
    Variant(const String& value) : value_(value) {}
    Variant(const char* value) : value_(String(value)) {}
    Variant(void* value) : value_(value) {}

    Type GetType() const { return static_cast<Type>(value_.index()); }

    // Converting read: an int stays, a float is truncated toward zero, a text is read
    // as a decimal number; NONE gives 0 / empty / null.
    template <typename T> T Get() const;

    bool operator==(const Variant& other) const { return value_ == other.value_; }

private:
    std::variant<std::monostate, int, float, String, void*> value_;
};

template <> int Variant::Get<int>() const;
template <> unsigned int Variant::Get<unsigned int>() const;
template <> bool Variant::Get<bool>() const;
template <> float Variant::Get<float>() const;
template <> double Variant::Get<double>() const;
template <> String Variant::Get<String>() const;
template <> void* Variant::Get<void*>() const;

} // namespace zrui
