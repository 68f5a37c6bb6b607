// Layout and rendering cost of a 200-element document. Run from an optimised build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target zrui_benchmark && build/release/tests/kits/ui/zrui_benchmark
#include "MemoryFileInterface.h"
#include "zrui/Zrui.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

// Counts draws and hands out texture handles; draws nothing.
struct NullRender : zrui::RenderInterface {
    void RenderGeometry(zrui::Vertex*, int num_vertices, int*, int, zrui::TextureHandle,
                        const zrui::Vector2f&) override {
        vertices += num_vertices;
    }
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override {}
    bool LoadTexture(zrui::TextureHandle& handle, zrui::Vector2i& dimensions, const zrui::String&) override {
        handle = ++next;
        dimensions = {64, 32};
        return true;
    }
    bool GenerateTexture(zrui::TextureHandle& handle, const unsigned char*, const zrui::Vector2i&) override {
        handle = ++next;
        return true;
    }
    long vertices = 0;
    zrui::TextureHandle next = 0;
};

// A menu-like page: 40 entries of a wrapper, a button with a label, a picture and a caption,
// i.e. 240 elements counting the text nodes.
struct Page {
    Page() {
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
        zrui::SetRenderInterface(&render);
        zrui::Initialise();
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::stringstream data;
        data << font.rdbuf();
        files.Add("font/DejaVuSans.ttf", data.str());
        zrui::FontDatabase::LoadFontFace("font/DejaVuSans.ttf");
        std::string body;
        for (int i = 0; i < 40; ++i)
            body += "<div class='entry'><button id='b" + std::to_string(i) + "'>Level " + std::to_string(i) +
                    "</button><img src='star.png'/><p>Three stars and a crown</p></div>";
        files.Add("ui/page.rml",
                  "<rml><head><style>"
                  "body { width: 100%; height: 100%; font-size: 16em; }"
                  "#list { width: 60%; margin: 0 auto; height: 600px; overflow-y: scroll; }"
                  ".entry { padding: 0.2em; background-image: panel.png; }"
                  "button { display: inline-block; width: 10em; text-align: center; background-image: btn.png; }"
                  "button:hover { padding-left: 2px; } p { margin-left: 1em; }"
                  "</style></head><body><div id='list'>" +
                      body + "</div></body></rml>");
        context = zrui::CreateContext("main", {1280, 720});
        context->GetRootElement()->SetProperty("font-size", "1.3");
        document = context->LoadDocument("ui/page.rml");
        document->Show();
        context->Update();
        context->Render();
    }
    ~Page() {
        document->RemoveReference();
        context->RemoveReference();
        zrui::Shutdown();
    }
    zrui::testing::TestSystemInterface system;
    zrui::testing::MemoryFileInterface files;
    NullRender render;
    zrui::Context* context;
    zrui::ElementDocument* document;
};

// Every frame restyles and lays out the whole page (a hover change), then renders it.
void BM_LayoutAndRender200(benchmark::State& state) {
    Page page;
    zrui::Element* first = page.document->GetElementById("b0");
    bool hover = false;
    for (auto _ : state) {
        hover = !hover;
        first->SetPseudoClass("hover", hover);
        page.context->Update();
        page.context->Render();
    }
    state.counters["vertices/frame"] = static_cast<double>(page.render.vertices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutAndRender200)->Unit(benchmark::kMillisecond);

// A frame with nothing changed: update hooks and rendering only.
void BM_Render200(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.context->Update();
        page.context->Render();
    }
}
BENCHMARK(BM_Render200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
