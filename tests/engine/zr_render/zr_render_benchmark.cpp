// One frame's batching: 10,000 images added and flushed through a sink that
// draws nothing, so only the renderer's own work is measured.
#include "render_fixture.h"

#include <benchmark/benchmark.h>

namespace {

class NullSink : public zr_test::RecordingSink {
public:
    void drawRun(const zr_TextureResource&, zr_Vector2, zr_Vector2, vexl::Rgba,
                 const std::vector<vexl::Vertex>& vertices) override {
        benchmark::DoNotOptimize(vertices.data());
    }
};

void tenThousandImagesPerFrame(benchmark::State& state) {
    zr_test::TempWorkingDir dir;
    zr_test::RenderModules modules(std::make_unique<NullSink>());
    zr_test::TestPage page("page.bmp", 1024, 1024);
    const zr_GfxResource* images[] = {page.cut(0, 0, 64, 64), page.cut(64, 0, 32, 48), page.cut(0, 64, 128, 16)};
    zr_Render& render = *zr_Render::instance;

    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            render.drawImage(images[i % 3], float(i % 1280), float(i % 720), 0, 1, 1, 0.5f, 0.5f);
        }
        render.flush(1, 1);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(tenThousandImagesPerFrame)->Unit(benchmark::kMillisecond);

} // namespace
