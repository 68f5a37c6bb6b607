#include "map/map_loader.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "game/game.h"
#include "game/global_random.h"
#include "level_fixture.h"
#include "map/map.h"
#include "objects/box.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"

namespace {

class MapLoaderTest : public zr_test::LevelFixture {
protected:
    std::vector<Box*> boxes() {
        std::vector<Box*> result;
        for (Entity* e : map->entities) {
            if (auto* box = dynamic_cast<Box*>(e)) {
                result.push_back(box);
            }
        }
        return result;
    }

    struct Bounds {
        std::int32_t x, y, w, h;
        bool operator==(const Bounds&) const = default;
    };
    Bounds bounds() const {
        return {map->shape->getX(), map->shape->getY(), static_cast<std::int32_t>(map->shape->getSize().x),
                static_cast<std::int32_t>(map->shape->getSize().y)};
    }
};

std::string mapText(const std::string& sections) {
    return "<?xml version=\"1.0\"?>\n<Map name=\"t\" seed=\"77\">" + sections + "</Map>";
}

TEST_F(MapLoaderTest, BoxAttributesTable) {
    struct Case {
        std::string attributes;
        std::int32_t x, y, shapeWidth, shapeHeight;
        bool invisible;
        std::string left, top;
    };
    const Case cases[] = {
        {R"(x="10" y="20" width="100" height="100")", 10, 22, 132, 130, false, "ground_left.png", "ground_top.png"},
        // "0x" numbers read as 0 (scanf "%d" stops at the x); words keep the default.
        {R"(x="0x40" y="abc" width="64" height="64")", 0, 2, 64, 62, false, "ground_left.png", "ground_top.png"},
        // Attributes that are no key are ignored.
        {R"(x="5" colour="7" width="32" height="32")", 5, 2, 32, 30, false, "ground_left.png", "ground_top.png"},
        // Flags: the integer value of the text, so a word reads as false.
        {R"(width="32" height="32" left="0" top="true" invisible="2")", 0, 2, 32, 30, true, "", ""},
        {R"(width="32" height="32" left="1" top="-1")", 0, 2, 32, 30, false, "ground_left.png", "ground_top.png"},
    };
    for (const Case& c : cases) {
        load(mapText("<Entities><Box " + c.attributes + "/></Entities>"));
        ASSERT_EQ(boxes().size(), 1u) << c.attributes;
        const Box& box = *boxes()[0];
        EXPECT_EQ(box.shape->getX(), c.x) << c.attributes;
        EXPECT_EQ(box.shape->getY(), c.y) << c.attributes;
        EXPECT_EQ(box.shape->getSize().x, c.shapeWidth) << c.attributes;
        EXPECT_EQ(box.shape->getSize().y, c.shapeHeight) << c.attributes;
        EXPECT_EQ(box.invisible, c.invisible) << c.attributes;
        EXPECT_EQ(box.polygon->getProperty("polygon.texture.left").getValue<std::string>(), c.left) << c.attributes;
        EXPECT_EQ(box.polygon->getProperty("polygon.texture.top").getValue<std::string>(), c.top) << c.attributes;
        EXPECT_EQ(box.textureName, "ground.png");
    }
}

TEST_F(MapLoaderTest, EveryBoxReseedsTheGeneratorWithItsSeedOrZero) {
    load(mapText(R"(<Entities><Box width="600" height="128"/><Box width="600" height="128" seed="0"/>
                    <Box width="600" height="128" seed="9"/></Entities>)"));
    ASSERT_EQ(boxes().size(), 3u);
    const auto outline = [](const Box* b) { return b->polygon->getProperty("vertices").getValue<zr_Vector2List>(); };
    seedRandom(9);
    const zr_Vector2List seeded = createGroundOutline(632, 126);
    EXPECT_EQ(outline(boxes()[0]), outline(boxes()[1]));
    EXPECT_EQ(outline(boxes()[2]), seeded);
    EXPECT_NE(outline(boxes()[0]), seeded);
}

TEST_F(MapLoaderTest, SectionsAreReadInDocumentOrderAndOnlyTheirElementsCount) {
    load(mapText(R"(<Entities><Box x="1" width="32" height="32"/></Entities>
                    <Other><Box x="2" width="32" height="32"/></Other>
                    <CameraConstraints><Box x="3" width="32" height="32"/></CameraConstraints>
                    text <!-- comment -->
                    <Entities><!-- c --><Box x="4" width="32" height="32"/>x</Entities>)"));
    std::vector<std::int32_t> xs;
    for (const Box* box : boxes()) {
        xs.push_back(box->shape->getX());
    }
    EXPECT_EQ(xs, (std::vector<std::int32_t>{1, 3, 4}));
}

TEST_F(MapLoaderTest, EveryKnownElementIsBuiltAndUnknownNamesAreSilent) {
    const std::string err = load(mapText(R"(<Entities>
        <Trophy x="1"/><DrawableImage x="1"/><Fence x="3"/><box/>
      </Entities>
      <Images><tree x="1"/><tree x="2"/></Images>)"));
    EXPECT_TRUE(map->entities.empty()); // no trophy record, no image named: nothing to build
    EXPECT_EQ(map->backgroundImages.size(), 2u) << "decorations are built";
    EXPECT_EQ(err, ""); // names are compared exactly: no rule, no object, no line
}

TEST_F(MapLoaderTest, BoundsEncloseTheObjectsGrownBy1024TheBottomOnlyToTheLowestTop) {
    struct Case {
        std::string entities;
        Bounds expected;
    };
    const Case cases[] = {
        // One 64 x 64 shape at (200, 300): the bottom edge stays at its top.
        {R"(<Box x="200" y="298" width="64" height="66"/>)", {200 - 1024, 300 - 1024, 64 + 2048, 0 + 2048}},
        // Left, top and right take whole objects; the lowest object adds only down to its top.
        {R"(<Box x="0" y="98" width="64" height="66"/><Box x="-100" y="498" width="32" height="34"/>
            <Box x="300" y="-2" width="64" height="34"/>)",
         {-100 - 1024, 0 - 1024, 464 + 2048, 500 + 2048}},
    };
    for (const Case& c : cases) {
        load(mapText("<Entities>" + c.entities + "</Entities>"));
        EXPECT_EQ(bounds(), c.expected) << c.entities;
    }
}

TEST_F(MapLoaderTest, FilesThatDoNotParseLeaveAnEmptyLevelWithDefaultBoundsAndSayWhich) {
    const std::string broken[] = {"<Map><Entities><Box width=\"32\" height=\"32\"/></Entities>", "", "   ",
                                  "not xml at all"};
    const Bounds defaults{-3500, 3500, 7000, 7000};
    for (const std::string& text : broken) {
        const std::string err = load(text);
        EXPECT_TRUE(map->entities.empty()) << text;
        EXPECT_TRUE(map->creatures.empty()) << text;
        EXPECT_EQ(bounds(), defaults) << text;
        EXPECT_NE(err.find("Konnte XML Datei nicht laden: xml/maps/test.xml"), std::string::npos) << err;
        map->update(); // no creature: the level ends at its first step
        EXPECT_FALSE(map->endArmed) << text;
        map = std::make_unique<Map>();
        map->kinds = &kinds;
    }
    testing::internal::CaptureStderr();
    map->load("xml/maps/missing.xml");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("xml/maps/missing.xml"), std::string::npos);
}

TEST_F(MapLoaderTest, DocumentsWithoutObjectsKeepTheBoundsTheyHad) {
    for (const std::string& text : {std::string("<?xml version=\"1.0\"?><Level><Entities/></Level>"), mapText(""),
                                   mapText("<Entities/><Quenviks/>")}) {
        EXPECT_EQ(load(text), "") << text;
        EXPECT_TRUE(map->entities.empty());
        EXPECT_EQ(bounds(), (Bounds{-3500, 3500, 7000, 7000}));
    }
}

TEST_F(MapLoaderTest, LoadingAgainReplacesTheLevelAndReloadingObjectsRebuildsThem) {
    load(mapText(R"(<Entities><Box width="32" height="32"/><Box x="64" width="32" height="32"/></Entities>)"));
    ASSERT_EQ(map->entities.size(), 2u);
    map->score = 12;
    map->reload();
    EXPECT_EQ(map->entities.size(), 2u);
    EXPECT_EQ(map->score, 0);

    dir.write("xml/maps/test.xml", mapText(R"(<Entities><Box x="500" width="32" height="32"/></Entities>)"));
    map->reloadObjects();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->shape->getX(), 500);
    manager().update();
    // The old polygons went with their boxes; the background's four strips stay.
    EXPECT_EQ(manager().findEntitiesByType("zr_polygon").size(), 1u + 4u);
}

TEST_F(MapLoaderTest, CreatureElementsTable) {
    load(mapText(R"(<Quenviks><Quenvik type="Fat" x="10" y="20" leader="1"/><Quenvik x="5"/></Quenviks>
                    <Entities><Quenvik type="WOLF" leader="0x1" y="abc"/><Quenvik type="small" leader="yes"/>
                    </Entities>)"));
    struct Expected {
        std::string kind;
        bool leader;
        float x, y;
    };
    // A missing or unknown kind gets default values under its lower-cased
    // name; "0x1" reads as 0 and a word as nothing, so neither makes a leader.
    const Expected expected[] = {{"fat", true, 10, 20}, {"quenvik", false, 5, 0}, {"quenvik", false, 0, 0},
                                 {"small", false, 0, 0}};
    ASSERT_EQ(map->creatures.size(), 4u);
    auto it = map->creatures.begin();
    for (const Expected& e : expected) {
        const Quenvik& creature = **it++;
        EXPECT_EQ(creature.typeName(), e.kind);
        EXPECT_EQ(creature.leader, e.leader) << e.kind;
        EXPECT_EQ(creature.x, e.x) << e.kind;
        EXPECT_EQ(creature.y, e.y) << e.kind;
        EXPECT_EQ(creature.map, map.get());
    }
    EXPECT_EQ(&(*map->creatures.begin())->getType(), &kinds.at("fat"));
    EXPECT_EQ(&(*std::next(map->creatures.begin(), 1))->getType(), &kinds.at(""));
    EXPECT_EQ(&(*std::next(map->creatures.begin(), 2))->getType(), &kinds.at("wolf"));
    EXPECT_TRUE(map->entities.empty()); // a creature in "Entities" is still a creature
}

TEST_F(MapLoaderTest, TheLevelOpensAtTheFirstLeaderAboveTheFloorOfTheBoundsBeforeTheirMargin) {
    // One box whose shape's top is the bounds' bottom edge before the margin; the view is
    // 720 / 2 = 360 high at the opening zoom of 2, so its bottom stays at or above that edge - 900.
    const struct {
        const char* creatures;
        Vector2d view;   // the opening view's top-left corner
        Vector2d target; // the opening target centre
    } cases[] = {
        // The first leader, low: its position, pushed up by the floor rule; the target stays at the leader.
        {R"(<Quenvik x="70" y="80"/><Quenvik x="10" y="20" leader="1"/><Quenvik x="30" y="40" leader="1"/>)",
         {10, 2 - 360 - 900}, {10, 20}},
        // High above the floor the view's corner is the leader's position.
        {R"(<Quenvik x="-40" y="-3000" leader="1"/>)", {-40, -3000}, {-40, -3000}},
        // Without a leader the view keeps its own position, and the target is that position.
        {R"(<Quenvik x="70" y="80"/>)", {123, 2 - 360 - 900}, {123, 456}},
        {"", {123, 2 - 360 - 900}, {123, 456}},
    };
    for (const auto& c : cases) {
        map->camera.viewPosition = Vector2d(123, 456);
        map->camera.targetCentre = Vector2d(-1, -1);
        map->camera.targetZoom = 0.5;
        drawScale = 2.0;
        load(mapText(std::string("<Entities><Box x=\"0\" y=\"0\" width=\"64\" height=\"64\"/></Entities>"
                                 "<Quenviks>") + c.creatures + "</Quenviks>"));
        const Camera& camera = map->camera;
        ASSERT_EQ(boxes().size(), 1u);
        ASSERT_EQ(boxes()[0]->shape->getY(), 2);
        EXPECT_EQ(bounds(), (Bounds{-1024, 2 - 1024, 64 + 2048, 2048})) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.getZoom(), 2.0) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.targetZoom, 1.0) << c.creatures;
        EXPECT_DOUBLE_EQ(drawScale, 1.0) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.getTopLeft().x, c.view.x) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.getTopLeft().y, c.view.y) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.targetCentre.x, c.target.x) << c.creatures;
        EXPECT_DOUBLE_EQ(camera.targetCentre.y, c.target.y) << c.creatures;
    }
}

TEST_F(MapLoaderTest, EveryLoadCountsALevelStartReloadingObjectsKeepsTheCreaturesAndCountsNone) {
    const std::int32_t before = statistics->levels_started;
    load(mapText(R"(<Quenviks><Quenvik type="quenvik" x="100" y="-200" leader="1"/></Quenviks>
                    <Entities><Box x="0" y="0" width="256" height="128"/></Entities>)"));
    EXPECT_EQ(statistics->levels_started, before + 1);
    ASSERT_EQ(map->creatures.size(), 1u);
    Quenvik* creature = map->creatures.front();
    map->reloadObjects();
    EXPECT_EQ(statistics->levels_started, before + 1);
    ASSERT_EQ(map->creatures.size(), 1u);
    EXPECT_EQ(map->creatures.front(), creature);
    EXPECT_EQ(map->entities.size(), 1u);
    map->reload();
    EXPECT_EQ(statistics->levels_started, before + 2);
    EXPECT_EQ(map->creatures.size(), 1u);
}

} // namespace
