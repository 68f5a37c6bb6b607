#pragma once

#include "zrspine/attachment.h"

#include <cstddef>
#include <vector>

namespace zrspine {

class Slot;

// An attachment made of vertices, either bound to the slot's bone or weighted over several bones.
class VertexAttachment : public Attachment {
public:
    // Unweighted: empty. Weighted: for each vertex, the bone count n followed by n bone indices.
    std::vector<int> bones;
    // Unweighted: x, y per vertex in the slot bone's space. Weighted: x, y, weight per bone and vertex.
    std::vector<float> vertices;
    // Number of floats of the world vertices (two per vertex).
    std::size_t worldVerticesLength = 0;
    // Deform keys made for this attachment apply to the attachment named here (itself unless linked).
    const VertexAttachment* deformAttachment = this;

    int id() const { return id_; }
    bool weighted() const { return !bones.empty(); }

    // Writes the world positions of `count` floats of vertices, starting at float `start`, into out[offset],
    // out[offset + stride], ... (x and y at each place), using the slot's bone and deform offsets.
    void computeWorldVertices(const Slot& slot, std::size_t start, std::size_t count, float* out, std::size_t offset,
                              std::size_t stride) const;
    // All vertices, packed x, y.
    void computeWorldVertices(const Slot& slot, float* out) const;

protected:
    VertexAttachment(std::string name, AttachmentType type);

private:
    int id_;
};

} // namespace zrspine
