#pragma once

#include "zr_render/zr_polygon_piece.h"
#include "zr_render/zr_render_sink.h"
#include "zr_property/zr_vector.h"

#include "vexl/drawing_state.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class zr_GfxComponent;
class zr_PolygonComponent;
class zr_TextureComponent;
class zr_SpineComponent;
struct zr_GfxResource;
struct zr_TextureResource;

// The engine's batched renderer. Graphics components append textured triangles
// in scene units to one batch per texture page; a flush draws the batch through
// the sink in runs of equal tiling rectangle and colour, under the camera: a
// scene point p reaches the canvas as (p + camera × parallax) / zoom.
// Settings group "zr_render": "debug_draw". Main thread only.
class zr_Render {
public:
    // Vertices one batch holds; announcing more than fit flushes first.
    static constexpr unsigned batchCapacity = 8095;
    // What one polygon may draw: fill triangles, and edge and corner pieces each.
    static constexpr unsigned fillTriangleLimit = batchCapacity / 3;
    static constexpr unsigned pieceLimit = 1000;

    // sink null: the framework's drawing (needs the window; throws the shader
    // errors when the tiling program does not build).
    explicit zr_Render(std::unique_ptr<zr_RenderSink> sink = nullptr);
    ~zr_Render();
    zr_Render(const zr_Render&) = delete;
    zr_Render& operator=(const zr_Render&) = delete;

    // Announces count vertices sampling the image; flushes first when the page
    // changes or the batch would pass its capacity. False, with nothing changed,
    // when the image or its page is not there (still loading) or when count alone
    // passes the capacity; the caller appends its vertices only on true.
    bool addGeometry(const zr_GfxResource* image, unsigned count);
    // Appends one vertex of announced geometry; a vertex past the batch's room is
    // dropped with a log line.
    void addVertex(zr_Vector2 position, zr_Vector2 texCoord, zr_Vector2 tilingStart, zr_Vector2 tilingEnd,
                   vexl::Rgba colour);
    // Draws and empties the batch with the camera position times the factors.
    void flush(float parallaxX, float parallaxY);

    // One axis-aligned, opaque white quad of the image: the pivot (fractions of
    // the scaled size) lies at (x, y). Marks (x, y) with a debug cross when
    // "debug_draw" is set, drawn or not.
    void drawImage(const zr_GfxResource* image, float x, float y, float z, float scaleX, float scaleY, float pivotX,
                   float pivotY);
    // The graphics components' drawing, built with the components.
    // The texture component's image at its position, scale and pivot.
    void drawTexture(zr_TextureComponent* component);
    // The polygon's fill, then its border quads and its corner quads in outline
    // order. A fill of more than fillTriangleLimit triangles, or pieces past
    // pieceLimit, are refused with a log line.
    void drawPolygon(zr_PolygonComponent* component);
    // The visible attachments of the component's skeleton in draw order:
    // regions (two triangles) and meshes (up to 500 vertices) in skeleton x
    // slot x attachment colour. Bounding boxes are not drawn; nothing is drawn
    // before the skeleton exists.
    void drawSpine(zr_SpineComponent* component);
    // count vertices (whole triangles) sampling the image, untiled, opaque
    // white; announced like any other geometry. A count that is not a
    // multiple of 3 is refused with an assertion.
    void addTriangles(const zr_GfxResource* image, const zr_Vector2* positions, const zr_Vector2* texCoords,
                      int count);
    // A line from the first to the second point of the component's "vertices",
    // in the current transform, outside the batch.
    void drawVertexLine(zr_GfxComponent* component);

    // A screen point (virtual units from the canvas's top-left corner) as a
    // scene offset from the camera position: the camera position is not added.
    zr_Vector2 screenToWorld(float screenX, float screenY);

    // Debug drawing, at once and outside the batch. Lines from each point to the
    // next under the camera transform (no parallax), in the drawing colour; the
    // colour argument is not used.
    void drawDebugLines(const std::vector<zr_Vector2>& points, std::uint32_t colour);
    // A red cross 40 units wide at (x, y); z and the colour are not used.
    void drawDebugCross(float x, float y, float z, std::uint32_t colour);
    // A red circle of radius 30 around (x, y), without the camera transform.
    void drawDebugPoint(float x, float y);
    // The physics debug drawing's circle hook; draws nothing.
    void drawDebugCircle(float x, float y, float z, double radius, std::uint32_t colour);

    unsigned getBatchLength() const { return batchLength; }
    const zr_TextureResource* getCurrentTexture() const { return currentTexture; }
    zr_RenderSink& getSink() { return *sink; }

    // The camera zoom, written only by zr_Camera: a scene distance is divided by
    // it on screen.
    zr_Vector2 zoom{1.0f, 1.0f};
    bool debugDraw = false;

    // The one renderer, null outside the engine's start-up and shut-down.
    static inline zr_Render* instance = nullptr;

private:
    // Room for one vertex more than a batch uses.
    static constexpr unsigned room = batchCapacity + 1;

    std::unique_ptr<zr_RenderSink> sink;
    // The batch as parallel arrays.
    std::array<zr_Vector2, room> position;
    std::array<zr_Vector2, room> texCoord;
    std::array<zr_Vector2, room> tilingStart;
    std::array<zr_Vector2, room> tilingEnd;
    std::array<vexl::Rgba, room> colour;
    unsigned batchLength = 0;
    const zr_TextureResource* currentTexture = nullptr;
    std::vector<vexl::Vertex> runVertices; // one run's vertices, reused by every flush

    // Scratch of polygon drawing, reused by every polygon.
    std::vector<zr_Vector2> outline; // closed by a copy of its first point
    std::array<zr_PolygonPiece, pieceLimit> edgePieces;
    std::array<zr_PolygonPiece, pieceLimit> cornerPieces;
    std::array<float, 1000> worldVertices;  // one attachment's world points, x and y
};
