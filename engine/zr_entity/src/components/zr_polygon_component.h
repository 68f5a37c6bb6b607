#pragma once

#include "zr_entity/src/zr_gfx_component.h"
#include "zr_property/zr_property_value.h"

#include <array>
#include <vector>

struct zr_GfxResource;

// A ground polygon: the outline "vertices" (relative to the position) filled
// with one repeating image and dressed with border images by edge direction and
// corner images where a run of one direction begins. The fill is triangulated
// once, at init; the borders follow the current outline. The nine images are
// taken when the component registers and given back when it unregisters.
class zr_PolygonComponent : public zr_GfxComponent {
public:
    using Triangle = std::array<zr_Vector2, 3>;

    // The image name properties and the names an entity without them gets.
    struct ImageName {
        const char* property;
        const char* defaultName;
    };
    static constexpr ImageName top{"polygon.texture.top", "ground_top.png"};
    static constexpr ImageName bottom{"polygon.texture.bottom", "ground_bottom.png"};
    static constexpr ImageName left{"polygon.texture.left", "ground_left.png"};
    static constexpr ImageName right{"polygon.texture.right", "ground_right.png"};
    static constexpr ImageName fill{"polygon.texture.fill", "ground.png"};
    static constexpr ImageName topLeft{"polygon.texture.topLeft", "top_left.png"};
    static constexpr ImageName topRight{"polygon.texture.topRight", "top_right.png"};
    static constexpr ImageName bottomLeft{"polygon.texture.bottomLeft", "bottom_left.png"};
    static constexpr ImageName bottomRight{"polygon.texture.bottomRight", "bottom_right.png"};

    zr_PolygonComponent();
    ~zr_PolygonComponent() override;

    std::string getType() override;
    void update() override {}
    // Binds the transform, "vertices" and "zr_polygon.fixed_texture" and
    // triangulates the outline. An outline that cannot be triangulated gets no
    // fill (one log line); its borders still draw.
    void init() override;
    // Joins the GFX manager and the update list, then takes every image whose
    // name is not empty. An unknown name throws the resource manager's error.
    void registerComponent() override;
    // Leaves both lists and gives every image back.
    void unregisterComponent() override;
    void draw(zr_Render* render) override;

    // The images, null when absent or while unregistered.
    const zr_GfxResource* getFillTexture() const { return images[fillSlot]; }
    const zr_GfxResource* getTopTexture() const { return images[topSlot]; }
    const zr_GfxResource* getBottomTexture() const { return images[bottomSlot]; }
    const zr_GfxResource* getLeftTexture() const { return images[leftSlot]; }
    const zr_GfxResource* getRightTexture() const { return images[rightSlot]; }
    const zr_GfxResource* getTopLeftTexture() const { return images[topLeftSlot]; }
    const zr_GfxResource* getTopRightTexture() const { return images[topRightSlot]; }
    const zr_GfxResource* getBottomLeftTexture() const { return images[bottomLeftSlot]; }
    const zr_GfxResource* getBottomRightTexture() const { return images[bottomRightSlot]; }
    bool isFixedTexture() const;
    // The current outline, valid until "vertices" is assigned again; empty before init.
    const zr_Vector2List& getVertices() const;
    const std::vector<Triangle>& getTriangles() const { return triangles; }

private:
    enum Slot { topSlot, bottomSlot, leftSlot, rightSlot, fillSlot, topLeftSlot, topRightSlot, bottomLeftSlot,
                bottomRightSlot, slotCount };

    static inline const zr_Vector2List noVertices{};

    std::array<zr_GfxResource*, slotCount> images{};
    std::vector<Triangle> triangles;
    // Read at every use: a whole value assigned after init replaces the storage.
    zr_PropertyValue* verticesRecord = nullptr;
    zr_PropertyValue* fixedTextureRecord = nullptr;
};
