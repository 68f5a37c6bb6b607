#include "zr_render/zr_gl_render_sink.h"

#include "zr_resource/src/zr_resourcetypes.h"

#include "vexl/color.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/sprite.h"

// A fragment samples the page at fract(mod(texCoord, end - start) + start):
// coordinates past the rectangle wrap around inside it. The coordinate is
// interpolated at the centroid, as the vertex shader gives it, so a
// multisampled edge fragment never lands past the edge and wraps to the
// opposite one.
const char* const zr_GLRenderSink::fragmentSource =
    "#version 300 es\n"
    "uniform sampler2D tex;\n"
    "uniform mediump vec2 start;\n"
    "uniform mediump vec2 end;\n"
    "uniform lowp vec4 color;\n"
    "\n"
    "centroid in highp vec2 texCoord;\n"
    "\n"
    "out lowp vec4 outColor;\n"
    "\n"
    "void main() {\n"
    "\toutColor = texture(\n"
    "        tex, fract(\n"
    "            (\n"
    "                mod(\n"
    "                    texCoord, end - start\n"
    "                )\n"
    "                // vec2(\n"
    "                //     clamp(texCoord.x, (end - start).x * 12.f, (end - start).x * 13.f),\n"
    "                //     clamp(texCoord.y, 0.f, (end - start).y)\n"
    "                // )\n"
    "            ) + start\n"
    "        )\n"
    "    ) * color;\n"
    "}\n";

zr_GLRenderSink::zr_GLRenderSink()
    : fragment(fragmentSource, vexl::Shader::Fragment),
      program(vexl::Sprite::vertexShader(), fragment),
      startLocation(program.getUniformLocation("start")),
      endLocation(program.getUniformLocation("end")),
      colorLocation(program.getUniformLocation("color")) {}

void zr_GLRenderSink::pushTransform(zr_Vector2 zoom, zr_Vector2 translation) {
    vexl::pushMatrix();
    vexl::scale(1.0 / zoom.x, 1.0 / zoom.y);
    vexl::translate(translation.x, translation.y);
}

void zr_GLRenderSink::popTransform() {
    vexl::popMatrix();
}

void zr_GLRenderSink::drawRun(const zr_TextureResource& page, zr_Vector2 tilingStart, zr_Vector2 tilingEnd,
                              vexl::Rgba colour, const std::vector<vexl::Vertex>& vertices) {
    if (!page.sprite) {
        return;
    }
    {
        // Uniforms stay with the program. Its use ends before the mesh is drawn,
        // because the mesh drawing may first build the framework's own program.
        vexl::ShaderProgram::Context context = program.use();
        context.setUniform(startLocation, tilingStart.x, tilingStart.y);
        context.setUniform(endLocation, tilingEnd.x, tilingEnd.y);
        context.setUniform(colorLocation, colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                           colour.alpha / 255.0f);
    }
    page.sprite->drawMesh(vertices, &program);
}

void zr_GLRenderSink::clear() {
    vexl::setBackgroundColor(vexl::colorFromHex(0));
}

zr_Vector2 zr_GLRenderSink::screenSize() {
    const vexl::Vec2 size = vexl::getScreenSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

void zr_GLRenderSink::setDrawingColour(unsigned char red, unsigned char green, unsigned char blue) {
    vexl::setColor(red, green, blue);
}

void zr_GLRenderSink::drawLine(zr_Vector2 from, zr_Vector2 to) {
    vexl::drawLine(from.x, from.y, to.x, to.y);
}

void zr_GLRenderSink::drawCircle(zr_Vector2 centre, float radius) {
    vexl::drawCircle(vexl::Vec2{centre.x, centre.y}, radius, 0.0f);
}
