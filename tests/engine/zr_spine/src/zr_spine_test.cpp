/*
 * Runs the Spine module against real skeleton files, with the fixture supplying a started module,
 * an entity carrying a component, and the loading of its resource. The tests go in that order:
 * start the module, add a skeleton, load it, then call update() by hand, each call being one step
 * of a sixtieth of a second. They read the results from the skeleton's own clock, position and
 * bone transforms. The rest cover the file reader and what the resource queue does when a skeleton
 * cannot be loaded.
 */
#include "spine_fixture.h"

#include "zr_spine/src/zr_read_file.h"

#include <zrspine/skeleton.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

using zr_test::SpineFixture;

class SpineModuleTest : public SpineFixture {};

// The animation clock of each step, in sixtieths of a second.
std::vector<int> stepTimes(zr_Spine& spine, zrspine::Skeleton& skeleton, int steps) {
    std::vector<int> times;
    for (int i = 0; i < steps; ++i) {
        spine.update();
        // The clock is a float sum, so it is rounded to the nearest sixtieth; plain truncation
        // could turn 2.9999 into 2.
        times.push_back(static_cast<int>(skeleton.time * 60.0f + 0.5f));
    }
    return times;
}

// An fps setting divides 60 as integers to give the steps between advances, and each advance
// covers all of those steps. With "20" that is 60 / 20 = 3, so the clock reads 0, 0, 3, 3. With
// "45" the quotient is 1, so it moves on every step although getFps() still reports 45.
TEST_F(SpineModuleTest, AdvancesEverySixtyOverFpsStepsByThatManySixtieths) {
    struct Case {
        std::string fps;
        std::uint32_t rate;
        std::vector<int> times;
    };
    const std::vector<Case> cases = {
        {"", 60, {1, 2, 3, 4}},
        {"30", 30, {0, 2, 2, 4}},
        {"20", 20, {0, 0, 3, 3}},
        {"45", 45, {1, 2, 3, 4}}, // the integer quotient
        {"0", 60, {1, 2, 3, 4}},  // no rate: the default
        {"-3", 60, {1, 2, 3, 4}},
        {"90", 60, {1, 2, 3, 4}}, // held at 60: above it no step would advance
        {"2147483648", 60, {1, 2, 3, 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("fps " + test.fps);
        zr_Spine& spine = startSpine(test.fps);
        EXPECT_EQ(spine.getFps(), test.rate);
        EXPECT_FALSE(zr_Persistence::instance->hasValue("zr_spine", "fps")); // freed again
        zr_Entity* entity = addSkeleton();
        loadSkeleton();
        zrspine::Skeleton* skeleton = componentOf(entity)->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(stepTimes(spine, *skeleton, 4), test.times);

        // Each case needs a module started with its own setting, so entity and module are torn
        // down here; the pointer is cleared because it would otherwise dangle into the next round.
        delete entity;
        delete zr_Spine::instance;
        zr_Spine::instance = nullptr;
    }
}

TEST_F(SpineModuleTest, PlacesTheSkeletonEveryStepButPosesItOnlyAtAdvances) {
    // At 30 the module advances on every second step, so the first update below shows placement
    // alone and the second shows the pose.
    zr_Spine& spine = startSpine("30");
    zr_Entity* entity = addSkeleton();
    loadSkeleton();
    zrspine::Skeleton& skeleton = *componentOf(entity)->getSkeleton();
    entity->getProperty("position").getValue<zr_Vector3>() = {100, 50, 3};
    entity->getProperty("rotation").getValue<double>() = 0.5;
    // Taken before any update, so an exact match later proves the world transforms were not
    // recomputed.
    const float headX = skeleton.findBone("head")->worldX;

    spine.update(); // placed only
    EXPECT_EQ(skeleton.x, 100.0f);
    EXPECT_EQ(skeleton.y, 50.0f);
    // Entity rotation is in radians, bone rotation in degrees with the opposite sense: 0.5 becomes
    // about -28.65.
    EXPECT_FLOAT_EQ(skeleton.rootBone()->rotation, -0.5f * 57.29577951308232f);
    EXPECT_EQ(skeleton.findBone("head")->worldX, headX);
    spine.update(); // advanced: the world transforms follow
    EXPECT_NE(skeleton.findBone("head")->worldX, headX);
}

TEST_F(SpineModuleTest, AComponentAddedTwiceIsUpdatedTwice) {
    zr_Spine& spine = startSpine();
    zr_Entity* entity = addSkeleton();
    loadSkeleton();
    zr_SpineComponent* component = componentOf(entity);
    zrspine::Skeleton& skeleton = *component->getSkeleton();

    // The component is already registered by now, so this makes a second entry, and one update
    // moves the clock by two sixtieths.
    spine.addComponent(component);
    EXPECT_EQ(stepTimes(spine, skeleton, 1), (std::vector<int>{2}));
    spine.removeComponent(component); // one occurrence
    EXPECT_EQ(stepTimes(spine, skeleton, 1), (std::vector<int>{3}));
    spine.removeComponent(component);
    spine.removeComponent(component); // absent: nothing
    EXPECT_EQ(stepTimes(spine, skeleton, 1), (std::vector<int>{3}));
    EXPECT_TRUE(spine.getComponents().empty());
}

TEST_F(SpineModuleTest, ReadFileGivesTheWholeFileWithATerminatingNul) {
    // The explicit length keeps the NUL inside the data, which shows that reading does not stop at
    // it.
    folder.write("bytes.bin", std::string("ab\0c", 4));
    int length = -1;
    // Starts at -1 so that a length of 0 can only have been written by the call.
    char* buffer = zr_readFile("bytes.bin", &length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0c\0", 5));
    std::free(buffer);

    length = -1;
    // A missing file yields an allocated empty string, not null, and the caller still has to free
    // it.
    buffer = zr_readFile("missing.json", &length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '\0');
    std::free(buffer);
    std::free(zr_readFile("bytes.bin", nullptr)); // no length wanted
}

TEST_F(SpineModuleTest, UnreadableSkeletonFilesStopTheLoadNamingTheFile) {
    startSpine();
    folder.write("spine/broken.json", "{\"bones\": [ {\"name\": \"root\"} ");
    for (const char* name : {"broken", "missing"}) {
        SCOPED_TRACE(name);
        zr_SpineResource* skeleton = nullptr;
        // Requesting the resource succeeds even for a bad file; the error comes from the update()
        // that loads it.
        ASSERT_TRUE(zr_Resource::instance->getSpine(name, skeleton));
        try {
            zr_Resource::instance->update();
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Could not parse JSON spine/" + std::string(name) + ".json");
        }
        zr_Resource::instance->update(); // reported failed
        EXPECT_EQ(zr_Resource::instance->getQueueSize(), 0);
        EXPECT_EQ(skeleton->skeletonData, nullptr);
    }
}

TEST_F(SpineModuleTest, HooksAreInstalledWhileTheModuleLives) {
    // Without the module the loader has no way to give attachments their images.
    zr_SpineResource* skeleton = nullptr;
    zr_Resource::instance->getSpine("critter", skeleton);
    EXPECT_THROW(zr_Resource::instance->update(), std::runtime_error);
    zr_Resource::instance->update();

    startSpine();
    // The earlier attempt failed, so the same resource is put up for loading again, now with the
    // module in place.
    zr_Resource::instance->loadSpine(skeleton);
    loadSkeleton();
    EXPECT_NE(skeleton->skeletonData, nullptr);
}

} // namespace
