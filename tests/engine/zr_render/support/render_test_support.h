#pragma once

#include "zr_render/zr_render_sink.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <memory>
#include <string>
#include <vector>

namespace zr_test {

// Records what the renderer hands to the framework.
class RecordingSink : public zr_RenderSink {
public:
    struct Run {
        const zr_TextureResource* page;
        zr_Vector2 tilingStart;
        zr_Vector2 tilingEnd;
        vexl::Rgba colour;
        std::vector<vexl::Vertex> vertices;
        zr_Vector2 zoom;        // of the transform it was drawn under
        zr_Vector2 translation; // camera × parallax
    };
    struct Line {
        zr_Vector2 from;
        zr_Vector2 to;
        vexl::Rgba colour;
        zr_Vector2 translation;
    };

    void pushTransform(zr_Vector2 zoom, zr_Vector2 translation) override {
        transforms.push_back({zoom, translation});
    }
    void popTransform() override { transforms.pop_back(); }
    void drawRun(const zr_TextureResource& page, zr_Vector2 tilingStart, zr_Vector2 tilingEnd, vexl::Rgba colour,
                 const std::vector<vexl::Vertex>& vertices) override {
        const Transform t = transforms.empty() ? Transform{} : transforms.back();
        runs.push_back({&page, tilingStart, tilingEnd, colour, vertices, t.zoom, t.translation});
    }
    void clear() override { ++clears; }
    zr_Vector2 screenSize() override { return screen; }
    void setDrawingColour(unsigned char red, unsigned char green, unsigned char blue) override {
        drawingColour = {red, green, blue, 255};
    }
    void drawLine(zr_Vector2 from, zr_Vector2 to) override {
        const Transform t = transforms.empty() ? Transform{} : transforms.back();
        lines.push_back({from, to, drawingColour, t.translation});
    }
    void drawCircle(zr_Vector2, float) override {}

    struct Transform {
        zr_Vector2 zoom{1.0f, 1.0f};
        zr_Vector2 translation{};
    };
    std::vector<Transform> transforms; // open ones
    std::vector<Run> runs;
    std::vector<Line> lines;
    vexl::Rgba drawingColour{255, 255, 255, 255};
    int clears = 0;
    zr_Vector2 screen{1280.0f, 720.0f};
};

// The settings module, a renderer over the sink (the framework's when null)
// and the camera, created in start-up order and deleted in reverse.
class RenderModules {
public:
    explicit RenderModules(std::unique_ptr<zr_RenderSink> sink);
    ~RenderModules();
    RenderModules(const RenderModules&) = delete;
    RenderModules& operator=(const RenderModules&) = delete;
};

// One loaded atlas page of the given pixel size (its sprite is size-only, so no
// window is needed) and the images cut from it. Lives in the working directory.
class TestPage {
public:
    TestPage(const std::string& fileName, int width, int height);
    // An image of the rectangle, with texture coordinates from the page size.
    zr_GfxResource* cut(int x, int y, int w, int h);

    zr_TextureResource texture;

private:
    std::vector<std::unique_ptr<zr_GfxResource>> images;
};

} // namespace zr_test
