#pragma once

#include "engine_fixture.h"
#include "render_test_support.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_entity/src/components/zr_polygon_component.h"
#include "zr_entity/src/creators/zr_polygon_creator.h"
#include "zr_entity/src/creators/zr_texture_creator.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_camera/zr_camera.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_property/zr_property_map.h"
#include "zr_render/zr_render.h"

#include "vexl/sprite.h"

#include <memory>
#include <optional>
#include <string>

namespace zr_test {

// The engine modules the graphics components live among, with both creators
// and one 512 x 128 atlas page holding the nine ground images:
//   ground.png 64 x 64, ground_top.png 32 x 31, ground_bottom.png 32 x 31,
//   ground_left.png 20 x 32, ground_right.png 24 x 32, top_left.png 100 x 40,
//   top_right.png 40 x 40, bottom_left.png 40 x 40, bottom_right.png 100 x 40,
// plus a lone picture "other.png" on a page of its own; the physics module
// for the polygons' bodies, with its default settings. The renderer draws
// into the given sink, or through the framework when it is null (a window must
// exist).
class GfxComponentFixture : public EngineFixture {
protected:
    explicit GfxComponentFixture(std::unique_ptr<RecordingSink> recorder = std::make_unique<RecordingSink>()) {
        dir.write("gfx/sheet.xml", R"(<TextureAtlas imagePath="sheet.png" width="512" height="128">
            <sprite n="ground.png" x="0" y="0" w="64" h="64"/>
            <sprite n="ground_top.png" x="64" y="0" w="32" h="31"/>
            <sprite n="ground_bottom.png" x="96" y="0" w="32" h="31"/>
            <sprite n="ground_left.png" x="128" y="0" w="20" h="32"/>
            <sprite n="ground_right.png" x="160" y="0" w="24" h="32"/>
            <sprite n="top_left.png" x="0" y="64" w="100" h="40"/>
            <sprite n="top_right.png" x="100" y="64" w="40" h="40"/>
            <sprite n="bottom_left.png" x="140" y="64" w="40" h="40"/>
            <sprite n="bottom_right.png" x="180" y="64" w="100" h="40"/>
            </TextureAtlas>)");
        dir.write("resources.xml", R"(<?xml version="1.0"?>
            <Resources><TEXTUREPACKER fileName="gfx/sheet.xml"/>
            <GFX fileName="gfx/other.png" width="16" height="8"/></Resources>)");
        sink = recorder.get();
        modules.emplace(std::move(recorder));
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        zr_GFXManager::instance = new zr_GFXManager;
        zr_Collision::instance = new zr_Collision;
        factory().registerCreator(new zr_TextureCreator);
        factory().registerCreator(new zr_PolygonCreator);
        // A size-only picture stands in for every page's loaded data.
        TestPage picture("page.bmp", 4, 4);
    }
    ~GfxComponentFixture() override {
        // The tree goes first: its components give their images back.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        delete zr_GFXManager::instance;
        zr_GFXManager::instance = nullptr;
        delete zr_Resource::instance;
        zr_Resource::instance = nullptr;
        modules.reset();
    }

    zr_Resource& resource() { return *zr_Resource::instance; }
    zr_Render& render() { return *zr_Render::instance; }
    zr_GfxResource& image(const std::string& name) { return *resource().findGfx(name); }

    // Gives every page that is asked for its picture, as the load queue would.
    void deliverPages() {
        for (const char* name : {"ground.png", "other.png"}) {
            zr_TextureResource* page = image(name).texture;
            if (page->getReferences() > 0 && !page->sprite) {
                page->sprite = std::make_unique<vexl::Sprite>("page.bmp", vexl::Sprite::SizeOnly);
            }
        }
    }

    zr_Entity* create(const std::string& type, const zr_PropertyMap& properties = zr_PropertyMap()) {
        return factory().create(type, properties);
    }

    TempWorkingDir dir;
    std::optional<RenderModules> modules;
    RecordingSink* sink = nullptr;
};

} // namespace zr_test
