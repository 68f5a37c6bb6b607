#pragma once

#include <string>

class zr_PropertyValue;

// Type-dependent operations of property values; one stateless trait per type id.
class zr_ObjectTrait {
public:
    virtual ~zr_ObjectTrait() = default;
    // Appends the value's text form to the buffer and returns the whole buffer.
    // The value must be set.
    virtual std::string toString(const zr_PropertyValue& value, std::string& buffer);
    // Reads the text and replaces the value's content with it.
    virtual void fromString(zr_PropertyValue& value, const std::string& text);
    // Frees the value's data cell; clearing the fields is the caller's part.
    virtual void destroy(zr_PropertyValue& value);
    // Makes the target a copy of the set source (which may be the target itself).
    virtual void assign(zr_PropertyValue& target, const zr_PropertyValue& source);
};

// The traits of type ids 0 to 11 (ids 3 and 4 share zr_FloatTrait).

class zr_IntTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_UintTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_BoolTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

// Holds a double and always gives its results type id 4.
class zr_FloatTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_StringTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_Vector2Trait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_Vector3Trait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_Vector4Trait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

// An untyped pointer that the value does not own; it has no text form.
class zr_VoidTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_Vector_Vector2Trait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};

class zr_StringHashTrait : public zr_ObjectTrait {
public:
    std::string toString(const zr_PropertyValue& value, std::string& buffer) override;
    void fromString(zr_PropertyValue& value, const std::string& text) override;
    void destroy(zr_PropertyValue& value) override;
    void assign(zr_PropertyValue& target, const zr_PropertyValue& source) override;
};
