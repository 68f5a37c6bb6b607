#pragma once

#include "zr_property/zr_vector.h"

#include "vexl/drawing_state.h"
#include "vexl/texture.h"

#include <vector>

struct zr_TextureResource;

// Where the renderer's output goes: the framework's drawing in the game, a
// recorder in tests. Positions are scene units under the current transform.
class zr_RenderSink {
public:
    virtual ~zr_RenderSink() = default;

    // Draws until the matching popTransform map a scene point p to
    // (p + translation) / zoom.
    virtual void pushTransform(zr_Vector2 zoom, zr_Vector2 translation) = 0;
    virtual void popTransform() = 0;
    // One draw call: a triangle list sampling the page, repeating the page's
    // rectangle from tilingStart to tilingEnd, multiplied by the colour.
    virtual void drawRun(const zr_TextureResource& page, zr_Vector2 tilingStart, zr_Vector2 tilingEnd,
                         vexl::Rgba colour, const std::vector<vexl::Vertex>& vertices) = 0;
    // Clears the frame to black.
    virtual void clear() = 0;
    // The canvas in virtual units.
    virtual zr_Vector2 screenSize() = 0;
    // Debug shapes, drawn at once in the drawing colour.
    virtual void setDrawingColour(unsigned char red, unsigned char green, unsigned char blue) = 0;
    virtual void drawLine(zr_Vector2 from, zr_Vector2 to) = 0;
    virtual void drawCircle(zr_Vector2 centre, float radius) = 0;
};
