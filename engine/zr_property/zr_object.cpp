/*
 * Fills, empties and reads the static trait table through which property values reach their
 * type-dependent operations. createTraits must run before any lookup, and destroyTraits only after
 * the last value holding data is gone, since freeing that data needs its trait.
 */
#include "zr_property/zr_object.h"

#include "zr_property/zr_object_trait.h"
#include "zr_property/zr_property_value.h"
#include "zr_log/zr_assert.h"

zr_ObjectTrait* zr_Object::traits[zr_Object::slotCount] = {};

void zr_Object::createTraits() {
    traits[ZR_TYPE_INT] = new zr_IntTrait;
    traits[ZR_TYPE_UINT] = new zr_UintTrait;
    traits[ZR_TYPE_BOOL] = new zr_BoolTrait;
    traits[ZR_TYPE_FLOAT] = new zr_FloatTrait;
    // A separate object from slot 3, because destroyTraits deletes each slot by itself.
    traits[ZR_TYPE_DOUBLE] = new zr_FloatTrait;
    traits[ZR_TYPE_STRING] = new zr_StringTrait;
    traits[ZR_TYPE_VECTOR2] = new zr_Vector2Trait;
    traits[ZR_TYPE_VECTOR3] = new zr_Vector3Trait;
    traits[ZR_TYPE_VECTOR4] = new zr_Vector4Trait;
    traits[ZR_TYPE_VOID] = new zr_VoidTrait;
    traits[ZR_TYPE_VECTOR2_LIST] = new zr_Vector_Vector2Trait;
    traits[ZR_TYPE_STRING_HASH] = new zr_StringHashTrait;
}

void zr_Object::destroyTraits() {
    for (zr_ObjectTrait*& slot : traits) {
        delete slot;
        slot = nullptr;
    }
}

zr_ObjectTrait* zr_Object::trait(std::uint32_t type) {
    zr_ObjectTrait* found = type < slotCount ? traits[type] : nullptr;
    ZR_ASSERT("ZR_OBJECT", found != nullptr, "No trait for type id %u", type);
    return found;
}
