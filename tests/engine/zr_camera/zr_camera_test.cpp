/*
 * Checks the camera's zoom limits, its stepwise movement and its following of an entity, against a
 * renderer started by the fixture. Zoom cases pass settings as XML text to the start call, then
 * read the result from both camera and renderer. The following tests rely on the position changing
 * only in the camera's update, where it becomes the negated x and y of the entity's position.
 */
#include "render_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messenger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The renderer's modules, and the messenger that followed entities need.
class CameraTest : public zr_test::RenderFixture {
protected:
    // Runs after the base fixture and the trait table are built; the destructor deletes the
    // messenger before either of them goes.
    CameraTest() { zr_Messenger::instance = new zr_Messenger; }
    ~CameraTest() override {
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
    }

    zr_test::ScopedTraits traits;
};

// One row of the zoom table: the camera's settings as XML, the calls made after the start, and the
// zoom expected from them.
struct ZoomCase {
    const char* name;
    std::string settings;
    std::function<void(zr_Camera&)> act;
    zr_Vector2 expected;
};

TEST_F(CameraTest, ZoomIsClampedPerComponentToTheLimits) {
    // With empty settings the limits are 10 and 0.1. "min_zoom" is the upper bound and "max_zoom"
    // the lower: with 4 and 0.5, a zoom of 8 by 0.25 becomes 4 by 0.5. When they cross, as with
    // 0.5 and 2, a zoom of 1 is first cut to 0.5 and then raised to 2.
    const ZoomCase cases[] = {
        {"each component to its limit", "", [](zr_Camera& c) { c.setZoom(20.0f, 0.05f); }, {10.0f, 0.1f}},
        {"inside the limits", "", [](zr_Camera& c) { c.setZoom(1.0f, 1.0f); }, {1.0f, 1.0f}},
        {"exactly at a limit", "", [](zr_Camera& c) { c.setZoom(10.0f, 0.1f); }, {10.0f, 0.1f}},
        {"zoomBy past the far limit", "",
         [](zr_Camera& c) {
             // 9.8 plus 0.5 is 10.3, which is cut to 10.
             c.setZoom(9.8f, 9.8f);
             c.zoomBy(0.5f, 0.5f);
         },
         {10.0f, 10.0f}},
        {"zoomBy toward the near limit", "",
         [](zr_Camera& c) {
             // The components are limited separately: 0.5 minus 1 is raised to 0.1, while 2 plus 1
             // stays 3.
             c.setZoom(0.5f, 2.0f);
             c.zoomBy(-1.0f, 1.0f);
         },
         {0.1f, 3.0f}},
        {"settings zoom unlimited at start", "<zoom>50</zoom>", [](zr_Camera&) {}, {50.0f, 50.0f}},
        {"settings zoom limited by the first change", "<zoom>50</zoom>", [](zr_Camera& c) { c.zoomBy(0, 0); },
         {10.0f, 10.0f}},
        {"own limits", "<min_zoom>4</min_zoom><max_zoom>0.5</max_zoom>",
         [](zr_Camera& c) { c.setZoom(8.0f, 0.25f); }, {4.0f, 0.5f}},
        {"crossed limits: the lower wins", "<min_zoom>0.5</min_zoom><max_zoom>2</max_zoom>",
         [](zr_Camera& c) { c.setZoom(1.0f, 1.0f); }, {2.0f, 2.0f}},
        // Settings are held within 0.01 to 100.
        {"settings zoom beyond 100", "<zoom>1e300</zoom>", [](zr_Camera&) {}, {100.0f, 100.0f}},
        {"settings zoom of nothing", "<zoom>0</zoom>", [](zr_Camera&) {}, {0.01f, 0.01f}},
        {"limits beyond 100 and of nothing", "<min_zoom>1e9</min_zoom><max_zoom>-1</max_zoom>",
         [](zr_Camera& c) { c.setZoom(500.0f, 0.0f); }, {100.0f, 0.01f}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts and stops the modules itself, since settings are given at the start and
        // a zoom must not carry over to the next case.
        start({{"zr_camera", c.settings}});
        c.act(camera());
        EXPECT_FLOAT_EQ(camera().getZoom().x, c.expected.x);
        EXPECT_FLOAT_EQ(camera().getZoom().y, c.expected.y);
        // The pair lives in the renderer, which draws with it.
        EXPECT_FLOAT_EQ(render().zoom.x, c.expected.x);
        EXPECT_FLOAT_EQ(render().zoom.y, c.expected.y);
        stop();
    }
}

TEST_F(CameraTest, TranslateTruncatesEachStepTowardZero) {
    start();
    camera().setPosition(10.0f, 10.0f);
    // The step is truncated, not the sum: -1.9 becomes -1 and gives 9, whereas truncating 8.1
    // would give 8.
    camera().translate(1.9f, -1.9f);
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{11.0f, 9.0f}));
    // Steps below one pixel vanish and are not saved up, so the position stays put.
    camera().translate(0.9f, -0.9f);
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{11.0f, 9.0f}));
}

TEST_F(CameraTest, FollowingTracksTheEntityUntilStopped) {
    start();
    // Being a local, the entity is destroyed before the fixture deletes the messenger.
    zr_Entity entity("zr_node");
    entity.setProperty("position", zr_PropertyValue(zr_Vector3{100.0f, 50.0f, 0.0f}));
    camera().follow(&entity);
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{0.0f, 0.0f})) << "takes effect at the next update";

    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{-100.0f, -50.0f}));

    camera().setPosition(5.0f, 5.0f);
    // Writes through the reference into the existing value, so the camera must read it afresh at
    // each update. The z of 7 has no effect.
    entity.getProperty("position").getValue<zr_Vector3>() = {30.0f, -20.0f, 7.0f};
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{-30.0f, 20.0f})) << "the update overrides setPosition";

    entity.setProperty("position", zr_PropertyValue(zr_Vector3{8.0f, 9.0f, 0.0f})); // new storage
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{-8.0f, -9.0f}));

    camera().stopFollowing();
    camera().setPosition(5.0f, 5.0f);
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{5.0f, 5.0f}));
}

TEST_F(CameraTest, FollowingEndsWithTheFollowedEntity) {
    start();
    // Made on the heap so that it can be deleted while the camera still follows it.
    auto* entity = new zr_Entity("zr_node");
    entity->setProperty("position", zr_PropertyValue(zr_Vector3{100.0f, 50.0f, 0.0f}));
    camera().follow(entity);
    camera().update();
    delete entity;
    camera().setPosition(5.0f, 5.0f);
    camera().update(); // reads nothing of the deleted entity
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{5.0f, 5.0f}));

    // It stays stopped when an entity is made where the old one was.
    auto* next = new zr_Entity("zr_node");
    next->setProperty("position", zr_PropertyValue(zr_Vector3{1.0f, 2.0f, 0.0f}));
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{5.0f, 5.0f}));
    delete next;
}

TEST_F(CameraTest, FollowingAnEntityWithoutPositionGivesItOne) {
    start();
    zr_Entity entity("zr_node");
    // A start away from the origin shows that the zero position below comes from the update.
    camera().setPosition(5.0f, 5.0f);
    camera().follow(&entity);
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{0.0f, 0.0f}));
    EXPECT_EQ(entity.getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0.0f, 0.0f, 0.0f}));

    // Following null ends the following, just as stopFollowing does, so the next update leaves the
    // set position alone.
    camera().follow(nullptr);
    camera().setPosition(5.0f, 5.0f);
    camera().update();
    EXPECT_EQ(camera().getPosition(), (zr_Vector2{5.0f, 5.0f}));
}

} // namespace
