/*
 * Checks decorative images from construction through loading to drawing and contact. Images are
 * built directly or from a map's XML, and their skeleton, skin and foot point are read back from
 * the engine entity. The loader files each one in the map's background or foreground list, and the
 * map draws the two lists in separate calls. A kind without a skeleton makes the constructor
 * throw, while the loader skips the element and carries on. Those lists also keep decorations
 * apart from the level objects in map->entities.
 */
#include "objects/drawable_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <stdexcept>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class DrawableImageTest : public zr_test::LevelFixture {
protected:
    // Reads the engine entity's property as a string; the key must name one that holds a string,
    // such as "spine" or "spine_skin".
    static std::string text(const DrawableImage& image, const char* key) {
        return image.engineEntity->getProperty(key).getValue<std::string>();
    }
    // The foot is the middle of the picture's bottom edge, with the depth as z. An image of 230 by
    // 125 placed at (100, 200) has its foot at (215, 325).
    static zr_Vector3 foot(const DrawableImage& image) {
        return image.engineEntity->getProperty("position").getValue<zr_Vector3>();
    }
    // Returns what the loader logged, so an empty string means that no element was reported.
    std::string loadImages(const std::string& images) { return load("<Map><Images>" + images + "</Images></Map>"); }
};

TEST_F(DrawableImageTest, EachFormTakesKindSkinSizeAndDepthAndStandsOnItsFoot) {
    struct Case {
        const char* name;
        DrawableImage image;
        const char* skeleton;
        std::set<std::string> skins; // the one worn is drawn from these
        std::pair<float, float> size;
        zr_Vector3 foot; // placed at (100, 200)
    };
    Case cases[] = {
        // A kind with skins of its own wears one of them, whatever is given.
        {"images section", DrawableImage("tree", "given", 1, 0, 0, 261, 150, 1.0, 30.0), "trees001",
         {"b001", "b002", "b003"}, {261.0f, 150.0f}, {230.5f, 350.0f, 30.0f}},
        // A kind without skins of its own wears the given one.
        {"images section, hint", DrawableImage("hint", "arrow", 1, 0, 0, 230, 125, 1.0, 50.0), "hint", {"arrow"},
         {230.0f, 125.0f}, {215.0f, 325.0f, 50.0f}},
        // Frames, offsets and speed change nothing.
        {"named", DrawableImage("hint", 3, 7, 9, 96, 28, 0.5, 55.0), "hint", {""}, {96.0f, 28.0f},
         {148.0f, 228.0f, 55.0f}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.image, "spine"), c.skeleton);
        // The skin is checked for membership because a kind with several skins may wear any of
        // them; a set with one entry demands exactly that skin.
        EXPECT_EQ(c.skins.count(text(c.image, "spine_skin")), 1u) << text(c.image, "spine_skin");
        EXPECT_EQ(c.image.getSize(), c.size);
        // The foot is compared after this call because it follows from the position: for the tree,
        // 100 + 261 / 2 = 230.5 and 200 + 150 = 350.
        c.image.setPosition(100, 200);
        EXPECT_EQ(foot(c.image), c.foot);
    }
}

TEST_F(DrawableImageTest, TheNamedFormsNeedKindsWithoutSkeletons) {
    // Both forms of the map element name kinds the skeleton table lacks.
    EXPECT_THROW(DrawableImage("xml/maps/LP1/sky.png", 3, 0, 0, 64, 64, 0.5, 55.0), std::runtime_error);
    // The short form takes "environment" as its kind, whatever the image name, so the lookup below
    // explains this throw.
    EXPECT_THROW(DrawableImage("left", 10, 20, 55.0), std::runtime_error);
    EXPECT_FALSE(SpineEntity::hasSkeleton("environment"));
    EXPECT_TRUE(SpineEntity::hasSkeleton("rock_small"));
}

// The loader moves an image down by one frame height, and the foot lies another height below that.
// A tree at y 200 with height 150 ends at 200 + 150 + 150 = 500, while x gains only half the
// width: 100 + 130.5 = 230.5.
TEST_F(DrawableImageTest, TheLoaderPlacesEachKindByItsFrameHeightAndFilesItBackOrFront) {
    struct Case {
        const char* element;
        const char* skeleton;
        float width, height;
        zr_Vector3 foot;
        bool background;
        zr_Vector2 scale;
    };
    // The rows also cover defaults and overrides: depth is 50 unless z is given, width and height
    // attributes are ignored, and an image without a background attribute goes to the back. Both
    // "0" and "no" send it to the front, and a mirror value of 2 counts as set.
    const Case cases[] = {
        {R"(<tree x="100" y="200"/>)", "trees001", 261, 150, {230.5f, 500.0f, 50.0f}, true, {1, 1}},
        {R"(<rock_small x="0" y="0" width="999" height="999" z="20.5"/>)", "rock_small", 96, 28,
         {48.0f, 56.0f, 20.5f}, true, {1, 1}},
        {R"(<hint x="10" y="10" background="0" mirrored_h="1"/>)", "hint", 230, 125, {125.0f, 260.0f, 50.0f}, false,
         {-1, 1}},
        {R"(<owl x="0" y="0" background="no" mirrored_h="1" mirrored_v="2"/>)", "texture_deco", 190, 82,
         {95.0f, 164.0f, 50.0f}, false, {-1, -1}},
        {R"(<big_objects_001 x="-50" y="0"/>)", "big_objects", 271, 384, {85.5f, 768.0f, 50.0f}, true, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const std::string said = loadImages(c.element);
        EXPECT_TRUE(said.empty()) << said;
        const std::list<DrawableImage*>& list = c.background ? map->backgroundImages : map->foregroundImages;
        ASSERT_EQ(list.size(), 1u);
        // Together with the size check above, a total of one proves that the image was not filed
        // in the other list as well.
        EXPECT_EQ(map->backgroundImages.size() + map->foregroundImages.size(), 1u);
        EXPECT_TRUE(map->entities.empty()) << "decorations are no level objects";
        const DrawableImage& image = *list.front();
        EXPECT_EQ(text(image, "spine"), c.skeleton);
        EXPECT_EQ(image.getSize(), (std::pair<float, float>{c.width, c.height}));
        EXPECT_EQ(foot(image), c.foot);
        // The skeleton is never loaded here: only the mirror's sign is told.
        const zr_Vector2 scale = image.getScale();
        // Compares signs alone, so the size of the scale factor does not matter; signbit also
        // tells a negative zero from a positive one.
        EXPECT_EQ(std::signbit(scale.x), c.scale.x < 0);
        EXPECT_EQ(std::signbit(scale.y), c.scale.y < 0);
    }
}

TEST_F(DrawableImageTest, KindsWithoutSkeletonAreSkippedWithALineAndTheLevelGoesOn) {
    struct Case {
        const char* section;
        const char* element;
        const char* line; // empty: silent
    };
    // The kind in the message depends on the form: the file form uses the path with "xml/" in
    // front, the image_name form "environment". An unhandled name such as "up", or no attributes,
    // builds nothing and logs nothing.
    const Case cases[] = {
        {"Images", R"(<wall x="100" y="200"/>)", R"(element "wall" skipped: no skeleton for its kind "wall")"},
        {"Images", R"(<unheard_of/>)", R"(element "unheard_of" skipped: no skeleton for its kind "unheard_of")"},
        {"Entities", R"(<DrawableImage x="1" y="2" image_name="left"/>)",
         R"(element "DrawableImage" skipped: no skeleton for its kind "environment")"},
        {"Entities", R"(<DrawableImage file_name="sky.png" frames="3"/>)",
         R"(element "DrawableImage" skipped: no skeleton for its kind "xml/sky.png")"},
        {"Entities", R"(<DrawableImage image_name="up"/>)", ""},
        {"Entities", R"(<DrawableImage/>)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The Box comes before the element under test, so the entity count of one below shows that
        // it was built and that the skipped element added nothing.
        const std::string said = load(std::string(R"(<Map><Entities><Box width="64" height="64"/></Entities><)") +
                                      c.section + ">" + c.element + "</" + c.section + "></Map>");
        if (*c.line == '\0') {
            EXPECT_TRUE(said.empty()) << said;
        } else {
            // Searches for the line within the log, so other output around it does not fail the
            // case.
            EXPECT_NE(said.find(std::string("MapLoader: xml/maps/test.xml: ") + c.line), std::string::npos) << said;
        }
        EXPECT_TRUE(map->backgroundImages.empty());
        EXPECT_TRUE(map->foregroundImages.empty());
        EXPECT_EQ(map->entities.size(), 1u) << "the rest of the level is built";
    }
}

// Records the order in which the level draws its decorations.
struct DrawnImage : DrawableImage {
    // The log is held by reference and must outlive the last draw of this image.
    DrawnImage(std::vector<int>& log, int number)
        : DrawableImage("rock", "", 1, 0, 0, 230, 77, 1.0, 50.0), log(log), number(number) {}
    // Replaces the real drawing, so the test sees the order of the calls without needing a loaded
    // skeleton.
    void draw() override { log.push_back(number); }
    std::vector<int>& log;
    int number;
};

TEST_F(DrawableImageTest, BackImagesAreDrawnWithTheLevelFrontImagesInTheForegroundEachInOrder) {
    std::vector<int> drawn;
    map->backgroundImages.push_back(new DrawnImage(drawn, 1));
    map->backgroundImages.push_back(new DrawnImage(drawn, 2));
    map->foregroundImages.push_back(new DrawnImage(drawn, 3));
    map->foregroundImages.push_back(new DrawnImage(drawn, 4));
    map->draw();
    EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
    map->drawForeground();
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4}));
    // An open menu suppresses the level's drawing, so the log stays at the four entries made
    // before.
    map->menuOpen = true;
    map->draw();
    EXPECT_EQ(drawn.size(), 4u) << "nothing of the level while the menu is open";
}

TEST_F(DrawableImageTest, CreaturesPassThroughButATouchCalledDirectlyKills) {
    // The bounds reach from -20000 to 20000 on both axes, so both creatures stay well inside them
    // during the updates.
    map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d()));
    // The leader stands 5000 units away, so the walker is the one creature that overlaps the rock.
    map->addQuenvik("quenvik", 5000, 0, true)->joined = true;
    Quenvik* walker = map->addQuenvik("quenvik", 0, 0, false);
    walker->joined = true;
    auto* rock = new DrawableImage("rock", "", 1, 0, 0, 230, 77, 1.0, 50.0);
    rock->setSize(230, 77); // a box of the picture's size, which no loader gives
    // Puts the walker's top left corner 50 units right of and 20 below the rock's, well inside its
    // 230 by 77 box. The overlap is asserted next, since without it surviving the updates would
    // prove nothing.
    rock->setPosition(walker->shape->getX() - 50, walker->shape->getY() - 20);
    ASSERT_TRUE(rock->collidesWith(*walker));
    map->foregroundImages.push_back(rock);
    // Updating the map does not pass the overlap on to the image, so the walker survives until
    // onCollision is called by hand.
    for (int i = 0; i < 3; ++i) {
        map->update();
    }
    EXPECT_FALSE(walker->removeFlag);

    rock->trigger(1);
    EXPECT_FALSE(rock->removeFlag);
    rock->onCollision(walker);
    EXPECT_TRUE(walker->removeFlag);
}

} // namespace
