#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"
#include "zr_property/zr_vector.h"

#include <cstdint>
#include <string>

class zr_Render;

// Base of the drawable components: binds the entity's transform and look.
// The properties are read through their records at every use, so a whole value
// assigned after init is seen at once and nothing freed is read.
class zr_GfxComponent : public zr_Component {
public:
    std::string getType() override;
    // Binds position (0,0,0), scale (0,0), rotation 0, pivot (0.5,0.5),
    // colour 0xFFFFFFFF and depth (50 when missing, 0 when present but unset).
    void init() override;
    virtual void draw(zr_Render* render) = 0;

    // The bound values; only after init. z of the position picks the drawing
    // band and order.
    zr_Vector3& position() { return positionRecord->bound(zr_Vector3{0, 0, 0}); }
    double& rotation() { return rotationRecord->bound(0.0); }
    zr_Vector2& scale() { return scaleRecord->bound(zr_Vector2{0, 0}); }
    zr_Vector2& pivot() { return pivotRecord->bound(zr_Vector2{0.5f, 0.5f}); }
    std::uint32_t& colour() { return colourRecord->bound(std::uint32_t{0xFFFFFFFFu}); }
    double& depth() { return depthRecord->bound(0.0); }

protected:
    // The entity's records, set by init.
    zr_PropertyValue* positionRecord = nullptr;
    zr_PropertyValue* rotationRecord = nullptr;
    zr_PropertyValue* scaleRecord = nullptr;
    zr_PropertyValue* pivotRecord = nullptr;
    zr_PropertyValue* colourRecord = nullptr;
    zr_PropertyValue* depthRecord = nullptr;
};
