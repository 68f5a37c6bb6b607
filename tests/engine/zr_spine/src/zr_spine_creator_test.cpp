#include "spine_fixture.h"

#include "zr_spine/src/creators/zr_spine_body_creator.h"

#include <gtest/gtest.h>

namespace {

class SpineCreatorTest : public zr_test::SpineFixture {
protected:
    static std::size_t skeletonComponents(zr_Entity* entity) { return entity->countComponents("zr_SpineComponent"); }
};

TEST_F(SpineCreatorTest, FillsInWhatTheCallerLeftOutAndAddsOneComponent) {
    std::unique_ptr<zr_Entity> plain(factory().create("zr_spine", zr_PropertyMap("spine", zr_PropertyValue("critter"))));
    EXPECT_EQ(plain->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 0}));
    EXPECT_EQ(plain->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
    EXPECT_EQ(plain->getProperty("rotation").getValue<double>(), 0.0);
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
    testing::internal::CaptureStdout();
    std::unique_ptr<zr_Entity> entity(factory().create("zr_spine", zr_PropertyMap()));
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string message = "ERROR: No value for 'spine' defined!";
    const std::size_t first = printed.find(message);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(printed.find(message, first + 1), std::string::npos);
    EXPECT_NE(printed.find("[TextureCreator]"), std::string::npos);
    EXPECT_EQ(skeletonComponents(entity.get()), 1u);
}

TEST_F(SpineCreatorTest, BodyCreatorGivesPhysicsDefaultsAndTheSkeletonOfABox) {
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
    EXPECT_EQ(skeletonComponents(&entity), 1u);
}

} // namespace
