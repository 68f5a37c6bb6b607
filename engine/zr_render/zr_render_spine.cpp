/*
 * Walks a skeleton's slots in draw order and appends their attachments to the renderer's batch as
 * triangles. Each region or mesh carries its image as the renderer object; the image is announced
 * first, and only when accepted are the world points computed into the shared scratch array and
 * picked out by corner or index. An attachment whose page is not ready is skipped while the others
 * still draw. The scratch is overwritten by the next attachment, which is fine because addVertex
 * copies the values.
 */
#include "zr_render/zr_render.h"

#include "zr_gfx/zr_gfx.h"
#include "zr_log/zr_assert.h"
#include "zr_resource/src/zr_resourcetypes.h"
#include "zr_spine/src/components/zr_spine_component.h"

#include <zrspine/mesh_attachment.h>
#include <zrspine/region_attachment.h>
#include <zrspine/skeleton.h>
#include <zrspine/slot.h>

#include <algorithm>

// The renderer's skeleton drawing and the GFX manager's forwarder to it. They
// are built with the skeleton module, which sits above the renderer, so that
// the renderer's own library knows nothing of skeleton components.

namespace {

const char* const tag = "ZR_RENDER";
constexpr zr_Vector2 untiledStart{0.0f, 0.0f};
constexpr zr_Vector2 untiledEnd{1.0f, 1.0f};

// One channel of skeleton x slot x attachment colour as a byte, truncated.
unsigned char channel(float skeleton, float slot, float attachment) {
    // Clamped before the cast, since converting an out-of-range float to a byte is undefined. 1 x
    // 0.5 x 0.5 gives 63.75, stored as 63.
    return static_cast<unsigned char>(std::clamp(skeleton * slot * attachment, 0.0f, 1.0f) * 255.0f);
}

vexl::Rgba slotColour(const zrspine::Color& skeleton, const zrspine::Color& slot, const zrspine::Color& attachment) {
    return {channel(skeleton.r, slot.r, attachment.r), channel(skeleton.g, slot.g, attachment.g),
            channel(skeleton.b, slot.b, attachment.b), channel(skeleton.a, slot.a, attachment.a)};
}

} // namespace

void zr_Render::drawSpine(zr_SpineComponent* component) {
    // The component itself must not be null; only its skeleton may be missing.
    const zrspine::Skeleton* skeleton = component->getSkeleton();
    if (!skeleton) {
        return;
    }
    // Region corners as two triangles.
    static constexpr int regionCorners[6] = {0, 1, 3, 1, 3, 2};
    for (const zrspine::Slot* slot : skeleton->drawOrder()) {
        const zrspine::Attachment* attachment = slot->attachment();
        if (!attachment) {
            continue;
        }
        switch (attachment->type()) {
        case zrspine::AttachmentType::Region: {
            const auto& region = static_cast<const zrspine::RegionAttachment&>(*attachment);
            const auto* image = static_cast<const zr_GfxResource*>(region.rendererObject());
            if (!image || !addGeometry(image, 6)) {
                break;
            }
            // One tint serves the whole attachment, so neighbouring slots with equal tint on the
            // same page can share a draw call.
            const vexl::Rgba tint = slotColour(skeleton->color, slot->color, region.color);
            // Offset 0 and stride 2 pack the four corners as x, y pairs into the first 8 floats;
            // corner 3 is read from 6 and 7.
            region.computeWorldVertices(slot->bone(), worldVertices.data(), 0, 2);
            const std::array<float, 8>& uvs = region.uvs();
            for (const int corner : regionCorners) {
                addVertex({worldVertices[corner * 2], worldVertices[corner * 2 + 1]},
                          {uvs[corner * 2], uvs[corner * 2 + 1]}, untiledStart, untiledEnd, tint);
            }
            break;
        }
        case zrspine::AttachmentType::Mesh: {
            const auto& mesh = static_cast<const zrspine::MeshAttachment&>(*attachment);
            // The length counts floats, two per point, and must be checked before
            // computeWorldVertices fills the fixed array.
            if (mesh.worldVerticesLength > worldVertices.size()) {
                break;
            }
            const auto* image = static_cast<const zr_GfxResource*>(mesh.rendererObject());
            // Announces indices, not distinct points: a quad of 4 points and 6 indices takes 6
            // batch vertices.
            if (!addGeometry(image, static_cast<unsigned>(mesh.triangles.size()))) {
                break;
            }
            const vexl::Rgba tint = slotColour(skeleton->color, slot->color, mesh.color);
            mesh.computeWorldVertices(*slot, worldVertices.data());
            const std::vector<float>& uvs = mesh.uvs();
            for (const std::uint16_t index : mesh.triangles) {
                addVertex({worldVertices[index * 2], worldVertices[index * 2 + 1]}, {uvs[index * 2], uvs[index * 2 + 1]},
                          untiledStart, untiledEnd, tint);
            }
            break;
        }
        case zrspine::AttachmentType::BoundingBox:
        case zrspine::AttachmentType::LinkedMesh:
            break; // invisible, or drawn as the mesh it is
        default:
            ZR_ASSERT(tag, false, "Unknown zr_spine attachment type '%d'", static_cast<int>(attachment->type()));
            break;
        }
    }
}

void zr_GFXManager::drawSpine(zr_SpineComponent* comp) {
    // Only fills the batch; whatever is still held there appears with the next flush.
    renderer->drawSpine(comp);
}
