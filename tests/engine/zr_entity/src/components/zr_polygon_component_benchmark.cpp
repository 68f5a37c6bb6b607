// A 500-point ground polygon with all nine images: building it (creator,
// triangulation, taking its images) and drawing it once per frame through a
// sink that draws nothing, so only the engine's own work is measured.
#include "gfx_component_fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

class NullSink : public zr_test::RecordingSink {
public:
    void drawRun(const zr_TextureResource&, zr_Vector2, zr_Vector2, vexl::Rgba,
                 const std::vector<vexl::Vertex>& vertices) override {
        benchmark::DoNotOptimize(vertices.data());
    }
};

// The test fixture's modules and atlas, outside a test.
class Scene : public zr_test::GfxComponentFixture {
public:
    Scene() : GfxComponentFixture(std::make_unique<NullSink>()) {}
    void TestBody() override {}
    using GfxComponentFixture::create;
    using GfxComponentFixture::deliverPages;
    using GfxComponentFixture::root;
};

// Rolling ground: 496 points along a wavy top, then down, back and up.
zr_PropertyMap groundPolygon() {
    zr_Vector2List outline;
    for (int i = 0; i < 496; ++i) {
        outline.push_back({i * 20.0f, 40.0f * std::sin(i * 0.1f)});
    }
    outline.push_back({9900, 300});
    outline.push_back({5000, 320});
    outline.push_back({0, 300});
    outline.push_back({-10, 100});
    return zr_PropertyMap("vertices", zr_PropertyValue(outline));
}

void buildGroundPolygon(benchmark::State& state) {
    Scene scene;
    const zr_PropertyMap given = groundPolygon();
    for (auto _ : state) {
        zr_Entity* entity = scene.create("zr_polygon", given);
        scene.root()->addChild(entity);
        scene.root()->removeChild(entity);
        delete entity;
    }
}
BENCHMARK(buildGroundPolygon)->Unit(benchmark::kMicrosecond);

void drawGroundPolygonPerFrame(benchmark::State& state) {
    Scene scene;
    zr_Entity* entity = scene.create("zr_polygon", groundPolygon());
    scene.root()->addChild(entity);
    scene.deliverPages();
    zr_Render& render = *zr_Render::instance;
    auto* polygon = dynamic_cast<zr_PolygonComponent*>(entity->getComponents().begin()->second);
    for (auto _ : state) {
        render.drawPolygon(polygon);
        render.flush(1, 1);
    }
}
BENCHMARK(drawGroundPolygonPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
