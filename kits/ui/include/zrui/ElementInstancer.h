#pragma once
// Makes and releases the elements of one tag; registered with Factory::RegisterElementInstancer.
#include "zrui/Dictionary.h"
#include "zrui/Element.h"

namespace zrui {

class ElementInstancer : public ReferenceCountable {
public:
    // New element with tag (one reference, owned by the caller), or null.
    virtual Element* InstanceElement(Element* parent, const String& tag, const XMLAttributes& attributes) = 0;
    // Frees an element this instancer made, when its last reference goes.
    virtual void ReleaseElement(Element* element) = 0;
    // Frees the instancer itself, when its last reference goes.
    virtual void Release() = 0;

protected:
    void OnReferenceDeactivate() override { Release(); }
};

// Instancer for an element class T constructible from its tag.
template <typename T> class ElementInstancerGeneric : public ElementInstancer {
public:
    Element* InstanceElement(Element*, const String& tag, const XMLAttributes&) override { return new T(tag); }
    void ReleaseElement(Element* element) override { delete element; }
    void Release() override { delete this; }
};

} // namespace zrui
