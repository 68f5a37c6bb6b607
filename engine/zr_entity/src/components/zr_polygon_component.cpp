/*
 * Keeps what the renderer needs to draw a filled, bordered outline: fill triangles, nine image
 * pointers and two bound property records. init binds the records and builds the triangles,
 * registerComponent takes the images and unregisterComponent gives them back. draw only hands the
 * component to zr_Render::drawPolygon, which reads everything through the getters.
 */
#include "zr_entity/src/components/zr_polygon_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_render/zr_render.h"

#include <zrtri/triangulate.h>

namespace {

// Pairs an index into images with the property that names the image for it.
struct Taken {
    int slot;
    zr_PolygonComponent::ImageName name;
};

} // namespace

zr_PolygonComponent::zr_PolygonComponent() {
    priority = 50;
}

zr_PolygonComponent::~zr_PolygonComponent() = default;

std::string zr_PolygonComponent::getType() {
    return "zr_PolygonComponent";
}

void zr_PolygonComponent::init() {
    zr_GfxComponent::init();
    // Must precede getVertices below, which returns the empty noVertices while the record is null.
    verticesRecord = entity->bindRecord("vertices", zr_Vector2List{});

    const zr_Vector2List& vertices = getVertices();
    std::vector<zrtri::Point> outline;
    outline.reserve(vertices.size());
    for (const zr_Vector2& point : vertices) {
        outline.push_back({point.x, point.y});
    }
    // Without this a second init would add its triangles to the old ones.
    triangles.clear();
    for (const zrtri::Triangle& triangle : zrtri::triangulate(outline)) {
        Triangle& stored = triangles.emplace_back();
        for (std::size_t i = 0; i < 3; ++i) {
            stored[i] = {static_cast<float>(triangle.points[i].x), static_cast<float>(triangle.points[i].y)};
        }
    }
    if (triangles.empty()) {
        ZR_LOG(3, "zr_PolygonComponent", "Outline of %zu points cannot be triangulated: drawn without fill",
               vertices.size());
    }

    fixedTextureRecord = entity->bindRecord("zr_polygon.fixed_texture", false);
}

void zr_PolygonComponent::registerComponent() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->addComponent(this);
    }
    zr_EntityManager::instance->addComponent(this);

    // The order in which the images are taken.
    static constexpr std::array<Taken, slotCount> taking{{
        {topSlot, top}, {fillSlot, fill}, {bottomSlot, bottom}, {leftSlot, left}, {rightSlot, right},
        {topLeftSlot, topLeft}, {topRightSlot, topRight}, {bottomLeftSlot, bottomLeft},
        {bottomRightSlot, bottomRight},
    }};
    for (const Taken& take : taking) {
        const std::string name = *entity->bindProperty(take.name.property, std::string(take.name.defaultName));
        // An empty name leaves the slot null, and drawPolygon then leaves out the parts that use
        // that image.
        if (!name.empty()) {
            zr_Resource::instance->getGfx(name, images[take.slot]);
        }
    }
}

void zr_PolygonComponent::unregisterComponent() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->removeComponent(this);
    }
    zr_EntityManager::instance->removeComponent(this);

    for (const int slot : {topSlot, leftSlot, bottomSlot, rightSlot, fillSlot, topLeftSlot, topRightSlot,
                           bottomLeftSlot, bottomRightSlot}) {
        zr_Resource::releaseGfx(images[slot]);
        // Nulling keeps the getters from returning an image that was given back, and a second call
        // from releasing it again.
        images[slot] = nullptr;
    }
}

bool zr_PolygonComponent::isFixedTexture() const {
    return fixedTextureRecord && fixedTextureRecord->bound(false);
}

const zr_Vector2List& zr_PolygonComponent::getVertices() const {
    // The result is a reference, so the case without a record needs an object that outlives the
    // call.
    return verticesRecord ? verticesRecord->bound(zr_Vector2List{}) : noVertices;
}

void zr_PolygonComponent::draw(zr_Render* render) {
    render->drawPolygon(this);
}
