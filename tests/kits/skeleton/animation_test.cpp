#include "test_loader.h"

#include "zrspine/animation.h"
#include "zrspine/animation_state.h"
#include "zrspine/animation_state_data.h"
#include "zrspine/event.h"
#include "zrspine/event_data.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/skeleton.h"
#include "zrspine/skeleton_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zrspine {
namespace {

constexpr float kSkip = std::numeric_limits<float>::quiet_NaN();

struct Sample {
    float time;
    float rotation, x, y, scaleX, shearX, colorR;
    const char* attachment; // "" for none
    const char* firstDrawn;
};

void expectNear(float actual, float expected, const char* what)
{
    if (!std::isnan(expected)) {
        EXPECT_NEAR(actual, expected, 1e-4) << what;
    }
}

// "curves" keys: rotate 0 -> 80 over 1 s on an ease-in Bezier (1, 0, 1, 0); translate stepped to (100, 10) at 1 s;
// scale x 1 -> 3 and shear x 0 -> 20 linear over 2 s; colour white -> clear over 2 s on a symmetric ease;
// attachment "b" from 0 s and none from 1.5 s; slot s drawn after t from 1 s.
TEST(Animation, SamplesCurvesAtChosenTimes)
{
    auto data = test::loadFixture("animations.json");
    Skeleton skeleton(*data);
    const Animation& curves = *data->findAnimation("curves");
    const Bone& arm = *skeleton.findBone("arm");
    const Slot& slot = *skeleton.findSlot("s");

    const Sample samples[] = {
        {0.0f, 0, 0, 0, 1, 0, 1, "b", "s"},
        // The ease-in reaches an eighth of the way at seven eighths of the time.
        {0.875f, 10, 0, 0, 1.875f, 8.75f, kSkip, "b", "s"},
        {0.999f, kSkip, 0, 0, kSkip, kSkip, kSkip, "b", "s"}, // stepped: no movement until the next key
        {1.0f, 80, 100, 10, 2, 10, 0.5f, "b", "t"},
        {1.5f, 80, 100, 10, 2.5f, 15, kSkip, "", "t"},
        {5.0f, 80, 100, 10, 3, 20, 0, "", "t"}, // past the end the last keys hold
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.time);
        skeleton.setToSetupPose();
        curves.apply(skeleton, -1, s.time, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        expectNear(arm.rotation, s.rotation, "rotation");
        expectNear(arm.x, s.x, "x");
        expectNear(arm.y, s.y, "y");
        expectNear(arm.scaleX, s.scaleX, "scaleX");
        expectNear(arm.shearX, s.shearX, "shearX");
        expectNear(slot.color.r, s.colorR, "red");
        EXPECT_EQ(slot.attachment() ? slot.attachment()->name() : std::string(), s.attachment);
        EXPECT_EQ(skeleton.drawOrder()[0]->data().name, s.firstDrawn);
    }
}

// A clock that overflowed gives a looping animation a time that is not a number: every kind of
// timeline then poses as before its first key instead of reading past its keys.
TEST(Animation, ATimeThatIsNotANumberPosesAsBeforeTheFirstKey)
{
    auto data = test::loadFixture("animations.json");
    Skeleton skeleton(*data);
    const Animation& curves = *data->findAnimation("curves");
    const Bone& arm = *skeleton.findBone("arm");
    for (const bool loop : {false, true}) {
        for (const float time : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            if (!loop && std::isinf(time))
                continue; // a time past the end, not a fault
            SCOPED_TRACE(std::to_string(time) + (loop ? " looped" : ""));
            curves.apply(skeleton, -1, 1, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            std::vector<const Event*> events;
            curves.apply(skeleton, 0.5f, time, loop, &events, 1, MixBlend::Setup, MixDirection::In);
            EXPECT_EQ(arm.rotation, arm.data().rotation);
            EXPECT_EQ(arm.x, arm.data().x);
            EXPECT_EQ(arm.scaleX, arm.data().scaleX);
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST(Animation, AlphaAndBlendWeighTheKeysAgainstThePose)
{
    auto data = test::loadFixture("animations.json");
    Skeleton skeleton(*data);
    const Animation& curves = *data->findAnimation("curves");
    Bone& arm = *skeleton.findBone("arm");

    curves.apply(skeleton, -1, 1, false, nullptr, 0.5f, MixBlend::Setup, MixDirection::In);
    EXPECT_NEAR(arm.rotation, 40, 1e-4);
    EXPECT_NEAR(arm.x, 50, 1e-4);

    arm.rotation = 10;
    curves.apply(skeleton, -1, 1, false, nullptr, 1, MixBlend::Add, MixDirection::In);
    EXPECT_NEAR(arm.rotation, 90, 1e-4);

    // Replace mixes from the current pose; the left and right poses cross-fade.
    data->findAnimation("left")->apply(skeleton, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    data->findAnimation("right")->apply(skeleton, -1, 0, false, nullptr, 0.25f, MixBlend::Replace, MixDirection::In);
    EXPECT_NEAR(arm.x, -50, 1e-4);
}

// Keys exactly half a turn apart turn the way the format's runtimes turn them: a half turn either way
// goes backward, and so does a pose half a turn from the bone's. Adding, the angle between keys is taken
// within half a turn too, but at or after the last key the key's whole angle is added. The arm's set-up
// rotation is 30; "spin" turns -135 every quarter second, from 0 at 0 s to -675 at its last key, 1.25 s.
TEST(Animation, RotationsBetweenKeysAreTakenWithinHalfATurn)
{
    auto data = test::loadFixture("half_turns.json");
    Skeleton skeleton(*data);
    Bone& arm = *skeleton.findBone("arm");
    struct Case {
        const char* animation;
        float time;
        MixBlend blend;
        float alpha;
        float rotation;
    };
    const Case cases[] = {
        {"half", 0.25f, MixBlend::Setup, 1, -15},
        {"half", 0.5f, MixBlend::Setup, 1, -60},
        {"minus_half", 0.5f, MixBlend::Setup, 1, -60},
        {"one_and_a_half", 0.5f, MixBlend::Setup, 1, -60},
        {"from_quarter", 0.5f, MixBlend::Setup, 1, 30},
        {"short_of_half", 0.5f, MixBlend::Setup, 1, 119.5f},
        {"past_half", 0.5f, MixBlend::Setup, 1, -59.5f},
        {"turned", 0.5f, MixBlend::Replace, 0.5f, -60},
        {"turned_back", 0.5f, MixBlend::Replace, 0.5f, -60},
        {"turned", 0.5f, MixBlend::Setup, 0.5f, -60},
        {"spin", 0.125f, MixBlend::Add, 0.5f, -3.75f}, // -67.5, within half a turn
        {"spin", 0.625f, MixBlend::Add, 0.5f, 41.25f}, // -337.5 is 22.5
        {"spin", 1.0f, MixBlend::Add, 0.5f, -60},      // a key of -540 is -180
        {"spin", 1.0f, MixBlend::Add, 1, -150},
        {"spin", 1.25f, MixBlend::Add, 0.5f, -307.5f}, // the last key, whole
        {"spin", 3.0f, MixBlend::Add, 0.5f, -307.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animation << " at " << c.time << ", alpha " << c.alpha);
        skeleton.setToSetupPose();
        data->findAnimation(c.animation)->apply(skeleton, -1, c.time, false, nullptr, c.alpha, c.blend,
                                                MixDirection::In);
        EXPECT_NEAR(arm.rotation, c.rotation, 1e-3);
    }

    // "spin" added on track 1 of an animation state at half weight: -180 at 1 s, so -90.
    skeleton.setToSetupPose();
    AnimationStateData mixes(*data);
    AnimationState state(mixes);
    TrackEntry* entry = state.setAnimation(1, "spin", false);
    entry->mixBlend = MixBlend::Add;
    entry->alpha = 0.5f;
    state.update(1.0f);
    state.apply(skeleton);
    EXPECT_NEAR(arm.rotation, -60, 1e-3);
}

// Adding a scale while mixing takes one sign: the key's when mixing in (the set-up scale it adds to takes
// it too, so a key of 0 gives 0), the current scale's when mixing out. The arm's set-up scale is (2, 1).
TEST(Animation, AddingAScaleWhileMixingTakesTheSignOfOneSide)
{
    auto data = test::loadFixture("adding_scale.json");
    Skeleton skeleton(*data);
    Bone& arm = *skeleton.findBone("arm");
    struct Case {
        const char* animation;
        MixDirection direction;
        float fromX, fromY; // the pose it adds to
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"scale_zero", MixDirection::In, 2, 1, 0, 0},
        {"scale_back", MixDirection::In, 2, 1, -1.5f, -0.75f},
        {"scale_up", MixDirection::In, 2, 1, 2.5f, 1.25f},
        {"scale_up", MixDirection::In, -2, -1, 2.5f, 1.25f},
        {"scale_zero", MixDirection::Out, 2, 1, 1, 0.5f},
        {"scale_back", MixDirection::Out, 2, 1, 1.5f, 0.75f},
        {"scale_back", MixDirection::Out, 3, 2, 2.5f, 1.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animation << (c.direction == MixDirection::In ? " in" : " out")
                                        << " from " << c.fromX << ", " << c.fromY);
        arm.scaleX = c.fromX;
        arm.scaleY = c.fromY;
        data->findAnimation(c.animation)->apply(skeleton, -1, 0, false, nullptr, 0.5f, MixBlend::Add, c.direction);
        EXPECT_NEAR(arm.scaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(arm.scaleY, c.scaleY, 1e-4);
    }
}

TEST(Animation, EventKeysFireOnceBetweenTheLastAndTheCurrentTime)
{
    auto data = test::loadFixture("animations.json");
    Skeleton skeleton(*data);
    const Animation& curves = *data->findAnimation("curves");
    auto fired = [&](float last, float now, bool loop) {
        std::vector<const Event*> events;
        curves.apply(skeleton, last, now, loop, &events, 1, MixBlend::Setup, MixDirection::In);
        std::string names;
        for (const Event* e : events)
            names += e->data->name + "(" + e->stringValue + ") ";
        return names;
    };
    EXPECT_EQ(fired(-1, 0.5f, false), "hit(bang) ");
    EXPECT_EQ(fired(0.5f, 1.4f, false), "");
    EXPECT_EQ(fired(0.5f, 1.5f, false), "step(right) ");
    EXPECT_EQ(fired(-1, 3, false), "hit(bang) step(right) ");
    // A looping animation that wraps fires the rest of the loop, then the start of the next.
    EXPECT_EQ(fired(1.2f, 2.6f, true), "step(right) hit(bang) ");

    std::vector<const Event*> events;
    curves.apply(skeleton, -1, 0.5f, false, &events, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->intValue, 3);
    EXPECT_FLOAT_EQ(events[0]->floatValue, 0.5f);
    EXPECT_FLOAT_EQ(events[0]->time, 0.5f);
}

TEST(Animation, DeformAndTwoColourKeysMoveVerticesAndTint)
{
    test::TestAttachmentLoader loader;
    SkeletonJson json(loader);
    auto data = json.readSkeletonData(R"({
        "bones": [ { "name": "root" } ],
        "slots": [ { "name": "m", "bone": "root", "attachment": "tri", "dark": "000000" } ],
        "skins": [ { "name": "default", "attachments": { "m": { "tri": { "type": "mesh",
            "uvs": [ 0, 0, 1, 0, 1, 1 ], "triangles": [ 0, 1, 2 ], "vertices": [ 0, 0, 10, 0, 10, 10 ] } } } } ],
        "animations": { "bend": {
            "deform": { "default": { "m": { "tri": [ { "time": 0 }, { "time": 1, "offset": 2, "vertices": [ 4, 2 ] } ] } } },
            "slots": { "m": { "twoColor": [ { "light": "ffffffff", "dark": "000000" },
                                            { "time": 1, "light": "ff000000", "dark": "ffffff" } ] } } } } })");
    ASSERT_TRUE(data) << json.error();
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    Slot& slot = *skeleton.findSlot("m");
    const Animation& bend = *data->findAnimation("bend");

    bend.apply(skeleton, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    float world[6];
    static_cast<MeshAttachment*>(slot.attachment())->computeWorldVertices(slot, world);
    const float expected[6] = {0, 0, 12, 1, 10, 10}; // vertex 1 half way to its key offset (4, 2)
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(world[i], expected[i], 1e-4) << i;
    EXPECT_NEAR(slot.color.g, 0.5f, 1e-4);
    EXPECT_NEAR(slot.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(slot.darkColor.r, 0.5f, 1e-4);

    // The set-up pose drops the deform.
    skeleton.setSlotsToSetupPose();
    EXPECT_TRUE(slot.deform.empty());
    EXPECT_EQ(slot.darkColor.r, 0.0f);
}

} // namespace
} // namespace zrspine
