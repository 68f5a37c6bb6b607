/*
 * Measures how long a fresh resource module takes to load a list of 2,000 entries and look up one
 * image in it. The list is written once before timing starts; the settings singleton must exist
 * while the modules run and is deleted afterwards.
 */
#include "engine_test_support.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_resource/src/zr_resource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A resource list of 2,000 entries: 1,000 images, 600 sounds, 400 skeletons.
std::string largeList() {
    std::string text = "<?xml version=\"1.0\"?>\n<Resources>\n";
    for (int i = 0; i < 1000; ++i) {
        text += "  <GFX fileName=\"gfx/level/picture" + std::to_string(i) +
                ".png\" width=\"512\" height=\"256\" keepCached=\"0\"/>\n";
    }
    for (int i = 0; i < 600; ++i) {
        text += "  <SFX fileName=\"sfx/effect" + std::to_string(i) + ".ogg\" gain=\"0.8\" pitch=\"1.0\"/>\n";
    }
    for (int i = 0; i < 400; ++i) {
        text += "  <SPINE fileName=\"spine/creature" + std::to_string(i) + "\"/>\n";
    }
    return text + "</Resources>\n";
}

void BM_LoadResourceList2000(benchmark::State& state) {
    zr_test::TempWorkingDir folder;
    folder.write("resources.xml", largeList());
    zr_Persistence::instance = new zr_Persistence;
    for (auto _ : state) {
        // A new module each round makes every load start empty; creating and destroying it is part
        // of the measured time.
        zr_Resource resource;
        resource.loadResourceList();
        // The last image entry, looked up by its file name without the folder.
        benchmark::DoNotOptimize(resource.findGfx("picture999.png"));
    }
    delete zr_Persistence::instance;
    zr_Persistence::instance = nullptr;
}
BENCHMARK(BM_LoadResourceList2000)->Unit(benchmark::kMillisecond);

} // namespace
