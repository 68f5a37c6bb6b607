// 100 skeletons of 30 bones advanced and drawn through the renderer's draw
// sink, as one engine step and one frame do it.
#include "engine_test_support.h"
#include "render_test_support.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_spine/src/components/zr_spine_component.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/zr_spine.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"
#include "zr_render/zr_render.h"

#include <vexl/sprite.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Takes the runs and drops them: the cost measured is the engine's.
class CountingSink : public zr_RenderSink {
public:
    void pushTransform(zr_Vector2, zr_Vector2) override {}
    void popTransform() override {}
    void drawRun(const zr_TextureResource&, zr_Vector2, zr_Vector2, vexl::Rgba,
                 const std::vector<vexl::Vertex>& vertices) override {
        // Summing the sizes gives the benchmark a figure for the geometry per frame, so a faster
        // run that simply draws less can be told apart.
        vertexCount += vertices.size();
    }
    void clear() override {}
    zr_Vector2 screenSize() override { return {1280, 720}; }
    void setDrawingColour(unsigned char, unsigned char, unsigned char) override {}
    void drawLine(zr_Vector2, zr_Vector2) override {}
    void drawCircle(zr_Vector2, float) override {}

    std::size_t vertexCount = 0;
};

// 30 bones in three limbs of ten, a region on each, a mesh of 8 vertices on the
// first, and a looping animation that turns every bone.
std::string skeletonFile() {
    std::string bones = R"({"name": "root"})";
    std::string slots;
    std::string attachments;
    std::string timelines;
    // Starts at 1 because the root is already in the list; with b1 to b29 that makes 30 bones.
    for (int i = 1; i < 30; ++i) {
        const std::string name = "b" + std::to_string(i);
        // i % 10 == 1 holds for 1, 11 and 21, so those bones hang on the root and start a limb.
        // Any other bone hangs on the one before it, such as b12 on b11, which makes the world
        // transforms depend on each other in long chains.
        const std::string parent = i % 10 == 1 ? "root" : "b" + std::to_string(i - 1);
        bones += R"(, {"name": ")" + name + R"(", "parent": ")" + parent + R"(", "length": 20, "x": 18})";
        slots += std::string(i > 1 ? ", " : "") + R"({"name": ")" + name + R"(", "bone": ")" + name +
                 R"(", "attachment": "part"})";
        attachments += std::string(i > 1 ? ", " : "") + "\"" + name + R"(": {"part": {"width": 20, "height": 10}})";
        // The angle returns to 0 at the end of the second, so the loop closes without a jump. The
        // comma is left out for the first entry, since JSON allows none in front.
        timelines += std::string(i > 1 ? ", " : "") + "\"" + name +
                     R"(": {"rotate": [{"angle": 0}, {"time": 0.5, "angle": 20}, {"time": 1, "angle": 0}]})";
    }
    slots += R"(, {"name": "mesh", "bone": "b1", "attachment": "skin"})";
    // The 16 uv numbers make 8 vertices and the 18 indices make 6 triangles. As many vertex
    // numbers as uv numbers means a mesh without bone weights. Its path reuses the image of the
    // regions, so everything drawn shares one page.
    attachments += R"(, "mesh": {"skin": {"type": "mesh", "path": "part", "hull": 8,
        "uvs": [0, 0, 0.5, 0, 1, 0, 1, 0.5, 1, 1, 0.5, 1, 0, 1, 0, 0.5],
        "triangles": [0, 1, 7, 1, 2, 3, 3, 4, 5, 5, 6, 7, 1, 3, 7, 3, 5, 7],
        "vertices": [0, 0, 10, 0, 20, 0, 20, 10, 20, 20, 10, 20, 0, 20, 0, 10]}})";
    return R"({"skeleton": {"spine": "3.8.99"}, "bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": [{"name": "default", "attachments": {)" + attachments +
           R"(}}], "animations": {"default": {"bones": {)" + timelines + "}}}}";
}

void BM_StepAndDraw100Skeletons(benchmark::State& state) {
    zr_test::TempWorkingDir folder;
    folder.write("spine/limbs.json", skeletonFile());
    folder.write("gfx/limbs.xml", R"(<TextureAtlas imagePath="limbs.png" width="64" height="64">
        <sprite n="part.png" x="0" y="0" w="32" h="16"/></TextureAtlas>)");
    folder.write("resources.xml",
                 R"(<Resources><TEXTUREPACKER fileName="gfx/limbs.xml"/><SPINE fileName="spine/limbs"/></Resources>)");
    zr_test::ScopedTraits traits;
    zr_Persistence::instance = new zr_Persistence;
    zr_Messenger::instance = new zr_Messenger;
    zr_EntityFactory::instance = new zr_EntityFactory;
    zr_EntityManager::instance = new zr_EntityManager;
    zr_Resource::instance = new zr_Resource;
    zr_Resource::instance->loadResourceList();
    zr_Spine::instance = new zr_Spine;
    auto sink = std::make_unique<CountingSink>();
    // The reference has to be taken before the move below empties the pointer. It stays valid
    // until the renderer, which then owns the sink, is deleted.
    CountingSink& counting = *sink;
    zr_Render::instance = new zr_Render(std::move(sink));
    zr_EntityFactory::instance->registerCreator(new zr_SpineCreator);

    std::vector<zr_SpineComponent*> components;
    for (int i = 0; i < 100; ++i) {
        zr_PropertyMap properties("spine", zr_PropertyValue("limbs"));
        // Ten columns 100 apart and ten rows 60 apart: skeleton 37 lands at 700, 180. The last
        // one, at 900, 540, still lies within the 1280 by 720 the sink reports.
        properties["position"] = zr_PropertyValue(zr_Vector3{float(i % 10) * 100, float(i / 10) * 60, 0});
        zr_Entity* entity = zr_EntityFactory::instance->create("zr_spine", properties);
        zr_EntityManager::instance->getRoot()->addChild(entity);
        for (const auto& [id, component] : entity->getComponents()) {
            // The unchecked cast holds as long as the creator gives this entity no component of
            // another type.
            components.push_back(static_cast<zr_SpineComponent*>(component));
        }
    }
    zr_Resource::instance->update(); // the skeleton's two steps; the page stays queued
    zr_Resource::instance->update();
    zr_TextureResource* page = zr_Resource::instance->findTexture("gfx/limbs.png");
    // Gives the page a sprite with just a size, so the renderer can batch its quads without a
    // window or a real image.
    zr_test::TestPage sized("sized.bmp", page->width, page->height);
    page->sprite = std::move(sized.texture.sprite);

    // Time is taken inside this loop alone, so building the file, the modules and the entities
    // does not count.
    for (auto _ : state) {
        // One call advances the animations of all the skeletons; the draws and the single flush
        // after them make up the frame.
        zr_Spine::instance->update();
        for (zr_SpineComponent* component : components) {
            component->draw(zr_Render::instance);
        }
        zr_Render::instance->flush(1.0f, 1.0f);
    }
    // The sink adds up over the whole run, so the total is divided by the iterations. It must be
    // read before the renderer is deleted, because the sink goes with it.
    state.counters["vertices_per_frame"] =
        benchmark::Counter(static_cast<double>(counting.vertexCount) / static_cast<double>(state.iterations()));

    // The entity tree goes first, since its components still sign off from the skeleton and
    // resource modules. Each pointer is cleared because the function may be called again and
    // builds everything anew.
    delete zr_EntityManager::instance;
    zr_EntityManager::instance = nullptr;
    delete zr_Render::instance;
    zr_Render::instance = nullptr;
    delete zr_Spine::instance;
    zr_Spine::instance = nullptr;
    delete zr_EntityFactory::instance;
    zr_EntityFactory::instance = nullptr;
    delete zr_Messenger::instance;
    zr_Messenger::instance = nullptr;
    delete zr_Resource::instance;
    zr_Resource::instance = nullptr;
    delete zr_Persistence::instance;
    zr_Persistence::instance = nullptr;
}
BENCHMARK(BM_StepAndDraw100Skeletons)->Unit(benchmark::kMillisecond);

} // namespace
