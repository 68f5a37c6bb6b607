/*
 * Stores each render call with its arguments in calls, in order, so that tests can ask what was
 * drawn. LoadTexture and GenerateTexture take handles from one counter and enter them in textures,
 * generated ones also in pixels; ReleaseTexture removes them from both. Quads turns recorded
 * geometry into rectangles, and QuadsOf and GlyphQuads filter these through the two maps as they
 * stand at that moment, so ask before the textures are released.
 */
#include "RecordingRenderInterface.h"

#include <algorithm>

namespace zrui::testing {

void RecordingRenderInterface::RenderGeometry(Vertex* vertices, int num_vertices, int* indices, int num_indices,
                                              TextureHandle texture, const Vector2f& translation) {
    Call call;
    call.kind = Call::GEOMETRY;
    // The arrays are copied because the record outlives the call, after which the caller may reuse
    // or free them.
    call.vertices.assign(vertices, vertices + num_vertices);
    call.indices.assign(indices, indices + num_indices);
    call.texture = texture;
    call.translation = translation;
    calls.push_back(std::move(call));
}

void RecordingRenderInterface::EnableScissorRegion(bool enable) {
    Call call;
    call.kind = Call::ENABLE_SCISSOR;
    call.enable = enable;
    calls.push_back(std::move(call));
}

void RecordingRenderInterface::SetScissorRegion(int x, int y, int width, int height) {
    Call call;
    call.kind = Call::SET_SCISSOR;
    call.x = x;
    call.y = y;
    call.width = width;
    call.height = height;
    calls.push_back(std::move(call));
}

bool RecordingRenderInterface::LoadTexture(TextureHandle& texture_handle, Vector2i& texture_dimensions,
                                           const String& source) {
    Call call;
    call.kind = Call::LOAD_TEXTURE;
    call.source = source;
    // A request for an unknown image is still recorded, with texture 0, and leaves the caller's
    // handle and dimensions untouched.
    auto found = images_.find(source);
    if (found == images_.end()) {
        calls.push_back(std::move(call));
        return false;
    }
    // Handles count up from 1 and are not reused after a release, so an old recorded call cannot
    // seem to use a newer texture.
    texture_handle = next_++;
    texture_dimensions = found->second;
    textures[texture_handle] = {source, found->second};
    call.texture = texture_handle;
    call.dimensions = found->second;
    calls.push_back(std::move(call));
    return true;
}

bool RecordingRenderInterface::GenerateTexture(TextureHandle& texture_handle, const unsigned char* source,
                                               const Vector2i& source_dimensions) {
    texture_handle = next_++;
    textures[texture_handle] = {String(), source_dimensions};
    // Four bytes per pixel: a 3 x 2 texture copies 24. Widening before the multiplication keeps
    // large sizes from overflowing an int.
    pixels[texture_handle].assign(source, source + static_cast<std::size_t>(source_dimensions.x) *
                                                       static_cast<std::size_t>(source_dimensions.y) * 4);
    Call call;
    call.kind = Call::GENERATE_TEXTURE;
    call.texture = texture_handle;
    call.dimensions = source_dimensions;
    calls.push_back(std::move(call));
    return true;
}

void RecordingRenderInterface::ReleaseTexture(TextureHandle texture_handle) {
    textures.erase(texture_handle);
    pixels.erase(texture_handle);
    Call call;
    call.kind = Call::RELEASE_TEXTURE;
    call.texture = texture_handle;
    calls.push_back(std::move(call));
}

std::vector<RecordingRenderInterface::Quad> RecordingRenderInterface::Quads() const {
    std::vector<Quad> quads;
    for (const Call& call : calls) {
        if (call.kind != Call::GEOMETRY)
            continue;
        // Vertices are read in fours, the first and third being opposite corners, and the indices
        // are ignored. Ten vertices give two quads, from 0 and 4; the last two are dropped.
        for (std::size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
            const Vertex& tl = call.vertices[i];
            const Vertex& br = call.vertices[i + 2];
            quads.push_back({tl.position.x + call.translation.x, tl.position.y + call.translation.y,
                             br.position.x + call.translation.x, br.position.y + call.translation.y, call.texture});
        }
    }
    return quads;
}

std::vector<RecordingRenderInterface::Quad> RecordingRenderInterface::QuadsOf(const String& source) const {
    std::vector<Quad> out;
    for (const Quad& q : Quads())
        if (SourceOf(q.texture) == source)
            out.push_back(q);
    return out;
}

std::vector<RecordingRenderInterface::Quad> RecordingRenderInterface::GlyphQuads() const {
    std::vector<Quad> out;
    // Loaded images have no entry in pixels, which is what tells glyph quads apart from them.
    for (const Quad& q : Quads())
        if (pixels.count(q.texture))
            out.push_back(q);
    return out;
}

int RecordingRenderInterface::Count(Call::Kind kind) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.kind == kind; }));
}

String RecordingRenderInterface::SourceOf(TextureHandle texture) const {
    auto found = textures.find(texture);
    // A released or unknown handle gives the same empty string as a generated texture.
    return found == textures.end() ? String() : found->second.first;
}

} // namespace zrui::testing
