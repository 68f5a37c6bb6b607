/*
 * Checks which properties and components the skeleton creators leave on an entity, and how a
 * skeleton's bounding boxes end up as Box2D polygons. The first tests create "zr_spine" entities
 * and read their properties and printed output without adding them to the tree. The others write a
 * skeleton of boxes to disk, swap in a resource manager that lists it, start the physics module,
 * add entities under the root and walk the fixtures of their bodies. These modules are global
 * instances, so the order of setup and teardown in the second fixture matters.
 */
#include "spine_fixture.h"

#include "zr_collision/src/components/zr_collision_spine_body_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_spine/src/creators/zr_spine_body_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class SpineCreatorTest : public zr_test::SpineFixture {
protected:
    static std::size_t skeletonComponents(zr_Entity* entity) { return entity->countComponents("zr_SpineComponent"); }
};

// One entity gets a skeleton name alone and shows the defaults; the other also gets position,
// scale and rotation and shows that given values survive. Neither joins the tree, so the test owns
// both through unique_ptr.
TEST_F(SpineCreatorTest, FillsInWhatTheCallerLeftOutAndAddsOneComponent) {
    std::unique_ptr<zr_Entity> plain(factory().create("zr_spine", zr_PropertyMap("spine", zr_PropertyValue("critter"))));
    EXPECT_EQ(plain->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 0}));
    EXPECT_EQ(plain->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
    EXPECT_EQ(plain->getProperty("rotation").getValue<double>(), 0.0);
    // Creating the entity sets the name but loads nothing, so the skeleton pointer is still null
    // here.
    EXPECT_EQ(plain->getProperty("spine_skeleton").getValue<void*>(), nullptr);
    EXPECT_EQ(plain->getProperty("spine_skin").getValue<std::string>(), "");
    EXPECT_EQ(skeletonComponents(plain.get()), 1u);

    zr_PropertyMap given("spine", zr_PropertyValue("critter"));
    given["position"] = zr_PropertyValue(zr_Vector3{1, 2, 80});
    given["scale"] = zr_PropertyValue(zr_Vector2{3, 4});
    given["rotation"] = zr_PropertyValue(0.5);
    std::unique_ptr<zr_Entity> placed(factory().create("zr_spine", given));
    EXPECT_EQ(placed->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 80}));
    EXPECT_EQ(placed->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{3, 4}));
    EXPECT_EQ(placed->getProperty("rotation").getValue<double>(), 0.5);
}

TEST_F(SpineCreatorTest, WithoutASkeletonNameItReportsOnceAndStillAddsTheComponent) {
    // Capture starts just before creation and ends right after it, so the search below sees
    // nothing but what creation printed.
    testing::internal::CaptureStdout();
    std::unique_ptr<zr_Entity> entity(factory().create("zr_spine", zr_PropertyMap()));
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string message = "ERROR: No value for 'spine' defined!";
    const std::size_t first = printed.find(message);
    // Has to stop the test on a miss: npos + 1 wraps to 0, and the next search would then start
    // from the beginning instead of just past the first hit.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(printed.find(message, first + 1), std::string::npos);
    EXPECT_NE(printed.find("[TextureCreator]"), std::string::npos);
    EXPECT_EQ(skeletonComponents(entity.get()), 1u);
}

// A skeleton of bounding boxes only (no images needed), in a data folder of its
// own, with the physics module; "zr_spine_body" registered for the test.
class SpineBodyTest : public zr_test::SpineFixture {
protected:
    SpineBodyTest() {
        // The shapes differ in whether Box2D can hold them. "hull" and "wedge" are proper convex
        // polygons. "star" has 9 points, one over Box2D's default limit of 8; "stick" has 2, one
        // short of a triangle; "flat" has 3 on one line and so no area. The slot "empty" covers a
        // slot with no attachment at all.
        folder.write("spine/boxes.json", R"({
          "bones": [ { "name": "root" } ],
          "slots": [
            { "name": "hull", "bone": "root", "attachment": "hull" },
            { "name": "empty", "bone": "root" },
            { "name": "star", "bone": "root", "attachment": "star" },
            { "name": "stick", "bone": "root", "attachment": "stick" },
            { "name": "flat", "bone": "root", "attachment": "flat" },
            { "name": "wedge", "bone": "root", "attachment": "wedge" }
          ],
          "skins": [ { "name": "default", "attachments": {
            "hull": { "hull": { "type": "boundingbox", "vertexCount": 4, "vertices": [ 0, 0, 40, 0, 40, 20, 0, 20 ] } },
            "star": { "star": { "type": "boundingbox", "vertexCount": 9,
                      "vertices": [ 0, 50, 32, 38, 49, 9, 43, -25, 17, -47, -17, -47, -43, -25, -49, 9, -32, 38 ] } },
            "stick": { "stick": { "type": "boundingbox", "vertexCount": 2, "vertices": [ 0, 0, 10, 0 ] } },
            "flat": { "flat": { "type": "boundingbox", "vertexCount": 3, "vertices": [ 0, 0, 10, 0, 20, 0 ] } },
            "wedge": { "wedge": { "type": "boundingbox", "vertexCount": 3, "vertices": [ 100, 0, 140, 0, 100, 40 ] } }
          } } ]
        })");
        folder.write("resources.xml", R"(<Resources><SPINE fileName="spine/boxes"/></Resources>)");
        // Both files must be on disk by now, because loadResourceList reads the list. The fresh
        // manager starts without the entries of the one it replaces.
        delete zr_Resource::instance;
        zr_Resource::instance = new zr_Resource;
        zr_Resource::instance->loadResourceList();
        zr_Collision::instance = new zr_Collision;
        factory().registerCreator(new zr_SpineBodyCreator);
        startSpine();
    }
    ~SpineBodyTest() override {
        delete zr_EntityManager::instance; // the bodies leave the physics module first
        // With the pointers set to null, a later delete through them does nothing instead of
        // freeing the same object twice.
        zr_EntityManager::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
    }

    // The entity hangs under the root and goes when the entity manager is deleted, so callers must
    // not delete the returned pointer.
    zr_Entity* addBoxes() {
        zr_PropertyMap given("spine", zr_PropertyValue("boxes"));
        given["position"] = zr_PropertyValue(zr_Vector3{0, 0, 0});
        zr_Entity* entity = factory().create("zr_spine_body", given);
        root()->addChild(entity);
        return entity;
    }
    // The property holds an untyped pointer, so the cast is right only as long as "b2body" stores
    // a b2Body*. An unset body comes back as null.
    static b2Body* bodyOf(zr_Entity* entity) {
        return static_cast<b2Body*>(entity->getProperty("b2body").getValue<void*>());
    }

    // A fixture's attachment tag and its polygon's extent in metres.
    struct Piece {
        std::int32_t tag;
        int points;
        float left, top, right, bottom;
    };
    static std::vector<Piece> pieces(b2Body* body) {
        std::vector<Piece> found;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            // Neither this cast nor the one on the user data is checked: each fixture has to be a
            // polygon and has to carry a zr_FixtureData.
            const auto& shape = *static_cast<const b2PolygonShape*>(f->GetShape());
            // The extent starts at vertex 0, not at zero; otherwise a shape away from the origin,
            // such as the wedge with its left edge at 0.5, would seem to reach back to 0.
            Piece piece{reinterpret_cast<zr_FixtureData*>(f->GetUserData().pointer)->tag, shape.m_count,
                        shape.m_vertices[0].x, shape.m_vertices[0].y, shape.m_vertices[0].x, shape.m_vertices[0].y};
            for (int i = 1; i < shape.m_count; ++i) {
                piece.left = std::min(piece.left, shape.m_vertices[i].x);
                piece.top = std::min(piece.top, shape.m_vertices[i].y);
                piece.right = std::max(piece.right, shape.m_vertices[i].x);
                piece.bottom = std::max(piece.bottom, shape.m_vertices[i].y);
            }
            found.push_back(piece);
        }
        // Box2D puts a new fixture at the head of its list, so list order says little about slot
        // order. Sorting by left edge puts the hull (0) before the wedge (0.5) whatever the order
        // of creation.
        std::sort(found.begin(), found.end(), [](const Piece& a, const Piece& b) { return a.left < b.left; });
        return found;
    }
    static std::int32_t tagOf(const char* name) { return static_cast<std::int32_t>(zr_StringHash(name).GetHash()); }
};

// Runs the creator directly on a bare entity, without the factory. The density of 2.0 set
// beforehand must survive, while the properties left unset receive defaults.
TEST_F(SpineBodyTest, CreatorGivesPhysicsDefaultsAndTheSkeletonOfABox) {
    zr_SpineBodyCreator creator;
    EXPECT_EQ(creator.createsType(), "zr_spine_body");
    zr_Entity entity("zr_spine_body");
    entity.setProperty("b2fixture_density", zr_PropertyValue(2.0));
    creator.create(&entity);
    EXPECT_FALSE(entity.getProperty("b2body_fixed_rotation").getValue<bool>());
    EXPECT_EQ(entity.getProperty("rotation").getValue<double>(), 90.0);
    EXPECT_EQ(entity.getProperty("b2fixture_restitution").getValue<double>(), 0.5);
    EXPECT_EQ(entity.getProperty("b2fixture_density").getValue<double>(), 2.0);
    EXPECT_EQ(entity.getProperty("collision_category").getValue<std::uint32_t>(), 0xffffu);
    EXPECT_EQ(entity.getProperty("spine").getValue<std::string>(), "box");
    EXPECT_EQ(entity.countComponents("zr_SpineComponent"), 1u);
    ASSERT_EQ(entity.countComponents("zr_CollisionSpineBodyComponent"), 1u);
    // Also makes the dereference of begin() below valid.
    ASSERT_EQ(entity.getComponents().size(), 2u);
    EXPECT_EQ(entity.getComponents().begin()->second->getType(), "zr_CollisionSpineBodyComponent")
        << "the body comes before the skeleton";
}

// Each usable bounding box becomes one polygon, in scene units turned metres
// with the skeleton's y axis flipped; too many points, too few, or none apart
// give nothing. The body is there whether the skeleton arrives later or while
// the entity joins the tree.
TEST_F(SpineBodyTest, BoundingBoxesBecomeTheBodysPolygons) {
    // Covers the late order: the body exists with no fixtures, and loadSkeleton must then add them
    // to that same body.
    zr_Entity* first = addBoxes();
    b2Body* body = bodyOf(first);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetFixtureList(), nullptr) << "no skeleton yet";
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FALSE(body->IsFixedRotation());
    loadSkeleton("boxes");
    ASSERT_NE(first->getProperty("spine_skeleton").getValue<void*>(), nullptr);

    zr_Entity* second = addBoxes(); // the skeleton is there during registration
    // Both orders must give the same result. The hull's 40 units become 0.2 m, so 200 units make a
    // metre; its height of 20 becomes 0.1 and, flipped, spans -0.1 to 0. The wedge starts at 100 /
    // 200 = 0.5 and rises 40, which gives a top of -0.2.
    for (zr_Entity* entity : {first, second}) {
        const std::vector<Piece> found = pieces(bodyOf(entity));
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].tag, tagOf("hull"));
        EXPECT_EQ(found[0].points, 4);
        EXPECT_NEAR(found[0].left, 0.0f, 1e-6f);
        EXPECT_NEAR(found[0].right, 0.2f, 1e-6f);
        EXPECT_NEAR(found[0].top, -0.1f, 1e-6f);
        EXPECT_NEAR(found[0].bottom, 0.0f, 1e-6f);
        EXPECT_EQ(found[1].tag, tagOf("wedge"));
        EXPECT_EQ(found[1].points, 3);
        EXPECT_NEAR(found[1].left, 0.5f, 1e-6f);
        EXPECT_NEAR(found[1].top, -0.2f, 1e-6f);
        for (b2Fixture* f = bodyOf(entity)->GetFixtureList(); f; f = f->GetNext()) {
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
            EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
            // The default density, since addBoxes passes none.
            EXPECT_FLOAT_EQ(f->GetDensity(), 0.1f);
            EXPECT_EQ(f->GetFilterData().categoryBits, 0xffff);
            EXPECT_EQ(f->GetFilterData().maskBits, 0xffff);
        }
    }
}

} // namespace
