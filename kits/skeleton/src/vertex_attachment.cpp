/*
 * Turns an attachment's vertices into world positions, through the slot's own bone or, when bones
 * is filled, as a weighted sum over several. Deform offsets on the slot take part only when their
 * length fits. Construction draws an id from a shared atomic counter, so attachments made on
 * different threads get distinct ids.
 */
#include "zrspine/vertex_attachment.h"

#include "zrspine/bone.h"
#include "zrspine/skeleton.h"
#include "zrspine/slot.h"

#include <atomic>

namespace zrspine {

namespace {
std::atomic<int> nextAttachmentId{1};
}

VertexAttachment::VertexAttachment(std::string name, AttachmentType type)
    : Attachment(std::move(name), type), id_(nextAttachmentId++)
{
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const
{
    computeWorldVertices(slot, 0, worldVerticesLength, out, 0, 2);
}

void VertexAttachment::computeWorldVertices(const Slot& slot, std::size_t start, std::size_t count, float* out,
                                            std::size_t offset, std::size_t stride) const
{
    // count is in floats, two per vertex: offset 0, count 8 and stride 5 give end 20, with
    // vertices written at 0, 5, 10 and 15.
    const std::size_t end = offset + (count / 2) * stride;
    // Deform offsets made for another vertex layout are ignored rather than read past their end.
    const std::size_t deformLength = bones.empty() ? vertices.size() : vertices.size() / 3 * 2;
    static const std::vector<float> none;
    const std::vector<float>& deform = slot.deform.size() == deformLength ? slot.deform : none;
    if (bones.empty()) {
        // Here deform holds whole positions that replace the vertices; the weighted path below
        // adds it to them instead.
        const std::vector<float>& source = deform.empty() ? vertices : deform;
        const Bone& bone = slot.bone();
        for (std::size_t v = start, w = offset; w < end; v += 2, w += stride) {
            const float vx = source[v];
            const float vy = source[v + 1];
            out[w] = vx * bone.a + vy * bone.b + bone.worldX;
            out[w + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // Skip the weights of the vertices before `start`.
    std::size_t v = 0;
    // bones holds, per vertex, a count and then that many bone indexes. With counts 2 and 1 and
    // start 4, v ends at 5 and skip at 3, so b starts at 9 (x, y, weight per influence) and f at 6
    // (x, y per influence).
    std::size_t skip = 0;
    for (std::size_t i = 0; i < start; i += 2) {
        const std::size_t n = static_cast<std::size_t>(bones[v]);
        v += n + 1;
        skip += n;
    }
    const auto& skeletonBones = slot.skeleton().bones();
    std::size_t b = skip * 3;
    std::size_t f = skip * 2;
    for (std::size_t w = offset; w < end; w += stride) {
        float wx = 0.0f;
        float wy = 0.0f;
        // The end of this vertex's run, read before ++v steps off the count.
        const std::size_t n = v + 1 + static_cast<std::size_t>(bones[v]);
        for (++v; v < n; ++v, b += 3) {
            const Bone& bone = *skeletonBones[static_cast<std::size_t>(bones[v])];
            float vx = vertices[b];
            float vy = vertices[b + 1];
            if (!deform.empty()) {
                vx += deform[f];
                vy += deform[f + 1];
                f += 2;
            }
            const float weight = vertices[b + 2];
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

} // namespace zrspine
