// Entity-tree files may give any property any value kind: every graphics,
// physics and skeleton component reads its bound properties as their own
// type, whatever the file held, reports the ones it had to change, and steps
// and draws without touching memory it does not own.
#include "../../zr_entity/src/components/gfx_component_fixture.h"
#include "../../zr_spine/src/spine_fixture.h"

#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_save/src/zr_save.h"
#include "zr_spine/src/creators/zr_spine_creator.h"
#include "zr_spine/src/zr_spine.h"

#include <string>
#include <vector>

namespace {

struct Kind {
    std::uint32_t type;
    std::string text; // a string kind takes the property's own sample instead
};

const Kind kinds[] = {
    {ZR_TYPE_INT, "1"},
    {ZR_TYPE_UINT, "1"},
    {ZR_TYPE_BOOL, "1"},
    {ZR_TYPE_FLOAT, "1.5"},
    {ZR_TYPE_DOUBLE, "1.5"},
    {ZR_TYPE_STRING, ""},
    {ZR_TYPE_VECTOR2, "1.0:2.0"},
    {ZR_TYPE_VECTOR3, "1.0:2.0:3.0"},
    {ZR_TYPE_VECTOR4, "1.0:2.0:3.0:4.0"},
    {ZR_TYPE_VOID, ""}, // read as no value: the default applies, silently
    {ZR_TYPE_VECTOR2_LIST, "0.0:0.0 50.0:0.0 50.0:50.0 "},
    {ZR_TYPE_STRING_HASH, "1"},
};

struct Bound {
    const char* entityType;
    const char* property;
    std::uint32_t type;
    const char* sample; // the string kind's text
};

// What each entity type needs besides the property under test.
const char* baseOf(const std::string& entityType) {
    if (entityType == "zr_texture") {
        return R"(<Property id="texture" data="5:other.png"/>)";
    }
    if (entityType == "zr_polygon") {
        return R"(<Property id="vertices" data="10:0.0:0.0 100.0:0.0 100.0:100.0 0.0:100.0 "/>)";
    }
    return R"(<Property id="spine" data="5:critter"/>)";
}

const Bound boundProperties[] = {
    {"zr_texture", "texture", ZR_TYPE_STRING, "other.png"},
    {"zr_texture", "position", ZR_TYPE_VECTOR3, "x"},
    {"zr_texture", "pivot", ZR_TYPE_VECTOR2, "x"},
    {"zr_texture", "depth", ZR_TYPE_DOUBLE, "x"},
    {"zr_polygon", "vertices", ZR_TYPE_VECTOR2_LIST, "x"},
    {"zr_polygon", "position", ZR_TYPE_VECTOR3, "x"},
    {"zr_polygon", "scale", ZR_TYPE_VECTOR2, "x"},
    {"zr_polygon", "velocity", ZR_TYPE_VECTOR2, "x"},
    {"zr_polygon", "rotation", ZR_TYPE_DOUBLE, "x"},
    {"zr_polygon", "colour", ZR_TYPE_UINT, "x"},
    {"zr_polygon", "zr_polygon.fixed_texture", ZR_TYPE_BOOL, "x"},
    {"zr_polygon", "polygon.texture.top", ZR_TYPE_STRING, "ground_top.png"},
    {"zr_polygon", "polygon.texture.fill", ZR_TYPE_STRING, "ground.png"},
    {"zr_polygon", "b2body_type", ZR_TYPE_INT, "x"},
    {"zr_polygon", "collision_mask", ZR_TYPE_UINT, "x"},
    {"zr_polygon", "b2body", ZR_TYPE_VOID, "x"},
    {"zr_polygon", "collision_disabled", ZR_TYPE_BOOL, "x"},
    {"zr_polygon", "grounded", ZR_TYPE_BOOL, "x"},
    {"zr_polygon", "paused", ZR_TYPE_BOOL, "x"},
    {"zr_spine", "position", ZR_TYPE_VECTOR3, "x"},
    {"zr_spine", "scale", ZR_TYPE_VECTOR2, "x"},
    {"zr_spine", "rotation", ZR_TYPE_DOUBLE, "x"},
    {"zr_spine", "spine", ZR_TYPE_STRING, "critter"},
    {"zr_spine", "spine_skin", ZR_TYPE_STRING, "x"},
    {"zr_spine", "spine_skeleton", ZR_TYPE_VOID, "x"},
};

bool sameType(std::uint32_t a, std::uint32_t b) {
    const auto floating = [](std::uint32_t t) { return t == ZR_TYPE_FLOAT ? ZR_TYPE_DOUBLE : t; };
    return floating(a) == floating(b);
}

// The graphics components' modules, the save module, and the skeleton module
// with the critter skeleton beside the ground atlas.
class BoundPropertiesTest : public zr_test::GfxComponentFixture {
protected:
    BoundPropertiesTest() {
        dir.write("spine/critter.json", zr_test::SpineFixture::fixture("critter.json"));
        dir.write("gfx/critter.xml", zr_test::SpineFixture::fixture("critter.xml"));
        dir.write("resources.xml", R"(<?xml version="1.0"?>
            <Resources><TEXTUREPACKER fileName="gfx/sheet.xml"/><TEXTUREPACKER fileName="gfx/critter.xml"/>
            <GFX fileName="gfx/other.png" width="16" height="8"/><SPINE fileName="spine/critter"/></Resources>)");
        delete zr_Resource::instance;
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        zr_Spine::instance = new zr_Spine;
        zr_Save::instance = new zr_Save;
        factory().registerCreator(new zr_SpineCreator);
    }
    ~BoundPropertiesTest() override {
        delete zr_EntityManager::instance; // the components leave the modules first
        zr_EntityManager::instance = nullptr;
        delete zr_Save::instance;
        zr_Save::instance = nullptr;
        delete zr_Spine::instance;
        zr_Spine::instance = nullptr;
    }

    // Loads one entity of the file into the tree, steps twice and draws.
    void loadStepAndDraw(const std::string& entityType, const std::string& properties) {
        dir.write("tree.xml", "<zr_Save><Entity type=\"" + entityType + "\">" + properties + "</Entity></zr_Save>");
        const std::vector<zr_Entity*> loaded = zr_Save::instance->loadFile("tree.xml");
        ASSERT_EQ(loaded.size(), 1u);
        root()->addChild(loaded[0]);
        for (int step = 0; step < 2; ++step) {
            manager().update();
            // The pages count as loaded, so the queue loads only the skeleton.
            zr_test::givePageASizeOnlySprite("gfx/critter.png");
            deliverPages();
            zr_Resource::instance->update();
            zr_Spine::instance->update();
            zr_Collision::instance->update();
            zr_GFXManager::instance->draw();
        }
        loaded[0]->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        manager().update();
    }
};

TEST_F(BoundPropertiesTest, EveryValueKindOfEveryBoundPropertyIsReadAsItsOwnType) {
    for (const Bound& bound : boundProperties) {
        for (const Kind& kind : kinds) {
            const std::string key = std::to_string(zr_StringHash(bound.property).GetHash());
            const std::string text = kind.type == ZR_TYPE_STRING ? bound.sample : kind.text;
            SCOPED_TRACE(std::string(bound.entityType) + " " + bound.property + " = " + std::to_string(kind.type) +
                         ":" + text);
            const std::string properties = std::string(baseOf(bound.entityType)) + "<Property id=\"" + key +
                                           "\" data=\"" + std::to_string(kind.type) + ":" + text + "\"/>";
            // The base's own names stand in for the keys of its properties.
            std::string file = properties;
            for (const char* name : {"texture", "vertices", "spine"}) {
                const std::string named = "id=\"" + std::string(name) + "\"";
                if (const std::size_t at = file.find(named); at != std::string::npos) {
                    file.replace(at, named.size(), "id=\"" + std::to_string(zr_StringHash(name).GetHash()) + "\"");
                }
            }

            if (bound.property == std::string("texture") && kind.type != ZR_TYPE_STRING) {
                continue; // no image name: the texture creator's error, which ends the game
            }
            testing::internal::CaptureStdout();
            loadStepAndDraw(bound.entityType, file);
            const std::string output = testing::internal::GetCapturedStdout();
            // Components that keep a record report it without its key.
            const bool reported = output.find(" holds type ") != std::string::npos;
            const bool wrong = kind.type != ZR_TYPE_VOID && !sameType(kind.type, bound.type);
            EXPECT_EQ(reported, wrong) << output;
        }
    }
}

} // namespace
