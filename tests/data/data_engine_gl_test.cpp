// The shipped data through the engine: the resource list as the resource manager reads it, every
// creature skeleton loaded by the load queue with an attachment loader that takes each picture
// from the manager, and the pictures' textures decoded from the size folder that start-up picks.
#include "resource_list.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_resource/src/loader/zr_spine_resource_loader.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/sprite.h>
#include <vexl/window.h>
#include <zrspine/attachment_loader.h>
#include <zrspine/bounding_box_attachment.h>
#include <zrspine/region_attachment.h>
#include <zrspine/skeleton_data.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace zrdata::test {
namespace {

// Takes each attachment's picture from the resource manager by "<last path component>.png",
// the way the skeleton module does, and remembers the images it was given.
class ManagerImages : public zrspine::AttachmentLoader {
public:
    ManagerImages(zr_Resource& module, std::set<zr_GfxResource*>& taken) : module_(module), taken_(taken) {}

    std::unique_ptr<zrspine::Attachment> createAttachment(zrspine::Skin&, zrspine::AttachmentType type,
                                                          const std::string& name, const std::string& path) override
    {
        if (type == zrspine::AttachmentType::BoundingBox)
            return std::make_unique<zrspine::BoundingBoxAttachment>(name);
        zr_GfxResource* image = nullptr;
        module_.getGfx(lastComponent(path.empty() ? name : path) + ".png", image); // throws for a missing name
        taken_.insert(image);
        return std::make_unique<zrspine::RegionAttachment>(name);
    }

private:
    zr_Resource& module_;
    std::set<zr_GfxResource*>& taken_;
};

class DataThroughEngineTest : public ::testing::Test {
protected:
    DataThroughEngineTest() : previous_(std::filesystem::current_path())
    {
        vexl::showWindow("data", 320, 180, false, {16, 9}, {16, 9});
        std::filesystem::current_path(ZR_TEST_DATA_DIR); // the game runs in its data folder
        zr_Resource::forgetTextureSize();
        zr_Persistence::instance = new zr_Persistence;
        module = std::make_unique<zr_Resource>();
        module->loadResourceList();
        zr_SpineResourceLoader::setAttachmentLoaderFactory(
            [this] { return std::make_unique<ManagerImages>(*module, taken); });
    }
    ~DataThroughEngineTest() override
    {
        zr_SpineResourceLoader::setAttachmentLoaderFactory({});
        module.reset();
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
        zr_Resource::forgetTextureSize();
        std::filesystem::current_path(previous_);
        vexl::destroyWindow();
    }

    // Steps the queue until it is empty; false when it does not empty in `limit` steps.
    bool drain(int limit = 1000)
    {
        for (int step = 0; step < limit && module->getQueueSize() > 0; ++step)
            module->update();
        return module->getQueueSize() == 0;
    }

    // Declared sizes are those of the 1024 set; the chosen set holds the pictures this many times larger.
    static int setFactor() { return zr_Resource::chooseTextureSize() / 1024; }

    std::unique_ptr<zr_Resource> module;
    std::set<zr_GfxResource*> taken;

private:
    std::filesystem::path previous_;
};

TEST_F(DataThroughEngineTest, CreatureSkeletonsAndTheirPicturesLoadThroughTheQueue)
{
    const std::vector<std::string> skeletons = {"dog_01_normal", "dog_02_big",      "dog_03_evil",  "dog_04_ghost",
                                                "dog_05_bone",   "dog_06_sprinter", "dog_07_jumper", "dog_08_ball",
                                                "dog_09_small",  "dog_10_inverse"};
    std::vector<zr_SpineResource*> records;
    for (const std::string& name : skeletons) {
        zr_SpineResource* record = nullptr;
        ASSERT_TRUE(module->getSpine(name, record)) << name;
        records.push_back(record);
    }
    ASSERT_TRUE(drain());

    for (zr_SpineResource* record : records) {
        EXPECT_TRUE(record->loaded) << record->name;
        ASSERT_NE(record->skeletonData, nullptr) << record->name;
        EXPECT_NE(record->skeletonData->findAnimation("spawn"), nullptr) << record->name;
    }
    ASSERT_FALSE(taken.empty());
    for (zr_GfxResource* image : taken) {
        ASSERT_NE(image->texture, nullptr) << image->name;
        ASSERT_TRUE(image->texture->sprite) << image->name << " of " << image->texture->fileName;
        EXPECT_EQ(image->texture->sprite->getWidth(), image->texture->width * setFactor()) << image->name;
    }
}

TEST_F(DataThroughEngineTest, ParticleAndGroundPicturesLoadThroughTheQueue)
{
    std::vector<zr_GfxResource*> images;
    for (const char* name : {"fx_arrow.png", "fx_dot.png", "fx_heart.png", "fx_puff.png", "fx_ring.png",
                             "fx_spark.png", "fx_star.png", "fx_z.png", "ground.png", "ground_top.png",
                             "ground_bottom.png", "ground_left.png", "ground_right.png", "top_left.png",
                             "top_right.png", "bottom_left.png", "bottom_right.png"}) {
        zr_GfxResource* image = nullptr;
        ASSERT_TRUE(module->getGfx(name, image)) << name;
        images.push_back(image);
    }
    ASSERT_TRUE(drain());
    for (zr_GfxResource* image : images) {
        ASSERT_TRUE(image->texture->sprite) << image->name;
        EXPECT_EQ(image->texture->sprite->getWidth(), image->texture->width * setFactor()) << image->name;
    }
}

} // namespace
} // namespace zrdata::test
