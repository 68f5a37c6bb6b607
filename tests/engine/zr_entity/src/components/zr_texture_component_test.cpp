/*
 * Builds "zr_texture" entities through the fixture and checks what the creator leaves on them and
 * what reaches the renderer. Given properties go in through create(), the creator adds a component
 * holding the named image, and that component is drawn only while its entity hangs in the tree
 * under root(). Drawing is checked through the vertices collected in the sink after
 * zr_GFXManager::draw(). The last test calls the creator directly, so that its exception and
 * console output can be examined when the image can't be loaded.
 */
#include "gfx_component_fixture.h"

#include "zr_entity/src/components/zr_texture_component.h"

#include <array>
#include <stdexcept>

namespace {

using zr_test::GfxComponentFixture;

class TextureComponentTest : public GfxComponentFixture {};

TEST_F(TextureComponentTest, CreatorResetsTheLookAndKeepsAGivenPosition) {
    struct Case {
        const char* what;
        zr_PropertyMap given;
        zr_Vector3 position;
    };
    // The look values all differ from the defaults expected below, so a property the creator
    // failed to reset would show.
    zr_PropertyMap restyled("texture", zr_PropertyValue("other.png"));
    restyled["scale"] = zr_PropertyValue(zr_Vector2{2, 2});
    restyled["colour"] = zr_PropertyValue(std::uint32_t{0x11223344u});
    restyled["velocity"] = zr_PropertyValue(zr_Vector2{3, 4});
    restyled["rotation"] = zr_PropertyValue(1.5);
    zr_PropertyMap placed = restyled;
    placed["position"] = zr_PropertyValue(zr_Vector3{10, 20, 5});
    const Case cases[] = {
        {"no position", restyled, {0, 0, 50}},
        {"a position", placed, {10, 20, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, because the creator's reference outlives the deleted entity and
        // the second case therefore starts with a higher count than the first.
        const int references = image("other.png").getReferences();
        zr_Entity* entity = create("zr_texture", c.given);
        EXPECT_EQ(entity->getProperty("position").getValue<zr_Vector3>(), c.position);
        EXPECT_EQ(entity->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
        EXPECT_EQ(entity->getProperty("colour").getValue<std::uint32_t>(), 0xFFFFFFFFu);
        EXPECT_EQ(entity->getProperty("velocity").getValue<zr_Vector2>(), (zr_Vector2{0, 0}));
        EXPECT_EQ(entity->getProperty("rotation").getValue<double>(), 0.0);
        // Asserted rather than expected, since begin() is dereferenced on the next line and an
        // empty container would make that undefined.
        ASSERT_EQ(entity->getComponents().size(), 1u);
        auto* component = dynamic_cast<zr_TextureComponent*>(entity->getComponents().begin()->second);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getType(), "zr_TextureComponent");
        EXPECT_EQ(component->priority, 50);
        EXPECT_EQ(component->getImage(), &image("other.png"));
        EXPECT_EQ(image("other.png").getReferences(), references + 1);
        delete entity;
    }
}

TEST_F(TextureComponentTest, DrawsWhileInTheTreeAndKeepsItsImageForLife) {
    zr_PropertyMap given("texture", zr_PropertyValue("other.png"));
    given["position"] = zr_PropertyValue(zr_Vector3{100, 50, 50});
    zr_Entity* entity = create("zr_texture", given);
    deliverPages();
    // The pages have already been delivered, so the empty list comes from the entity having no
    // place in the tree, not from an image that isn't ready.
    EXPECT_TRUE(zr_GFXManager::instance->getComponents().empty()) << "outside the tree";

    root()->addChild(entity);
    ASSERT_EQ(zr_GFXManager::instance->getComponents().size(), 1u);
    zr_GFXManager::instance->draw();
    ASSERT_EQ(sink->runs.size(), 1u);
    // 16 x 8 pixels centred on (100, 50).
    const std::vector<vexl::Vertex> expected{{92, 46, 0, 0}, {92, 54, 0, 1}, {108, 46, 1, 0},
                                             {92, 54, 0, 1}, {108, 46, 1, 0}, {108, 54, 1, 1}};
    // The size must match before the loop, which indexes both vectors by the expected length. The
    // six vertices form two triangles: x runs from 100 - 8 to 100 + 8 and y from 50 - 4 to 50 + 4.
    ASSERT_EQ(sink->runs[0].vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink->runs[0].vertices[i].x, expected[i].x) << i;
        EXPECT_EQ(sink->runs[0].vertices[i].y, expected[i].y) << i;
        EXPECT_EQ(sink->runs[0].vertices[i].u, expected[i].u) << i;
        EXPECT_EQ(sink->runs[0].vertices[i].v, expected[i].v) << i;
    }
    // Values assigned as a whole after attachment are drawn at the next frame.
    entity->setProperty("position", zr_PropertyValue(zr_Vector3{200, 60, 50}));
    entity->setProperty("scale", zr_PropertyValue(zr_Vector2{2, 2}));
    entity->setProperty("pivot", zr_PropertyValue(zr_Vector2{0, 0}));
    // Drops the first frame's run, so the count below covers the second draw alone.
    sink->runs.clear();
    zr_GFXManager::instance->draw();
    ASSERT_EQ(sink->runs.size(), 1u);
    ASSERT_EQ(sink->runs[0].vertices.size(), 6u);
    // With pivot (0, 0) the position is the top left corner instead of the centre. Scale 2 turns
    // 16 x 8 into 32 x 16, so the opposite corner lies at (200 + 32, 60 + 16) = (232, 76).
    EXPECT_EQ((std::array{sink->runs[0].vertices[0].x, sink->runs[0].vertices[0].y}), (std::array{200.0f, 60.0f}));
    EXPECT_EQ((std::array{sink->runs[0].vertices[5].x, sink->runs[0].vertices[5].y}), (std::array{232.0f, 76.0f}));

    // The update list is not joined.
    manager().update();
    EXPECT_TRUE(manager().getUpdateList().empty());

    root()->removeChild(entity);
    EXPECT_TRUE(zr_GFXManager::instance->getComponents().empty());
    // Taking the entity out of the tree hands it back to the test, which has to free it.
    delete entity;
    // The creator's reference stays: the picture stays loaded.
    EXPECT_EQ(image("other.png").getReferences(), 1);
    EXPECT_TRUE(image("other.png").texture->sprite);
}

TEST_F(TextureComponentTest, CreatorThrowsForAMissingOrUnknownImage) {
    struct Case {
        const char* what;
        zr_PropertyMap given;
        const char* error;
        const char* printed;
    };
    const Case cases[] = {
        {"no texture", {}, "Couldn't load gfx resource ", "ERROR: No value for texture defined!"},
        {"unknown", zr_PropertyMap("texture", zr_PropertyValue("nope.png")), "Couldn't load gfx resource nope.png",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr_Entity entity("zr_texture");
        zr_Entity::setProperties(&entity, c.given);
        testing::internal::CaptureStdout();
        try {
            zr_TextureCreator().create(&entity);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // The message is a fixed prefix followed by the image name, so without a texture it
            // ends right after the space.
            EXPECT_STREQ(error.what(), c.error);
        }
        // Fetched after the catch block, so the capture is ended whether or not the creator
        // throws.
        const std::string printed = testing::internal::GetCapturedStdout();
        // Silence needs its own branch: find() with an empty string succeeds on any output and
        // would prove nothing.
        if (*c.printed) {
            EXPECT_NE(printed.find("[TextureCreator] Assertion 'entity->hasProperty(\"texture\") != 0'"),
                      std::string::npos)
                << printed;
            EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        // A failed creation must not leave a half-made component on the entity.
        EXPECT_TRUE(entity.getComponents().empty());
    }
}

} // namespace
