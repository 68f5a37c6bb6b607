/*
 * Feeds skeleton JSON to SkeletonJson and checks the data it returns or, for input it rejects, the
 * null result and the text left in error(). Good input comes from fixture files and inline text,
 * while a table of BadInput rows drives one parameterised test for the bad. Attachments are made
 * through a test loader, which a test declares before the reader so that it outlives it. The file
 * reader and the logger are global hooks, so the two fixtures that go with them reset them after
 * each test, even one that stopped early.
 */
#include "test_loader.h"

#include "zrspine/bounding_box_attachment.h"
#include "zrspine/clipping_attachment.h"
#include "zrspine/hooks.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/path_attachment.h"
#include "zrspine/point_attachment.h"
#include "zrspine/region_attachment.h"
#include "zrspine/skeleton_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zrspine {
namespace {

using test::fixturePath;
using test::TestAttachmentLoader;

TEST(SkeletonJson, ReadsHeaderBonesSlotsEventsAndAnimations)
{
    TestAttachmentLoader loader;
    SkeletonJson json(loader);
    auto data = json.readSkeletonDataFile(fixturePath("animations.json"));
    // ASSERT ends the test here, where going on would dereference a null result. The size checks
    // below use it for the same reason, ahead of indexing.
    ASSERT_TRUE(data) << json.error();

    EXPECT_EQ(data->name, "animations");
    EXPECT_EQ(data->version, "3.8.99");
    EXPECT_EQ(data->hash, "animations");
    EXPECT_FLOAT_EQ(data->fps, 30.0f);
    ASSERT_EQ(data->bones.size(), 2u);
    // Links between bones and slots are plain pointers into the same data object, so they are
    // compared by address and hold only while that object lives.
    EXPECT_EQ(data->bones[1]->parent, data->bones[0].get());
    EXPECT_FLOAT_EQ(data->bones[1]->length, 50.0f);
    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[0]->attachmentName, "a");
    EXPECT_EQ(data->slots[0]->boneData, data->bones[1].get());

    const EventData* hit = data->findEvent("hit");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->intValue, 3);
    EXPECT_FLOAT_EQ(hit->floatValue, 0.5f);
    EXPECT_EQ(hit->stringValue, "bang");

    // Animations keep their file order; the duration is the last key of any timeline.
    ASSERT_EQ(data->animations.size(), 5u);
    EXPECT_EQ(data->animations[0]->name(), "curves");
    EXPECT_FLOAT_EQ(data->findAnimation("curves")->duration(), 2.0f);
    EXPECT_FLOAT_EQ(data->findAnimation("walk")->duration(), 1.0f);
    EXPECT_FLOAT_EQ(data->findAnimation("jump")->duration(), 0.5f);
    EXPECT_EQ(data->findAnimation("curves")->timelines().size(), 8u);
    EXPECT_EQ(data->findAnimation("missing"), nullptr);
}

TEST(SkeletonJson, ReadsEveryAttachmentKind)
{
    TestAttachmentLoader loader;
    // Must be set before the read, since the attachments are created during it. The region spans u
    // 0.5 to 1 and v 0 to 0.5, and the mesh uvs expected below lie inside that box: a corner at
    // the full height of the picture gets v 0.5, not 1.
    loader.regions["web"] = TextureRegion{nullptr, 0.5f, 0.0f, 1.0f, 0.5f};
    SkeletonJson json(loader);
    auto data = json.readSkeletonDataFile(fixturePath("attachments.json"));
    ASSERT_TRUE(data) << json.error();
    ASSERT_TRUE(data->defaultSkin);
    const Skin& skin = *data->defaultSkin;
    // Looks in this skin alone, by slot index and attachment name. A result of the wrong kind
    // becomes null in the dynamic_casts below just as a missing one does, so the ASSERT after a
    // cast covers both.
    auto at = [&](const char* slot, const char* name) { return skin.getAttachment(data->findSlotIndex(slot), name); };

    const SlotData& skinSlot = *data->findSlot("skin");
    // Colour channels are bytes divided by 255, so 0x80 gives 128 / 255, slightly more than a
    // half; hence EXPECT_NEAR instead of an exact 0.5.
    EXPECT_NEAR(skinSlot.color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(skinSlot.color.r, 1.0f);
    ASSERT_TRUE(data->findSlot("copy")->darkColor);
    EXPECT_NEAR(data->findSlot("copy")->darkColor->b, 0x30 / 255.0f, 1e-6);
    EXPECT_EQ(data->findSlot("flat")->blendMode, BlendMode::Additive);

    auto* plate = dynamic_cast<RegionAttachment*>(at("plate", "plate"));
    ASSERT_TRUE(plate);
    EXPECT_FLOAT_EQ(plate->rotation, 90.0f);
    EXPECT_NEAR(plate->color.r, 128.0f / 255.0f, 1e-6);
    auto* trimmed = dynamic_cast<RegionAttachment*>(at("plate", "trimmed"));
    ASSERT_TRUE(trimmed);
    // The path used to find the picture may differ from the name the attachment is stored under.
    EXPECT_EQ(trimmed->path, "gfx/parts/trimmed");

    auto* web = dynamic_cast<MeshAttachment*>(at("skin", "web"));
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->weighted());
    // For each vertex, a bone count followed by that many bone indices: vertex 0 has one bone (1),
    // vertex 1 has two (1 and 2), vertex 2 has one (2).
    EXPECT_EQ(web->bones, (std::vector<int>{1, 1, 2, 1, 2, 1, 2}));
    // The bone lists above hold 1 + 2 + 1 = 4 influences, each with x, y and a weight, which makes
    // 12 floats. The world length stays at two floats for each of the 3 vertices, so 6.
    EXPECT_EQ(web->vertices.size(), 12u);
    EXPECT_EQ(web->worldVerticesLength, 6u);
    EXPECT_EQ(web->hullLength, 6);
    EXPECT_EQ(web->triangles, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(web->uvs(), (std::vector<float>{0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f}));

    auto* flat = dynamic_cast<MeshAttachment*>(at("flat", "flat"));
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->weighted());
    EXPECT_EQ(flat->triangles.size(), 6u);

    auto* box = dynamic_cast<BoundingBoxAttachment*>(at("hit", "box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->type(), AttachmentType::BoundingBox);
    EXPECT_EQ(box->worldVerticesLength, 6u);

    auto* point = dynamic_cast<PointAttachment*>(at("extras", "spot"));
    ASSERT_TRUE(point);
    EXPECT_FLOAT_EQ(point->rotation, 30.0f);
    auto* clip = dynamic_cast<ClippingAttachment*>(at("extras", "clip"));
    ASSERT_TRUE(clip);
    // The end slot is resolved to a pointer into the same data, not kept as a name.
    EXPECT_EQ(clip->endSlot, data->findSlot("hit"));
    auto* path = dynamic_cast<PathAttachment*>(at("extras", "track"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->lengths, (std::vector<float>{5.0f, 5.0f}));

    // A linked mesh shares its parent's geometry and deform keys; its attachment name may differ from its key.
    const Skin* red = data->findSkin("red");
    ASSERT_TRUE(red);
    auto* linked = dynamic_cast<MeshAttachment*>(red->getAttachment(data->findSlotIndex("skin"), "web"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->parentMesh(), web);
    // This pointer ties the linked mesh to the mesh whose deform keys it follows; with its own
    // address here, keys made for the parent would not match it.
    EXPECT_EQ(linked->deformAttachment, web);
    EXPECT_EQ(linked->triangles, web->triangles);
    EXPECT_EQ(linked->path, "webred");
    // The lookup uses the key "plate", while name() gives the attachment's own name.
    EXPECT_EQ(red->getAttachment(data->findSlotIndex("plate"), "plate")->name(), "redplate");

    // The loader hears every attachment with its skin, kind, name and path.
    bool sawLinked = false;
    // The flag gathers over all calls, so the linked mesh may turn up anywhere in the order of
    // reading.
    for (const auto& call : loader.calls)
        sawLinked |= call.type == AttachmentType::LinkedMesh && call.skin == "red" && call.path == "webred";
    EXPECT_TRUE(sawLinked);
}

TEST(SkeletonJson, AttachmentsTheLoaderRefusesAreLeftOutWithTheLoadersError)
{
    TestAttachmentLoader loader;
    // A refusal is not a read error: the data still comes back, the refused names look up as null,
    // and the other attachments of the same slot stay. The reason is found in the loader's
    // error(), not the reader's.
    loader.refused = {AttachmentType::Point, AttachmentType::Clipping};
    SkeletonJson json(loader);
    auto data = json.readSkeletonDataFile(fixturePath("attachments.json"));
    ASSERT_TRUE(data) << json.error();
    const int extras = data->findSlotIndex("extras");
    EXPECT_EQ(data->defaultSkin->getAttachment(extras, "spot"), nullptr);
    EXPECT_EQ(data->defaultSkin->getAttachment(extras, "clip"), nullptr);
    EXPECT_NE(data->defaultSkin->getAttachment(extras, "track"), nullptr);
    EXPECT_EQ(loader.error(), "Unknown attachment type: clipping");
}

TEST(SkeletonJson, ExceptionsOfTheLoaderPassThrough)
{
    // Throws on the first attachment asked for. The reader must not turn this into its usual null
    // result with an error text, because the host's own exception has to reach the host.
    struct ThrowingLoader : TestAttachmentLoader {
        std::unique_ptr<Attachment> createAttachment(Skin&, AttachmentType, const std::string& name,
                                                     const std::string&) override
        {
            throw std::runtime_error("Couldn't load gfx resource " + name + ".png");
        }
    } loader;
    SkeletonJson json(loader);
    EXPECT_THROW(json.readSkeletonDataFile(fixturePath("attachments.json")), std::runtime_error);
}

// One row of the error table: the label becomes part of the test name, json is the input, and
// error is a piece of text the message must contain. The pointers own nothing, so what they point
// at has to live until the tests have run: string literals, or the constant arrays at namespace
// scope below.
struct BadInput {
    const char* label;
    const char* json;
    const char* error;
};

class SkeletonJsonErrors : public testing::TestWithParam<BadInput> {};

// Checks both halves of the failure contract: a null result and a message that names the cause.
// The message is searched for a fragment, so its wording around that fragment may change without
// breaking the row.
TEST_P(SkeletonJsonErrors, GiveAnErrorNeverACrash)
{
    TestAttachmentLoader loader;
    SkeletonJson json(loader);
    EXPECT_EQ(json.readSkeletonData(GetParam().json), nullptr);
    EXPECT_NE(json.error().find(GetParam().error), std::string::npos) << json.error();
}

// Two bones, so the valid bone indices are 0 and 1. Rows built on this text rely on that count
// when they use an index that is out of range.
constexpr const char* kBones = R"("bones": [ { "name": "root" }, { "name": "arm", "parent": "root" } ])";
constexpr const char* kSlot = R"("slots": [ { "name": "s", "bone": "arm" } ])";

// Wraps one more section in a document whose bones and slot are valid, so the error can come only
// from that section. It begins with a std::string because + cannot join two literals. Commas
// inside a raw string do not split the macro's argument.
#define ZR_SKELETON(body) (std::string("{") + kBones + "," + kSlot + "," + body + "}")

// The table below picks entries by position, so add new ones at the end. Entry 1 has three
// vertices, so index 3 is the first one past the end. In entry 2 the vertex "1, 7, 0, 0, 1" reads
// as one bone, index 7, x, y and weight, but there are only two bones. In entry 3 the first vertex
// is complete, then "3, 0" promises three bones and stops. Entry 11 moves the only slot five
// places. Entry 12 animates "m" in a skin without attachments.
const std::string kCases[] = {
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "ghost": { "a": {} } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 3], "vertices": [0,0, 1,0, 0,1] } } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0], "triangles": [0, 1, 0], "vertices": [1, 7, 0, 0, 1, 1, 0, 1, 0, 1] } } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2], "vertices": [1, 0, 0, 0, 1, 3, 0] } } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "l": { "type": "linkedmesh",
        "parent": "nothing" } } } } ])"),
    ZR_SKELETON(R"("animations": { "a": { "bones": { "leg": { "rotate": [ {} ] } } } })"),
    ZR_SKELETON(R"("animations": { "a": { "slots": { "ghost": { "color": [ {} ] } } } })"),
    ZR_SKELETON(R"("animations": { "a": { "events": [ { "name": "boom" } ] } })"),
    ZR_SKELETON(R"("animations": { "a": { "slots": { "s": { "color": [ { "color": "zz" } ] } } } })"),
    ZR_SKELETON(R"("animations": { "a": { "bones": { "arm": { "rotate": [ { "angle": "ten" } ] } } } })"),
    ZR_SKELETON(R"("animations": { "a": { "bones": { "arm": { "rotate": [ { "curve": "wobbly" }, {} ] } } } })"),
    ZR_SKELETON(R"("animations": { "a": { "drawOrder": [ { "offsets": [ { "slot": "s", "offset": 5 } ] } ] } })"),
    ZR_SKELETON(R"("skins": [ { "name": "default" } ],
        "animations": { "a": { "deform": { "default": { "s": { "m": [ {} ] } } } } })"),
};

// Numbers no integer field can hold.
// A function, not a macro: a raw string may not span lines inside a directive.
std::string meshWith(const std::string& fields) {
    // The extra fields go right after the vertices, inside the mesh object, so they must start
    // with a comma. The mesh itself is complete, with three vertices and one triangle over them,
    // which leaves the added field as the one thing to reject.
    return ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2], "vertices": [0,0, 1,0, 0,1])" + fields +
                       R"( } } } } ])");
}

// 1e300 is a valid JSON number and a valid double, but converting it to int is undefined behaviour
// in C++, so the range has to be checked on the double first. The last entry differs: 2147483647
// does fit an int, but slot "t" has index 1 and 1 + 2147483647 overflows, so the check must not
// depend on that sum. It needs a second slot, so it is written out in full. These entries are also
// picked by position.
const std::string kHugeNumbers[] = {
    meshWith(R"(, "hull": 1e300)"),
    meshWith(R"(, "hull": 3, "edges": [0, 2, 1e300])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "b": { "type": "boundingbox",
        "vertexCount": 1e300, "vertices": [] } } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2], "vertices": [1, 1e30, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1]
        } } } } ])"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2], "vertices": [0,0, 1,0, 0,1] } } } } ],
        "animations": { "a": { "deform": { "default": { "s": { "m": [ { "offset": 1e300, "vertices": [1] } ] } } } } })"),
    ZR_SKELETON(R"("ik": [ { "name": "k", "bones": [ "arm" ], "target": "root", "order": 1e300 } ])"),
    ZR_SKELETON(R"("events": { "e": { "int": 1e300 } })"),
    ZR_SKELETON(R"("events": { "e": {} }, "animations": { "a": { "events": [ { "name": "e", "int": -1e300 } ] } })"),
    R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "root" }, { "name": "t", "bone": "root" } ],
        "animations": { "a": { "drawOrder": [ { "offsets": [ { "slot": "t", "offset": 2147483647 } ] } ] } } })",
};

// Numbers beyond float range, where floats are read.
const std::string kHugeFloats[] = {
    R"({ "bones": [ { "name": "root", "x": 1e39 } ] })",
    R"({ "bones": [ { "name": "root", "rotation": -1e300 } ] })",
    meshWith(R"(, "width": 3.5e38)"),
    ZR_SKELETON(R"("skins": [ { "name": "default", "attachments": { "s": { "m": { "type": "mesh",
        "uvs": [0,0, 1,0, 0,1], "triangles": [0, 1, 2], "vertices": [0,0, 3.5e38,0, 0,1] } } } } ])"),
    ZR_SKELETON(R"("animations": { "a": { "bones": { "arm": { "rotate": [ { "curve": 1e39 }, {} ] } } } })"),
};

// Ties each input to its expected message; the indices must follow the order of the arrays above.
// Where a row quotes a name or value, such as "ghost" or 1e+300, it also proves that the message
// points to the offending item. Among the floats, 3.5e38 lies just above the largest finite float,
// about 3.4e38, so it tests the limit closely, where 1e39 and -1e300 are well past it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonJsonErrors,
    testing::Values(BadInput{"truncated", R"({ "bones": [ { "name": "root" )", "Malformed skeleton JSON"},
                    BadInput{"not an object", "[1, 2]", "must be an object"},
                    BadInput{"unknown parent", R"({ "bones": [ { "name": "a", "parent": "nobody" } ] })",
                             "Parent bone not found: nobody"},
                    BadInput{"unknown slot bone", R"({ "bones": [ { "name": "a" } ], "slots": [
                        { "name": "s", "bone": "ghost" } ] })",
                             "Slot bone not found: ghost"},
                    BadInput{"bone without name", R"({ "bones": [ { "x": 1 } ] })", "A bone has no 'name'"},
                    BadInput{"unknown skin slot", kCases[0].c_str(), "slot not found: ghost"},
                    BadInput{"triangle index out of range", kCases[1].c_str(), "triangle index out of range: 3"},
                    BadInput{"weighted bone index out of range", kCases[2].c_str(), "bone index out of range: 7"},
                    BadInput{"weighted vertices cut short", kCases[3].c_str(), "end in the middle of a vertex"},
                    BadInput{"missing parent mesh", kCases[4].c_str(), "Parent mesh not found: nothing"},
                    BadInput{"unknown animated bone", kCases[5].c_str(), "bone not found: leg"},
                    BadInput{"unknown animated slot", kCases[6].c_str(), "slot not found: ghost"},
                    BadInput{"unknown event", kCases[7].c_str(), "event not found: boom"},
                    BadInput{"bad colour", kCases[8].c_str(), "Invalid colour 'zz'"},
                    BadInput{"wrong value type", kCases[9].c_str(), "'angle' must be a number"},
                    BadInput{"unknown curve", kCases[10].c_str(), "Unknown curve 'wobbly'"},
                    BadInput{"draw order out of range", kCases[11].c_str(), "draw order offset out of range"},
                    BadInput{"deform of a missing attachment", kCases[12].c_str(), "vertex attachment not found"},
                    BadInput{"huge hull", kHugeNumbers[0].c_str(), "'hull' is out of range: 1e+300"},
                    BadInput{"huge edge", kHugeNumbers[1].c_str(), "edge out of range"},
                    BadInput{"huge vertex count", kHugeNumbers[2].c_str(), "'vertexCount' is out of range"},
                    BadInput{"huge weighted bone index", kHugeNumbers[3].c_str(), "bone index out of range"},
                    BadInput{"huge deform offset", kHugeNumbers[4].c_str(), "'offset' is out of range"},
                    BadInput{"huge IK order", kHugeNumbers[5].c_str(), "'order' is out of range"},
                    BadInput{"huge event int", kHugeNumbers[6].c_str(), "'int' is out of range"},
                    BadInput{"huge event key int", kHugeNumbers[7].c_str(), "'int' is out of range"},
                    BadInput{"huge draw order offset", kHugeNumbers[8].c_str(), "draw order offset out of range"},
                    BadInput{"float beyond range", kHugeFloats[0].c_str(), "'x' is out of range: 1e+39"},
                    BadInput{"float beyond range negative", kHugeFloats[1].c_str(), "'rotation' is out of range"},
                    BadInput{"float just beyond range", kHugeFloats[2].c_str(), "'width' is out of range"},
                    BadInput{"float array item beyond range", kHugeFloats[3].c_str(), "is out of range: 3.5e+38"},
                    BadInput{"curve beyond range", kHugeFloats[4].c_str(), "'curve' is out of range"}),
    [](const testing::TestParamInfo<BadInput>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so "huge IK order" becomes huge_IK_order. Two labels that differ only in
        // punctuation or spaces would collide.
        std::string name = info.param.label;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The installed reader is global, so one left behind would serve the file reads of later tests.
// TearDown runs even after a failed ASSERT, which a reset at the end of the test body would not.
class FileReaderHook : public testing::Test {
protected:
    void TearDown() override { setFileReader(nullptr); }
};

TEST_F(FileReaderHook, ReadsThroughTheInstalledReaderAndNamesTheFileOnErrors)
{
    // Static because the hook is a lambda without captures; it can use a static local directly,
    // but not an ordinary one.
    static std::string lastPath;
    // Shows the contract of a reader: it returns a malloc'ed buffer and stores the byte count
    // through length, or returns null when the file cannot be read. The path picks one of three
    // outcomes: good text, malformed text or no file.
    setFileReader([](const char* path, int* length) -> char* {
        lastPath = path;
        const char* text = R"({ "bones": [ { "name": "only" } ] })";
        if (std::strcmp(path, "broken.json") == 0)
            text = "{ nope";
        else if (std::strcmp(path, "missing.json") == 0)
            return nullptr;
        const std::size_t size = std::strlen(text);
        // One byte more than the text, so that the copy includes the terminating zero; the length
        // reported below leaves it out.
        auto* buffer = static_cast<char*>(std::malloc(size + 1));
        std::memcpy(buffer, text, size + 1);
        *length = static_cast<int>(size);
        // The buffer leaves with the caller; nothing here keeps or frees it.
        return buffer;
    });
    TestAttachmentLoader loader;
    SkeletonJson json(loader);

    auto data = json.readSkeletonDataFile("creatures/dog.json");
    ASSERT_TRUE(data) << json.error();
    // The path arrives at the hook unchanged, folder included.
    EXPECT_EQ(lastPath, "creatures/dog.json");
    // The name is the file name without folder and extension: "creatures/dog.json" gives "dog".
    EXPECT_EQ(data->name, "dog");
    EXPECT_TRUE(data->findBone("only"));

    // The same reader object is used again after a success and then after a failure, so error()
    // must describe the latest read.
    EXPECT_EQ(json.readSkeletonDataFile("missing.json"), nullptr);
    EXPECT_EQ(json.error(), "Unable to read skeleton file: missing.json");
    EXPECT_EQ(json.readSkeletonDataFile("broken.json"), nullptr);
    // rfind with position 0 can match only at the start, so this tests a prefix: the file name
    // must come first, then the same parse message that inline text gets.
    EXPECT_EQ(json.error().rfind("broken.json: Malformed skeleton JSON", 0), 0u) << json.error();

    // The default reader: a folder is no skeleton file.
    setFileReader(nullptr);
    // A folder exists, and on some platforms it can even be opened like a file, so a successful
    // open alone does not prove there is something to read. The expected message is the one for a
    // missing file.
    const std::string folder = testing::TempDir();
    EXPECT_EQ(json.readSkeletonDataFile(folder), nullptr);
    EXPECT_EQ(json.error(), "Unable to read skeleton file: " + folder);
}

class LoggedLines : public testing::Test {
protected:
    // A static function with a static local, because the logger lambda captures nothing and has to
    // reach the list without a fixture object. The list therefore outlives a single test.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> collected;
        return collected;
    }
    void SetUp() override
    {
        // Clears what an earlier test collected, before the logger is installed; otherwise the
        // line counts would include old lines.
        lines().clear();
        setLogger([](const std::string& line) { lines().push_back(line); });
    }
    // Takes the logger out again, so that later tests do not add to the list.
    void TearDown() override { setLogger(nullptr); }
};

TEST_F(LoggedLines, TransformAndPathConstraintsAreReadLoggedAndLeftOut)
{
    TestAttachmentLoader loader;
    SkeletonJson json(loader);
    // Covers the three places such constraints show up: a transform constraint on a bone, a path
    // constraint on the slot "rail", and animation keys for the transform constraint.
    auto data = json.readSkeletonData(R"({
        "bones": [ { "name": "root" }, { "name": "a", "parent": "root" } ],
        "slots": [ { "name": "rail", "bone": "root" } ],
        "transform": [ { "name": "follow", "bones": [ "a" ], "target": "root", "rotation": 15, "translateMix": 0.5 } ],
        "path": [ { "name": "ride", "bones": [ "a" ], "target": "rail", "rotateMode": "chain", "spacing": 4 } ],
        "animations": { "go": { "transform": { "follow": [ { "rotateMix": 0 } ] } } } })");
    ASSERT_TRUE(data) << json.error();
    // The set-up values are still stored in the data; what is left out is their animation.
    ASSERT_EQ(data->transformConstraints.size(), 1u);
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->offsetRotation, 15.0f);
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->translateMix, 0.5f);
    ASSERT_EQ(data->pathConstraints.size(), 1u);
    // A path constraint targets a slot, not a bone, and the name is resolved to a pointer into the
    // data.
    EXPECT_EQ(data->pathConstraints[0]->target, data->findSlot("rail"));
    EXPECT_EQ(data->pathConstraints[0]->rotateMode, RotateMode::Chain);
    // The animation itself remains and can be found by name, but its only keys belong to "follow",
    // so no timeline is left in it.
    EXPECT_TRUE(data->findAnimation("go")->timelines().empty());
    // The count is exact, so an extra or repeated log line fails the test. The first two lines
    // follow the order transform, then path, and must name the constraint; the text of the third
    // is not checked.
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_NE(lines()[0].find("follow"), std::string::npos);
    EXPECT_NE(lines()[1].find("ride"), std::string::npos);
}

} // namespace
} // namespace zrspine
