/*
 * Gathers textured triangles of one atlas page in parallel arrays and passes them to the sink in
 * few draw calls. A caller announces its vertices with addGeometry, appends that many with
 * addVertex only when the answer is true, and flush cuts the batch into runs. Camera and zoom are
 * read when flushing, not when appending, so a layer with its own parallax has to be flushed
 * before the next one starts. Debug shapes skip the batch and reach the sink ahead of triangles
 * still waiting in it.
 */
#include "zr_render/zr_render.h"

#include "zr_camera/zr_camera.h"
#include "zr_render/zr_gl_render_sink.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_gfx_component.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const group = "zr_render";
const char* const tag = "ZR_RENDER";
constexpr vexl::Rgba white{255, 255, 255, 255};
constexpr zr_Vector2 untiledStart{0.0f, 0.0f};
constexpr zr_Vector2 untiledEnd{1.0f, 1.0f};

// Values equal up to float noise must not split a run.
std::int32_t keyPart(float value) {
    // Truncates to steps of 1/10000: 0.25 and 0.25003 both give 2500. Neighbouring colour bytes
    // lie about 39 steps apart, so they stay distinct.
    return static_cast<std::int32_t>(value * 10000.0f);
}

zr_Vector2 cameraPosition() {
    return zr_Camera::instance ? zr_Camera::instance->getPosition() : zr_Vector2{};
}

} // namespace

zr_Render::zr_Render(std::unique_ptr<zr_RenderSink> sink) : sink(std::move(sink)) {
    // The parameter hides the member and is empty after the move, so the member must be reached
    // through this.
    if (!this->sink) {
        this->sink = std::make_unique<zr_GLRenderSink>();
    }
    // No run is longer than the batch arrays, so flush never reallocates this vector.
    runVertices.reserve(room);
    // Dereferenced unchecked: the persistence object must exist before the renderer is built.
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(group);
    debugDraw = settings.loadValue(group, "debug_draw", false);
    settings.freeGroup(group);
}

zr_Render::~zr_Render() = default;

bool zr_Render::addGeometry(const zr_GfxResource* image, unsigned count) {
    if (!image || !image->texture || !image->texture->sprite) {
        return false;
    }
    if (count > batchCapacity) {
        ZR_LOG(4, tag, "Too many vertices: %u announced, a batch holds %u.", count, batchCapacity);
        return false;
    }
    if (currentTexture && currentTexture != image->texture) {
        flush(1.0f, 1.0f);
    } else if (batchLength + count > batchCapacity) {
        // With 8089 vertices held, 6 more make 8095 and still fit; with 8090 held, the old batch
        // is drawn first. These implicit flushes use parallax 1.
        flush(1.0f, 1.0f);
    }
    // Assigned after the flushes, because a flush that draws resets it to null.
    currentTexture = image->texture;
    return true;
}

void zr_Render::addVertex(zr_Vector2 vertexPosition, zr_Vector2 vertexTexCoord, zr_Vector2 vertexTilingStart,
                          zr_Vector2 vertexTilingEnd, vexl::Rgba vertexColour) {
    if (batchLength >= room) {
        ZR_LOG(4, tag, "Vertex dropped: the batch is full.");
        return;
    }
    position[batchLength] = vertexPosition;
    texCoord[batchLength] = vertexTexCoord;
    tilingStart[batchLength] = vertexTilingStart;
    tilingEnd[batchLength] = vertexTilingEnd;
    colour[batchLength] = vertexColour;
    ++batchLength;
}

void zr_Render::flush(float parallaxX, float parallaxY) {
    if (batchLength == 0) {
        return;
    }
    // Vertices appended without an accepted announcement have no page to sample and are discarded.
    if (!currentTexture) {
        batchLength = 0;
        return;
    }
    const zr_Vector2 camera = cameraPosition();
    // With camera x 100, parallax 0.5 and zoom 2, a point at x 50 lands at (50 + 50) / 2 = 50. A
    // factor of 0 makes the layer ignore the camera.
    sink->pushTransform(zoom, {camera.x * parallaxX, camera.y * parallaxY});

    using RunKey = std::array<std::int32_t, 8>;
    const auto keyOf = [this](unsigned vertex) {
        const vexl::Rgba& c = colour[vertex];
        return RunKey{keyPart(tilingStart[vertex].x), keyPart(tilingStart[vertex].y),
                      keyPart(tilingEnd[vertex].x),   keyPart(tilingEnd[vertex].y),
                      keyPart(c.red / 255.0f),        keyPart(c.green / 255.0f),
                      keyPart(c.blue / 255.0f),       keyPart(c.alpha / 255.0f)};
    };
    const auto drawRun = [this](unsigned from, unsigned to) {
        runVertices.clear();
        for (unsigned i = from; i < to; ++i) {
            runVertices.push_back({position[i].x, position[i].y, texCoord[i].x, texCoord[i].y});
        }
        // The run's last vertex gives its uniforms.
        const unsigned last = to - 1;
        sink->drawRun(*currentTexture, tilingStart[last], tilingEnd[last], colour[last], runVertices);
    };

    // Leaves out a trailing partial triangle: 8 vertices give an end of 6, and 2 give 0, which
    // draws nothing.
    const unsigned end = batchLength - batchLength % 3;
    unsigned runStart = 0;
    RunKey runKey = keyOf(0);
    // Only the first vertex of each triangle is compared, so a triangle is never cut, and its
    // three vertices must share tiling and colour. For triangles keyed A, A, B the change shows at
    // vertex 6: 0 to 5 are drawn there, 6 to 8 after the loop.
    for (unsigned first = 3; first < end; first += 3) {
        const RunKey key = keyOf(first);
        if (key != runKey) {
            drawRun(runStart, first);
            runStart = first;
            runKey = key;
        }
    }
    if (runStart < end) {
        drawRun(runStart, end);
    }

    batchLength = 0;
    currentTexture = nullptr;
    sink->popTransform();
}

void zr_Render::drawImage(const zr_GfxResource* image, float x, float y, float z, float scaleX, float scaleY,
                          float pivotX, float pivotY) {
    if (addGeometry(image, 6)) {
        const float width = static_cast<float>(image->w) * scaleX;
        const float height = static_cast<float>(image->h) * scaleY;
        // An image 64 wide at scale 0.5 is 32 wide; with pivot 0.25 at x 100 it spans 92 to 124.
        const float left = x - width * pivotX;
        const float right = left + width;
        const float top = y - height * pivotY;
        const float bottom = top + height;
        // The pairs run top left, bottom left, bottom right, top right, so the last two swap
        // places against the vertex order below.
        const std::array<float, 8>& uv = image->uv;
        const zr_Vector2 tl{uv[0], uv[1]};
        const zr_Vector2 bl{uv[2], uv[3]};
        const zr_Vector2 br{uv[4], uv[5]};
        const zr_Vector2 tr{uv[6], uv[7]};
        addVertex({left, top}, tl, untiledStart, untiledEnd, white);
        addVertex({left, bottom}, bl, untiledStart, untiledEnd, white);
        addVertex({right, top}, tr, untiledStart, untiledEnd, white);
        addVertex({left, bottom}, bl, untiledStart, untiledEnd, white);
        addVertex({right, top}, tr, untiledStart, untiledEnd, white);
        addVertex({right, bottom}, br, untiledStart, untiledEnd, white);
    }
    if (debugDraw) {
        drawDebugCross(x, y, z, 0xFF0000FFu);
    }
}

void zr_Render::addTriangles(const zr_GfxResource* image, const zr_Vector2* positions, const zr_Vector2* texCoords,
                             int count) {
    // A run of the batch is split every three vertices: a partial triangle
    // would pair with the next caller's vertices.
    ZR_ASSERT(tag, count <= 0 || count % 3 == 0, "%d vertices are no whole triangles", count);
    // Tested before addGeometry, so a refused count cannot flush or change the batch, and a
    // negative one never reaches the unsigned cast.
    if (count <= 0 || count % 3 != 0 || !addGeometry(image, static_cast<unsigned>(count))) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        addVertex(positions[i], texCoords[i], untiledStart, untiledEnd, white);
    }
}

void zr_Render::drawVertexLine(zr_GfxComponent* component) {
    if (!component || !component->entity || !component->entity->hasProperty("vertices")) {
        return;
    }
    const zr_PropertyValue& vertices = component->entity->getProperty("vertices");
    // The type has to be confirmed before the value is read as a point list.
    if (!vertices.set || vertices.type != ZR_TYPE_VECTOR2_LIST) {
        return;
    }
    const zr_Vector2List& points = vertices.getValue<zr_Vector2List>();
    if (points.size() < 2) {
        return;
    }
    sink->drawLine(points[0], points[1]);
}

zr_Vector2 zr_Render::screenToWorld(float screenX, float screenY) {
    const zr_Vector2 size = sink->screenSize();
    // The larger canvas side counts as the width. On 1280 by 720 with zoom 2, (640, 360) gives (0,
    // 0) and (740, 360) gives (200, 0).
    const float larger = std::max(size.x, size.y);
    const float smaller = std::min(size.x, size.y);
    return {(screenX - larger / 2.0f) * zoom.x, (screenY - smaller / 2.0f) * zoom.y};
}

void zr_Render::drawDebugLines(const std::vector<zr_Vector2>& points, std::uint32_t) {
    if (points.size() < 2) {
        return;
    }
    sink->pushTransform(zoom, cameraPosition());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        sink->drawLine(points[i], points[i + 1]);
    }
    sink->popTransform();
}

void zr_Render::drawDebugCross(float x, float y, float, std::uint32_t colourArgument) {
    // Set here because drawDebugLines ignores its colour argument.
    sink->setDrawingColour(255, 0, 0);
    drawDebugLines({{x - 20.0f, y}, {x + 20.0f, y}}, colourArgument);
    drawDebugLines({{x, y - 20.0f}, {x, y + 20.0f}}, colourArgument);
}

void zr_Render::drawDebugPoint(float x, float y) {
    sink->setDrawingColour(255, 0, 0);
    sink->drawCircle({x, y}, 30.0f);
}

void zr_Render::drawDebugCircle(float, float, float, double, std::uint32_t) {}
