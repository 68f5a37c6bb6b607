#include "resource_test_support.h"

#include "ogg_files.h"

#include <vexl/assets.h>
#include <vexl/audio.h>

#include <gtest/gtest.h>

namespace {

class SoundResourceTest : public zr_test::ResourceFixture {};

TEST_F(SoundResourceTest, SoundsAreDecodedByTheFrameworkAndCounted) {
    testsounds::writeOgg((folder.path() / "jump.ogg").string(), 1, 22050, 2205);
    testsounds::writeOgg((folder.path() / "bark.ogg").string(), 1, 22050, 2205);
    vexl::setPrefix(folder.path().string() + "/");
    writeList(R"(<SFX fileName="jump.ogg"/><SFX fileName="bark.ogg" name="woof" loadOnStart="1"/>)");
    zr_Resource& resource = start();
    // Decoded sounds play on from the framework's cache once their file is gone.
    std::filesystem::remove(folder.path() / "bark.ogg");
    EXPECT_NO_THROW(vexl::isPlaying("bark.ogg")); // loaded on start

    zr_AudioResource* jump = nullptr;
    ASSERT_TRUE(resource.getSound("jump.ogg", jump));
    ASSERT_TRUE(resource.getSound("jump.ogg", jump));
    EXPECT_EQ(jump, resource.findSound("jump.ogg"));
    EXPECT_EQ(jump->getReferences(), 2);
    EXPECT_FALSE(jump->loaded);
    std::filesystem::remove(folder.path() / "jump.ogg");
    EXPECT_NO_THROW(vexl::isPlaying("jump.ogg"));
    EXPECT_EQ(resource.getQueueSize(), 0);
    vexl::setPrefix("");
}

} // namespace
