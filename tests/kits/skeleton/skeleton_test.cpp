#include "test_loader.h"

#include "zrspine/animation.h"
#include "zrspine/bounding_box_attachment.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/region_attachment.h"
#include "zrspine/skeleton.h"
#include "zrspine/skeleton_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zrspine {
namespace {

using test::loadFixture;

struct WorldCase {
    const char* bone;
    float a, b, c, d, worldX, worldY;
};

// Hand-computed from the set-up pose of chain.json: the root sits at (10, 20) turned 90 degrees.
TEST(SkeletonWorldTransform, BoneChainMatchesHandComputedValues)
{
    auto data = loadFixture("chain.json");
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    const float h = std::sqrt(0.5f);
    const WorldCase cases[] = {
        {"root", 0, -1, 1, 0, 10, 20},
        {"arm", 0, -1, 2, 0, 10, 30},       // its x scale 2 now points up
        {"hand", -1, 0, 0, -2, 10, 40},     // turned another 90 degrees; inherits the stretched axis
        {"sheared", 0, -h, 1, -h, 10, 20},  // y axis sheared by 45 degrees
        {"big", 0, -2, 2, 0, 10, 20},
        {"upright", 2, 0, 0, 2, 10, 22},    // keeps the parent's scale, drops its rotation
        {"unscaled", 0, -1, 1, 0, 10, 20},  // keeps the parent's rotation, drops its scale
        {"loose", std::sqrt(3.0f) / 2, -0.5f, 0.5f, std::sqrt(3.0f) / 2, 8, 20}, // only the position follows
    };
    for (const WorldCase& expected : cases) {
        SCOPED_TRACE(expected.bone);
        const Bone* bone = skeleton.findBone(expected.bone);
        ASSERT_TRUE(bone);
        EXPECT_NEAR(bone->a, expected.a, 1e-5);
        EXPECT_NEAR(bone->b, expected.b, 1e-5);
        EXPECT_NEAR(bone->c, expected.c, 1e-5);
        EXPECT_NEAR(bone->d, expected.d, 1e-5);
        EXPECT_NEAR(bone->worldX, expected.worldX, 1e-4);
        EXPECT_NEAR(bone->worldY, expected.worldY, 1e-4);
    }
}

TEST(SkeletonWorldTransform, SkeletonPlacementAndFlipApplyToEveryBone)
{
    auto data = loadFixture("chain.json");
    Skeleton skeleton(*data);
    skeleton.x = 100;
    skeleton.y = 50;
    skeleton.scaleY = -1; // the engine's downward y axis
    skeleton.updateWorldTransform();
    const Bone& arm = *skeleton.findBone("arm");
    EXPECT_NEAR(arm.worldX, 110, 1e-4);
    EXPECT_NEAR(arm.worldY, 20, 1e-4); // 50 - 30
    EXPECT_NEAR(arm.c, -2, 1e-5);
    // A bone that drops its parent's scale stays mirrored with the skeleton.
    const Bone& unscaled = *skeleton.findBone("unscaled");
    EXPECT_NEAR(unscaled.c * unscaled.b - unscaled.a * unscaled.d, 1.0f, 1e-5);

    // The host changes a bone's local pose; the next computation shows it.
    skeleton.scaleY = 1;
    skeleton.findBone("root")->rotation = 0;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("hand")->worldX, 130, 1e-4);
    EXPECT_NEAR(skeleton.findBone("hand")->worldY, 70, 1e-4);
}

TEST(SkeletonAttachments, RegionAndMeshWorldVertices)
{
    test::TestAttachmentLoader loader;
    // 20 x 10 picture trimmed to its right half.
    loader.regions["gfx/parts/trimmed"] = TextureRegion{nullptr, 0, 0, 1, 1, false, 10, 0, 10, 10, 20, 10};
    SkeletonJson json(loader);
    auto data = json.readSkeletonDataFile(test::fixturePath("attachments.json"));
    ASSERT_TRUE(data) << json.error();
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();

    // The plate is 20 x 10, centred 10 along bone b1 (at 100, 0) and turned 90 degrees.
    Slot& plateSlot = *skeleton.findSlot("plate");
    auto* plate = dynamic_cast<RegionAttachment*>(plateSlot.attachment());
    ASSERT_TRUE(plate);
    float corners[8];
    plate->computeWorldVertices(plateSlot.bone(), corners, 0, 2);
    const float expectedPlate[8] = {115, -10, 105, -10, 105, 10, 115, 10};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], expectedPlate[i], 1e-4) << i;

    // A trimmed picture covers only its part of the attachment's box.
    ASSERT_TRUE(skeleton.setAttachment("plate", "trimmed"));
    plate = dynamic_cast<RegionAttachment*>(plateSlot.attachment());
    plate->computeWorldVertices(plateSlot.bone(), corners, 0, 2);
    const float expectedTrimmed[8] = {100, -5, 100, 5, 110, 5, 110, -5};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], expectedTrimmed[i], 1e-4) << i;

    // Weighted mesh: vertex 1 sits half on b1 (110, 0) and half on b2 (0, 60).
    Slot& webSlot = *skeleton.findSlot("skin");
    auto* web = dynamic_cast<MeshAttachment*>(webSlot.attachment());
    ASSERT_TRUE(web);
    float world[6];
    web->computeWorldVertices(webSlot, world);
    const float expectedWeb[6] = {100, 0, 55, 30, -10, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(world[i], expectedWeb[i], 1e-4) << i;

    // Unweighted vertices follow their slot's bone; a bounding box computes the same way.
    Slot& flatSlot = *skeleton.findSlot("flat");
    auto* flat = dynamic_cast<MeshAttachment*>(flatSlot.attachment());
    float flatWorld[8];
    flat->computeWorldVertices(flatSlot, 2, 4, flatWorld, 0, 2); // vertices 1 and 2
    EXPECT_NEAR(flatWorld[0], 110, 1e-4);
    EXPECT_NEAR(flatWorld[3], 10, 1e-4);
    Slot& hitSlot = *skeleton.findSlot("hit");
    auto* box = dynamic_cast<BoundingBoxAttachment*>(hitSlot.attachment());
    ASSERT_TRUE(box);
    float boxWorld[6];
    box->computeWorldVertices(hitSlot, boxWorld);
    EXPECT_NEAR(boxWorld[2], 110, 1e-4);
    EXPECT_NEAR(boxWorld[5], 10, 1e-4);

    // Deform offsets of a weighted mesh (one pair per bone weight) move its vertices in the bones' space.
    webSlot.deform = {0, 0, 2, 0, 2, 0, 0, 0};
    web->computeWorldVertices(webSlot, world);
    EXPECT_NEAR(world[2], 56, 1e-4);
    EXPECT_NEAR(world[3], 31, 1e-4);
}

TEST(SkeletonAttachments, RegionTextureCoordinatesFollowTheCorners)
{
    RegionAttachment region("r");
    region.setRegion(TextureRegion{nullptr, 0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(region.uvs(), (std::array<float, 8>{0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f}));
    TextureRegion turned{nullptr, 0.25f, 0.5f, 0.75f, 1.0f};
    turned.rotate = true;
    region.setRegion(turned);
    EXPECT_EQ(region.uvs(), (std::array<float, 8>{0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f, 0.25f, 1.0f}));
}

TEST(SkeletonSkins, SkinsSwapAttachmentsAndFallBackToTheDefaultSkin)
{
    auto data = loadFixture("attachments.json");
    Skeleton skeleton(*data);
    Slot& plateSlot = *skeleton.findSlot("plate");
    Slot& webSlot = *skeleton.findSlot("skin");
    EXPECT_EQ(plateSlot.attachment()->name(), "plate");

    EXPECT_FALSE(skeleton.setSkin("nonexistent"));
    EXPECT_EQ(skeleton.skin(), nullptr);

    ASSERT_TRUE(skeleton.setSkin("red"));
    EXPECT_EQ(skeleton.skin()->name(), "red");
    EXPECT_EQ(plateSlot.attachment()->name(), "redplate");
    auto* linked = dynamic_cast<MeshAttachment*>(webSlot.attachment());
    ASSERT_TRUE(linked);
    EXPECT_NE(linked->parentMesh(), nullptr);
    // The linked mesh computes the same world vertices as its parent.
    skeleton.updateWorldTransform();
    float world[6];
    linked->computeWorldVertices(webSlot, world);
    EXPECT_NEAR(world[2], 55, 1e-4);

    // Names the red skin lacks still come from the default skin.
    EXPECT_TRUE(skeleton.setAttachment("plate", "trimmed"));
    EXPECT_EQ(plateSlot.attachment()->name(), "trimmed");
}

TEST(SkeletonSkins, SetAttachmentByNameEmptiesOrRefuses)
{
    auto data = loadFixture("attachments.json");
    Skeleton skeleton(*data);
    Slot& plate = *skeleton.findSlot("plate");
    Attachment* before = plate.attachment();

    EXPECT_FALSE(skeleton.setAttachment("plate", "no-such-attachment"));
    EXPECT_EQ(plate.attachment(), before);
    EXPECT_FALSE(skeleton.setAttachment("no-such-slot", "plate"));
    EXPECT_TRUE(skeleton.setAttachment("plate", ""));
    EXPECT_EQ(plate.attachment(), nullptr);

    // The set-up pose brings back set-up attachments, colours and draw order.
    plate.color = Color{0, 0, 0, 0};
    std::swap(skeleton.drawOrder()[0], skeleton.drawOrder()[1]);
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(plate.attachment(), before);
    EXPECT_EQ(plate.color, Color{});
    EXPECT_EQ(skeleton.drawOrder()[0], &plate);
    EXPECT_EQ(skeleton.findSlot("skin")->color.g, 0.0f);
}

constexpr const char* kIkSkeleton = R"({
    "bones": [
        { "name": "root" },
        { "name": "upper", "parent": "root", "length": 10 },
        { "name": "lower", "parent": "upper", "x": 10, "length": 10 },
        { "name": "target", "parent": "root", "x": 10, "y": 10 },
        { "name": "pointer", "parent": "root", "x": 20, "length": 5 }
    ],
    "ik": [
        { "name": "reach", "bones": [ "upper", "lower" ], "target": "target" },
        { "name": "look", "order": 1, "bones": [ "pointer" ], "target": "target", "mix": 0.5 }
    ],
    "animations": { "relax": { "ik": { "look": [ { "mix": 0 }, { "time": 1, "mix": 1 } ] } } }
})";

TEST(SkeletonIk, TwoBoneChainReachesTheTargetAndOneBonePointsAtIt)
{
    test::TestAttachmentLoader loader;
    SkeletonJson json(loader);
    auto data = json.readSkeletonData(kIkSkeleton);
    ASSERT_TRUE(data) << json.error();
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();

    const Bone& lower = *skeleton.findBone("lower");
    const float tipX = lower.worldX + lower.a * 10;
    const float tipY = lower.worldY + lower.c * 10;
    EXPECT_NEAR(tipX, 10, 1e-3);
    EXPECT_NEAR(tipY, 10, 1e-3);
    // Bending the positive way puts the elbow below the line to the target: upper along x, lower straight up.
    EXPECT_NEAR(skeleton.findBone("upper")->worldRotationX(), 0, 1e-3);
    EXPECT_NEAR(lower.worldRotationX(), 90, 1e-3);

    // The pointer at (20, 0) would turn 135 degrees to face (10, 10); mix 0.5 turns it half way.
    EXPECT_NEAR(skeleton.findBone("pointer")->worldRotationX(), 67.5, 1e-3);
    skeleton.findIkConstraint("look")->mix = 1;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("pointer")->worldRotationX(), 135, 1e-3);

    // IK keys animate the mix.
    data->findAnimation("relax")->apply(skeleton, -1, 0.25f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_NEAR(skeleton.findIkConstraint("look")->mix, 0.25f, 1e-5);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("pointer")->worldRotationX(), 33.75, 1e-3);
}

TEST(SkeletonIk, KeysWithoutCompressOrStretchTurnThemOff)
{
    test::TestAttachmentLoader loader;
    SkeletonJson json(loader);
    auto data = json.readSkeletonData(R"({
        "bones": [
            { "name": "root" },
            { "name": "arm", "parent": "root", "length": 10 },
            { "name": "target", "parent": "root", "x": 110 }
        ],
        "ik": [ { "name": "reach", "bones": [ "arm" ], "target": "target", "stretch": true, "compress": true } ],
        "animations": {
            "plain": { "ik": { "reach": [ { "mix": 1 } ] } },
            "keyed": { "ik": { "reach": [ { "mix": 1, "stretch": true } ] } }
        }
    })");
    ASSERT_TRUE(data) << json.error();
    Skeleton skeleton(*data);
    const struct {
        const char* animation;
        float tipX;
        bool stretch, compress;
    } cases[] = {{nullptr, 110, true, true}, {"plain", 10, false, false}, {"keyed", 110, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation ? c.animation : "set-up pose");
        skeleton.setToSetupPose();
        if (c.animation)
            data->findAnimation(c.animation)
                ->apply(skeleton, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        skeleton.updateWorldTransform();
        const Bone& arm = *skeleton.findBone("arm");
        EXPECT_NEAR(arm.worldX + arm.a * 10, c.tipX, 1e-3);
        EXPECT_EQ(skeleton.findIkConstraint("reach")->stretch, c.stretch);
        EXPECT_EQ(skeleton.findIkConstraint("reach")->compress, c.compress);
    }
}

} // namespace
} // namespace zrspine
