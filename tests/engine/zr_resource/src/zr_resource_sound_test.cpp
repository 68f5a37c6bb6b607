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

// The music of a game that ends with the error is never held, so the way out
// has no stop that would meet the file a second time.
TEST_F(SoundResourceTest, ASoundWhoseFileIsRefusedIsNotHandedOut) {
    testsounds::writeOgg((folder.path() / "nine.ogg").string(), 9, 22050, 2205);
    vexl::setPrefix(folder.path().string() + "/");
    writeList(R"(<SFX fileName="nine.ogg"/>)");
    zr_Resource& resource = start();
    zr_AudioResource* nine = resource.findSound("nine.ogg");
    ASSERT_NE(nine, nullptr);
    zr_AudioResource* handed = nine;
    EXPECT_THROW(resource.getSound("nine.ogg", handed), std::runtime_error);
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(nine->getReferences(), 0);
    vexl::setPrefix("");
}

} // namespace
