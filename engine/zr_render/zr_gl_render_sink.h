#pragma once

#include "zr_render/zr_render_sink.h"

#include "vexl/shader.h"
#include "vexl/shader_program.h"

// The renderer's output through the framework: runs are drawn with the page's
// sprite and the tiling program, which repeats a rectangle of an atlas page.
// Needs the window's GL context.
class zr_GLRenderSink : public zr_RenderSink {
public:
    // Compiles and links the tiling program; throws the framework's shader
    // errors with the driver's log.
    zr_GLRenderSink();

    void pushTransform(zr_Vector2 zoom, zr_Vector2 translation) override;
    void popTransform() override;
    // A page whose sprite is gone draws nothing.
    void drawRun(const zr_TextureResource& page, zr_Vector2 tilingStart, zr_Vector2 tilingEnd, vexl::Rgba colour,
                 const std::vector<vexl::Vertex>& vertices) override;
    void clear() override;
    zr_Vector2 screenSize() override;
    void setDrawingColour(unsigned char red, unsigned char green, unsigned char blue) override;
    void drawLine(zr_Vector2 from, zr_Vector2 to) override;
    void drawCircle(zr_Vector2 centre, float radius) override;

    // The tiling fragment shader's source.
    static const char* const fragmentSource;

private:
    vexl::Shader fragment;
    vexl::ShaderProgram program;
    GLint startLocation;
    GLint endLocation;
    GLint colorLocation;
};
