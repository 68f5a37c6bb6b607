// The data folder against the names that the engine and the game ask for: sounds of the sound
// manager's table and the menus, creature kinds with their skeletons, the animations, bones,
// slots, attachments and skins the creature uses, and the particle effects.
#include "resource_list.h"

#include "zrspine/attachment_loader.h"
#include "zrspine/bounding_box_attachment.h"
#include "zrspine/event_timeline.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/path_attachment.h"
#include "zrspine/region_attachment.h"
#include "zrspine/skeleton_data.h"
#include "zrspine/skeleton_json.h"
#include "zrspine/skin.h"

#include "zr_particle/pugi_xml_loader.h"

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/effects_library.h>
#include <zrfx/emitter.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <webp/decode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zrdata::test {
namespace {

// Sound effects by the sound manager's ids, the rating jingle and the music.
const std::vector<std::string> kEffects = {
    "jump.ogg", "portal.ogg", "die.ogg", "jump_fat.ogg", "jump_inverse.ogg", "jump_small.ogg", "trophy.ogg",
    "get_key.ogg", "powerup.ogg", "explosion.ogg", "firetrap.ogg", "lock.ogg", "bark_1.ogg", "switch.ogg",
    "trampoline.ogg", "levelcomplete.ogg", "levellost.ogg", "button.ogg", "perfect.ogg", "badge_impact_pling.ogg"};
// Kept apart from kEffects because the resource list must flag these as looping and those as not.
const std::vector<std::string> kMusic = {"menu.ogg", "game1.ogg"};

// Ties a kind file to its skeleton and to the attachments that skeleton must offer. The name
// serves twice, as the file's base name and as the value expected in its name attribute.
struct Kind {
    std::string name;
    std::string skeleton;
    std::vector<std::string> hair; // attachments of slot "haare" a follower may wear
    // Attachments looked up in slot "tail"; with an empty list none is checked, but the slot
    // itself must still exist.
    std::vector<std::string> tails;
};

// Shared by the kinds whose skeletons use the same attachment names. Both lists must stay above
// kKinds, which copies them while the file's globals are initialised in order of definition.
const std::vector<std::string> kHair01 = {"haare_01_01", "haare_01_02", "haare_01_03", "haare_01_04"};
const std::vector<std::string> kTail01 = {"tail_01_top_01", "tail_01_top_02", "tail_01_top_03", "tail_01_top_04"};

// Two tests walk this table, one for the kind files and one for the skeletons, so a new row brings
// both sets of checks with it.
const std::vector<Kind> kKinds = {
    {"quenvik", "dog_01_normal", kHair01, kTail01},
    {"fat", "dog_02_big", {"haare_02_01", "haare_02_02", "haare_02_03", "haare_02_04"},
     {"tail_02_top_01", "tail_02_top_02", "tail_02_top_03"}},
    {"evil", "dog_03_evil", {"haare_03_01", "haare_03_02", "haare_03_03", "haare_03_04"},
     {"tail_03_top_01", "tail_03_top_02", "tail_03_top_03"}},
    {"ghost", "dog_04_ghost", {}, kTail01},
    {"diver", "dog_05_bone", kHair01, kTail01},
    {"wheelie", "dog_06_sprinter", {"haare_01", "haare_a_06"}, {}},
    {"pogo", "dog_07_jumper", kHair01, kTail01},
    {"dandrik", "dog_08_ball", kHair01, {}},
    {"small", "dog_09_small", {}, {}},
    {"inverted", "dog_10_inverse", {"haare_10_01", "haare_10_02", "haare_10_03", "haare_10_04"},
     {"tail_10_top_01", "tail_10_top_02", "tail_10_top_03"}},
};

// Required of every kind's skeleton, each with a duration above zero; "wheelie" gets two more in
// the test itself. "rescue" has to stay in this list, because the test later uses that animation
// without another null check.
const std::vector<std::string> kAnimations = {"spawn", "rescue", "idle", "walk", "run", "jump", "fall", "sleep",
                                              "bark01", "compress", "decompress"};

const std::vector<std::string> kParticleEffects = {"bark", "die", "sleep", "out_of_radius", "crown", "bigburst",
                                                   "portal", "explosion", "sparks"};

// Makes the attachments as the engine does and notes every picture the resource list lacks.
class ImageCheckingLoader : public zrspine::AttachmentLoader {
public:
    // Keeps a reference to the set, which must therefore outlive the loader; the tests pass the
    // suite's resource list.
    explicit ImageCheckingLoader(const std::set<std::string>& images) : images_(images) {}

    // Collected instead of failing at once, so one run names all the pictures a skeleton lacks.
    // Each entry reads like "haare_01_01 (haare_01_01.png)".
    std::vector<std::string> missing;

    std::unique_ptr<zrspine::Attachment> createAttachment(zrspine::Skin&, zrspine::AttachmentType type,
                                                          const std::string& name, const std::string& path) override
    {
        using zrspine::AttachmentType;
        // A bounding box has no picture, so it leaves before the lookup that would report one as
        // missing.
        if (type == AttachmentType::BoundingBox)
            return std::make_unique<zrspine::BoundingBoxAttachment>(name);
        // The path wins over the name when both are given, and its folders are dropped: the path
        // "hair/haare_01_01" asks for "haare_01_01.png".
        const std::string image = lastComponent(path.empty() ? name : path) + ".png";
        if (!images_.count(image))
            missing.push_back(name + " (" + image + ")");
        // The attachment is made even when its picture is missing, so parsing goes on and the
        // later checks still have a whole skeleton to look at.
        switch (type) {
        case AttachmentType::Region: return std::make_unique<zrspine::RegionAttachment>(name);
        case AttachmentType::Mesh:
        case AttachmentType::LinkedMesh: return std::make_unique<zrspine::MeshAttachment>(name);
        case AttachmentType::Path: return std::make_unique<zrspine::PathAttachment>(name);
        // A type without a case gives no attachment and is noted as an error through the base
        // class.
        default: setUnknownTypeError(type); return nullptr;
        }
    }

private:
    const std::set<std::string>& images_;
};

// Supplies the library with the pugixml reader through its createReader hook, so the particle test
// parses the file with the engine's own reader.
class EffectsFile : public zrfx::EffectsLibrary {
protected:
    std::unique_ptr<zrfx::XMLLoader> createReader() const override { return std::make_unique<PugiXMLLoader>(); }
};

// Turns a texture's listed file into the name it has on disk. Only the last three characters are
// replaced and the dot stays, so "atlas/dogs.png" becomes "dogs.png", then "dogs." and at last
// "dogs.webp"; the extension must have three letters. A name shorter than three characters gives
// just "webp" instead of wrapping the unsigned length.
std::string webpName(const std::string& textureFile)
{
    const std::string name = lastComponent(textureFile);
    return name.substr(0, name.size() < 3 ? 0 : name.size() - 3) + "webp";
}

// Reads the whole file but decodes no pixels, since WebPGetInfo takes the size from the header. A
// missing file gives no bytes and so false.
bool webpSize(const std::string& path, int& width, int& height)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height) != 0;
}

// The resource list is read once for the whole suite and shared. It is static because googletest
// builds a new fixture object for each test, and the tests get it as const so that none can change
// what the next one sees.
class DataFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { list_ = new ResourceList(readResourceList()); }
    static void TearDownTestSuite()
    {
        delete list_;
        list_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
    static const ResourceList& list() { return *list_; }

private:
    static ResourceList* list_;
};

ResourceList* DataFolderTest::list_ = nullptr;

TEST_F(DataFolderTest, ResourceListReadsAndNamesOnlyFilesThatExist)
{
    // Comparing with an empty vector, here and for the missing lists, makes a failure print the
    // entries themselves and not just a count.
    EXPECT_EQ(list().problems, std::vector<std::string>{});
    std::vector<std::string> missing;
    // Notes a file that cannot be opened and carries on, so that one run reports all of them.
    const auto need = [&](const std::string& file) {
        if (!std::ifstream(dataPath(file)))
            missing.push_back(file);
    };
    for (const auto& [name, file] : list().soundFiles)
        need(file);
    // The list holds skeleton files without their extension, so it is added here.
    for (const auto& [name, file] : list().skeletonFiles)
        need(file + ".json");
    // A texture must be there in each size folder: "dogs.png" needs "1024/dogs.webp",
    // "2048/dogs.webp" and "4096/dogs.webp".
    for (const std::string& texture : list().textureFiles) {
        for (const char* size : {"1024/", "2048/", "4096/"})
            need(size + webpName(texture));
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    // With no textures listed the loop above would check nothing and pass, so an empty list has to
    // fail here.
    EXPECT_FALSE(list().textureFiles.empty());
}

TEST_F(DataFolderTest, TextureSizeFoldersHoldTheSamePicturesAtTwiceAndFourTimesTheSize)
{
    const std::set<std::string> small = filesIn("1024");
    // An empty base folder would let the comparisons and the loop below pass without looking at a
    // picture.
    EXPECT_FALSE(small.empty());
    // Comparing whole sets fails for a picture missing from a larger folder and also for one that
    // only the larger folder has.
    EXPECT_EQ(filesIn("2048"), small);
    EXPECT_EQ(filesIn("4096"), small);
    for (const std::string& file : small) {
        SCOPED_TRACE(file);
        int w = 0, h = 0;
        ASSERT_TRUE(webpSize(dataPath("1024/" + file), w, h));
        // The factor gives both the folder and the expected size: for 2 it is folder "2048", where
        // a picture of 100 by 60 in "1024" must measure exactly 200 by 120.
        for (const int factor : {2, 4}) {
            int fw = 0, fh = 0;
            ASSERT_TRUE(webpSize(dataPath(std::to_string(1024 * factor) + "/" + file), fw, fh));
            EXPECT_EQ(fw, w * factor);
            EXPECT_EQ(fh, h * factor);
        }
    }
}

TEST_F(DataFolderTest, EverySoundTheGameAsksForIsListedAndMusicLoops)
{
    for (const std::string& name : kEffects) {
        // Asserted first, because at() throws for a name that is not listed.
        ASSERT_TRUE(list().sounds.count(name)) << name;
        // The mapped value is the loop flag: an effect must not repeat, while the music below
        // must.
        EXPECT_FALSE(list().sounds.at(name)) << name;
    }
    for (const std::string& name : kMusic) {
        ASSERT_TRUE(list().sounds.count(name)) << name;
        EXPECT_TRUE(list().sounds.at(name)) << name;
    }
}

TEST_F(DataFolderTest, KindFilesNameTheirKindAndItsSkeletonIsListed)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(dataPath("xml/quenviks/" + kind.name + ".xml").c_str()));
        EXPECT_EQ(std::string(doc.document_element().name()), "Quenvik");
        // An absent attribute reads as empty text, so a file without a name fails here too.
        EXPECT_EQ(std::string(doc.document_element().attribute("name").as_string()), kind.name);
        EXPECT_TRUE(list().skeletons.count(kind.skeleton));
    }
}

TEST_F(DataFolderTest, CreatureSkeletonsParseWithListedPicturesAndHaveWhatTheCreatureUses)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.skeleton);
        ASSERT_TRUE(list().skeletonFiles.count(kind.skeleton));
        // A fresh loader for each skeleton keeps the missing pictures of one kind out of the next
        // kind's report.
        ImageCheckingLoader loader(list().images);
        zrspine::SkeletonJson json(loader);
        const auto data = json.readSkeletonDataFile(dataPath(list().skeletonFiles.at(kind.skeleton) + ".json"));
        ASSERT_NE(data, nullptr) << json.error();
        EXPECT_EQ(loader.missing, std::vector<std::string>{});

        // A copy, so the additions for "wheelie" do not reach the kinds after it.
        std::vector<std::string> animations = kAnimations;
        if (kind.name == "wheelie")
            animations.insert(animations.end(), {"walk_crown", "run_crown"});
        for (const std::string& name : animations) {
            const zrspine::Animation* animation = data->findAnimation(name);
            ASSERT_NE(animation, nullptr) << name;
            EXPECT_GT(animation->duration(), 0.0f) << name;
        }
        // Events can be spread over several timelines, so they are summed; the cast gives null for
        // timelines of other types, which are skipped.
        std::size_t rescueEvents = 0;
        for (const auto& timeline : data->findAnimation("rescue")->timelines()) {
            if (const auto* events = dynamic_cast<const zrspine::EventTimeline*>(timeline.get()))
                rescueEvents += events->events().size();
        }
        EXPECT_GT(rescueEvents, 0u) << "the creature is finished by an event of its rescue";

        for (const char* bone : {"rescue_point", "spawn_point"})
            EXPECT_NE(data->findBone(bone), nullptr) << bone;
        // The slot index is negative when the slot is missing. The assertions below stop the test
        // before such an index is used to look up attachments.
        const int hairSlot = data->findSlotIndex("haare");
        const int tailSlot = data->findSlotIndex("tail");
        ASSERT_GE(hairSlot, 0);
        ASSERT_GE(tailSlot, 0);
        ASSERT_NE(data->defaultSkin, nullptr);
        std::vector<std::string> hair = kind.hair;
        // The crowns go in the hair slot as well, so every kind must offer them there, even one
        // whose own hair list is empty.
        hair.insert(hair.end(), {"krone_01_a", "krone_02_a"});
        for (const std::string& name : hair)
            EXPECT_NE(data->defaultSkin->getAttachment(hairSlot, name), nullptr) << name;
        for (const std::string& name : kind.tails)
            EXPECT_NE(data->defaultSkin->getAttachment(tailSlot, name), nullptr) << name;
        // Only this kind is checked for skins beyond the default one.
        if (kind.name == "wheelie") {
            for (const char* skin : {"brille01", "brille02", "brille03", "brille04"})
                EXPECT_NE(data->findSkin(skin), nullptr) << skin;
        }
    }
}

// The skeletons of decorations, the trophy pick-up and the crown: listed, drawn from listed
// pictures, with every skin the level objects pick for their kind.
TEST_F(DataFolderTest, DecorationTrophyAndCrownSkeletonsHaveTheSkinsTheirKindsPick)
{
    // Builds skin names with numbers from 1 padded to three digits: numbered("pilz", 13) gives
    // "pilz001" to "pilz013", and an empty prefix with 3 gives "001", "002" and "003".
    const auto numbered = [](const std::string& prefix, int count) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) {
            char digits[12]; // room for any int
            std::snprintf(digits, sizeof digits, "%03d", i);
            names.push_back(prefix + digits);
        }
        return names;
    };
    // Each row is a skeleton and the skins it must have. An empty list still has the skeleton
    // found, parsed and checked for its pictures.
    const std::vector<std::pair<std::string, std::vector<std::string>>> skeletons = {
        {"trees001", {"b001", "b002", "b003"}}, {"rock_big", numbered("", 3)}, {"rock_medium", numbered("", 3)},
        {"rock_small", numbered("", 3)},        {"texture_deco", numbered("", 7)}, {"big_objects", numbered("", 4)},
        {"mushroom001", numbered("pilz", 13)},  {"plants001", numbered("p", 10)}, {"stump001", numbered("", 3)},
        {"hint", {}},                           {"bone001", {}},                  {"crown001", {}},
    };
    for (const auto& [name, skins] : skeletons) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(list().skeletonFiles.count(name));
        ImageCheckingLoader loader(list().images);
        zrspine::SkeletonJson json(loader);
        const auto data = json.readSkeletonDataFile(dataPath(list().skeletonFiles.at(name) + ".json"));
        ASSERT_NE(data, nullptr) << json.error();
        EXPECT_EQ(loader.missing, std::vector<std::string>{});
        for (const std::string& skin : skins)
            EXPECT_NE(data->findSkin(skin), nullptr) << skin;
    }
}

// Has its own test because what counts here is one animation under a fixed name, with no skins to
// look up.
TEST_F(DataFolderTest, MenuBackgroundSkeletonIsListedWithItsPicturesAndPlaysByDefault)
{
    ASSERT_TRUE(list().skeletonFiles.count("menu_background"));
    ImageCheckingLoader loader(list().images);
    zrspine::SkeletonJson json(loader);
    const auto data = json.readSkeletonDataFile(dataPath(list().skeletonFiles.at("menu_background") + ".json"));
    ASSERT_NE(data, nullptr) << json.error();
    EXPECT_EQ(loader.missing, std::vector<std::string>{});
    const zrspine::Animation* animation = data->findAnimation("default");
    ASSERT_NE(animation, nullptr) << "the skeleton component starts \"default\"";
    EXPECT_GT(animation->duration(), 0.0f);
}

// Level objects' skeletons with the skins and animations their objects ask for.
TEST_F(DataFolderTest, CarriedItemAndMechanismSkeletonsParseWithTheirSkinsAndAnimations)
{
    // Skins are only looked up by name, while animations must also last longer than zero. Both
    // lists may be empty, as for "doghouse001", which leaves the parse and the picture check.
    struct Wanted {
        std::string skeleton;
        std::vector<std::string> skins;
        std::vector<std::string> animations;
    };
    const Wanted wanted[] = {
        {"key001", {}, {"rescue"}},
        {"block001", {"shadow_on"}, {}},
        {"bomb001", {}, {"pre_explode", "rescue"}},
        {"doghouse001", {}, {}},
        {"trampoline001", {}, {"idle", "jump"}},
        {"area001", {"area01", "area02", "area03"}, {}},
    };
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.skeleton);
        ASSERT_TRUE(list().skeletonFiles.count(w.skeleton));
        ImageCheckingLoader loader(list().images);
        zrspine::SkeletonJson json(loader);
        const auto data = json.readSkeletonDataFile(dataPath(list().skeletonFiles.at(w.skeleton) + ".json"));
        ASSERT_NE(data, nullptr) << json.error();
        EXPECT_EQ(loader.missing, std::vector<std::string>{});
        for (const std::string& skin : w.skins)
            EXPECT_NE(data->findSkin(skin), nullptr) << skin;
        for (const std::string& name : w.animations) {
            const zrspine::Animation* animation = data->findAnimation(name);
            ASSERT_NE(animation, nullptr) << name;
            EXPECT_GT(animation->duration(), 0.0f) << name;
        }
    }
}

// The library loads through the engine's reader from the data folder, as at start-up: every
// effect the game names is there and every emitter draws a picture the resource list declares.
TEST_F(DataFolderTest, ParticleEffectsTheGameNamesAreThereAndDrawListedPictures)
{
    // The library is given a path relative to the data folder, so the working directory is changed
    // for the load. It is put back before the first assertion, because a failing ASSERT returns at
    // once and would leave the other tests in the wrong folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    EffectsFile library;
    const bool loaded = library.load("particles/data.xml");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded) << library.lastError();

    // Covers all the library's images, including those used only by effects that kParticleEffects
    // does not name.
    for (const auto& image : library.images())
        EXPECT_TRUE(list().images.count(lastComponent(image->fileName()))) << image->fileName();
    for (const std::string& name : kParticleEffects) {
        const zrfx::Effect* effect = library.getEffect(name);
        ASSERT_NE(effect, nullptr) << name;
        // An emitter without a shape has no picture to draw; the message gives effect and emitter,
        // as in "bark/" followed by the emitter's name.
        for (const auto& emitter : effect->emitters())
            EXPECT_NE(emitter->shape(), nullptr) << name << "/" << emitter->settings().name;
    }
}

} // namespace
} // namespace zrdata::test
