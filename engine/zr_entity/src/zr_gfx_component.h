#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_vector.h"

#include <cstdint>
#include <string>

class zr_Render;

// Base of the drawable components: binds the entity's transform and look.
class zr_GfxComponent : public zr_Component {
public:
    std::string getType() override;
    // Binds position (0,0,0), scale (0,0), rotation 0, pivot (0.5,0.5),
    // colour 0xFFFFFFFF and depth (50 when missing, 0 when present but unset).
    void init() override;
    virtual void draw(zr_Render* render) = 0;

    zr_Vector3* position = nullptr; // z picks the drawing band and order
    double* rotation = nullptr;
    zr_Vector2* scale = nullptr;
    zr_Vector2* pivot = nullptr;
    std::uint32_t* colour = nullptr;
    double* depth = nullptr;
};
