/*
 * Checks that entity trees survive the trip to XML and back, and that bad input leaves the scene
 * as it was. The fixture sets up a working folder, an entity factory with two creators and one
 * save module, which it also publishes as the global instance. Tests either load a file at once
 * and own the returned entities, or queue a load on a resource module and run that module's update
 * until the entities hang under a target. Expected files are written by hand, so the text format
 * itself is pinned down along with the values.
 */
#include "zr_save/src/zr_save.h"

#include "zr_entity/src/creators/zr_node_creator.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_iproperty_serializer.h"
#include "zr_property/zr_property_map.h"
#include "zr_util/xml_depth.h"

#include "engine_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Files name a property by the decimal hash of its name, so hand-written XML has to go through the
// same hash that a lookup by name uses.
std::string key(const char* name) {
    return std::to_string(zr_StringHash(name).GetHash());
}

// The entity's type, followed by its children's trees in brackets.
std::string tree(const zr_Entity& entity) {
    // The first child opens the bracket and later ones are parted by a space, so a node "a" with
    // the leaves "b" and "c" gives "a(b c)". A leaf is its bare type. A whole nested load can
    // therefore be compared as one string.
    std::string text = entity.getType();
    for (const zr_Entity* child : entity.getChildren()) {
        text += (child == entity.getChildren().front() ? "(" : " ") + tree(*child);
    }
    return entity.getChildren().empty() ? text : text + ")";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes and reads "speed" as the attribute "kmh", so a test can tell it from
// the default serializer.
class SpeedSerializer : public zr_IPropertySerializer {
public:
    // Undoes the factor that save applies: 10.0 is written as 36 and comes back as 36 / 3.6 = 10.
    // The key parameter is unnamed because the value alone is filled in here.
    void load(pugi::xml_node element, std::uint32_t, zr_PropertyValue& value) override {
        value.setValue(element.attribute("kmh").as_double() / 3.6);
    }
    void save(pugi::xml_node element, std::uint32_t key, const zr_PropertyValue& value) override {
        // The serializer has to write the id itself; without it the element could not be matched
        // to its property when the file is read again.
        element.append_attribute("id").set_value(key);
        element.append_attribute("kmh").set_value(value.getValue<double>() * 3.6);
    }
    // Ties the serializer to the property named "speed". A second serializer that answers with the
    // same name takes the place of the first.
    std::string Type() override { return "speed"; }
};

class SaveTest : public zr_test::EngineFixture {
protected:
    // Creators exist just for "zr_node" and "zr_save". Types such as "lamp" have none and still
    // load, which several tests below rely on.
    SaveTest() {
        factory().registerCreator(new zr_NodeCreator);
        factory().registerCreator(new zr_SaveCreator);
        zr_Save::instance = &save;
    }
    // The global pointer aims at a member that is destroyed right after this body, so it is
    // cleared first.
    ~SaveTest() override { zr_Save::instance = nullptr; }

    // loadFile hands back raw pointers to entities without a parent. Wrapping them here frees them
    // when the test ends, even when an ASSERT returns early.
    std::vector<std::unique_ptr<zr_Entity>> load(const std::string& path) {
        std::vector<std::unique_ptr<zr_Entity>> owned;
        for (zr_Entity* entity : save.loadFile(path)) {
            owned.emplace_back(entity);
        }
        return owned;
    }

    // The position goes in at creation, and the new child is returned so that a test can hang a
    // further level below it.
    zr_Entity* node(zr_Entity* parent, const zr_Vector3& position) {
        zr_Entity* entity = factory().create("zr_node", zr_PropertyMap("position", zr_PropertyValue(position)));
        parent->addChild(entity);
        return entity;
    }

    // Declared before the save module, so it is made first and destroyed last. Relative file names
    // in the tests resolve inside this folder.
    zr_test::TempWorkingDir dir;
    zr_Save save;
};

// The number before the first colon of a data attribute picks the value's type: 7 reads as a
// vector, 5 as a string and 0 as a 32-bit integer. The stray text and the unknown "Other" element
// must be skipped without disturbing their neighbours.
TEST_F(SaveTest, BuildsTheTreeWithFileValuesBeforeCreatorDefaults) {
    dir.write("tree.xml", "<?xml version=\"1.0\"?>\n<zr_Save>\n"
                          "  text between entities\n"
                          "  <Entity type=\"zr_node\">\n"
                          "    <Entity type=\"zr_node\"/>\n" // a child before its parent's properties
                          "    <Property id=\"" + key("position") + "\" data=\"7:1:2:3\"/>\n"
                          "    <Property id=\"0x" + [] {
                              // This id is written in hexadecimal with a 0x prefix while the
                              // position's id is decimal, so both spellings have to lead to the
                              // same kind of key.
                              std::ostringstream hex;
                              hex << std::hex << zr_StringHash("name").GetHash();
                              return hex.str();
                          }() + "\" data=\"5:left door\"/>\n"
                          "    <Other/>\n"
                          "  </Entity>\n"
                          "  <Entity><Property data=\"0:9\"/></Entity>\n"
                          "</zr_Save>\n");
    const auto entities = load("tree.xml");
    ASSERT_EQ(entities.size(), 2u);

    zr_Entity* parent = entities[0].get();
    EXPECT_EQ(parent->getType(), "zr_node");
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_EQ(parent->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));
    EXPECT_EQ(parent->getProperty("name").getValue<std::string>(), "left door");
    ASSERT_EQ(parent->getChildren().size(), 1u);
    zr_Entity* child = parent->getChildren()[0];
    EXPECT_EQ(child->getParent(), parent);
    // The child has no position in the file, so it shows the creator's default. The parent's 1, 2,
    // 3 above shows that a value from the file wins over that default.
    EXPECT_EQ(child->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 50}));

    // No type and no id: an empty type name and the key 0.
    EXPECT_EQ(entities[1]->getType(), "");
    EXPECT_EQ(entities[1]->getProperty(zr_StringHash(0u)).getValue<std::int32_t>(), 9);
}

// Covers a file that does not exist, one with no content, one cut off inside a tag, one that is
// well formed under the wrong root, and a path outside the folder that holds no save. In each case
// the caller gets an empty list, not an exception or a partial tree.
TEST_F(SaveTest, UnreadableFilesGiveNoEntities) {
    dir.write("empty.xml", "");
    dir.write("truncated.xml", "<zr_Save><Entity type=\"zr_node\"><Prop");
    dir.write("other_root.xml", "<Save><Entity type=\"zr_node\"/></Save>");
    for (const char* path : {"missing.xml", "empty.xml", "truncated.xml", "other_root.xml", "/etc/hostname"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(load(path).empty());
    }
}

// A file nested too deep does not parse; a tree handed in directly stops at the same depth.
TEST_F(SaveTest, EntitiesNestedTooDeepAreLeftOut) {
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("zr_Save");
    std::string text;
    // Builds the same chain of 300 entities twice, as nodes in memory and as text. The in-memory
    // tree never passes through the parser, so it reaches loadEntity at its full depth.
    for (int i = 0; i < 300; ++i) {
        element = element.append_child("Entity");
        element.append_attribute("type") = "zr_node";
        text += "<Entity type=\"zr_node\">";
    }
    for (int i = 0; i < 300; ++i) {
        text += "</Entity>";
    }
    dir.write("deep.xml", "<zr_Save>" + text + "</zr_Save>");
    // The whole file is rejected; it is not cut off at the limit.
    EXPECT_TRUE(load("deep.xml").empty());

    // The first first_child is the zr_Save root and the second is the outermost Entity.
    std::unique_ptr<zr_Entity> top(save.loadEntity(nullptr, document.first_child().first_child()));
    // Counting starts at 1 for the top entity and adds one per level down. The chain must be
    // longer than zr_XML_MAX_DEPTH, or the count would end at 300 and prove nothing about the
    // limit.
    int depth = 1;
    for (const zr_Entity* entity = top.get(); !entity->getChildren().empty(); entity = entity->getChildren()[0]) {
        ++depth;
    }
    EXPECT_EQ(depth, zr_XML_MAX_DEPTH);
}

TEST_F(SaveTest, QueuedLoadAttachesTheTopLevelEntitiesTwoStepsLater) {
    zr_Resource resources;
    // The module lives on this test's stack, so the global pointer has to be reset before the test
    // returns.
    zr_Resource::instance = &resources;
    dir.write("two.xml", "<zr_Save><Entity type=\"zr_node\"/><Entity type=\"lamp\"/></zr_Save>");
    dir.write("malformed.xml", "<zr_Save><Entity type=\"zr_node\"></zr_Save>");
    struct Case {
        const char* file;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"two.xml", {"old", "zr_node", "lamp"}},
        {"malformed.xml", {"old"}},
        {"missing.xml", {"old"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        zr_Entity target("target");
        // An existing child shows that a load appends to the target, and that a failed load does
        // not remove what was there.
        target.addChild(new zr_Entity("old"));
        save.loadInto(&target, test.file);
        resources.update();
        // After one step nothing is attached yet; the entities appear on the second. Files that
        // fail take their turn in the queue too, and must leave it empty.
        EXPECT_EQ(target.getChildren().size(), 1u);
        resources.update();
        EXPECT_EQ(resources.getQueueSize(), 0);
        std::vector<std::string> types;
        for (const zr_Entity* child : target.getChildren()) {
            types.push_back(child->getType());
        }
        EXPECT_EQ(types, test.children);
    }

    // A "zr_save" entity loads its file the same way.
    const std::unique_ptr<zr_Entity> reference(
        factory().create("zr_save", zr_PropertyMap("file", zr_PropertyValue(std::string("two.xml")))));
    resources.update();
    resources.update();
    EXPECT_EQ(reference->getChildren().size(), 2u);
    zr_Resource::instance = nullptr;
}

// A file that loads inside itself, directly or through another file and under any
// spelling, would load for ever: the queue would never empty, and the loading scene
// waits for it to.
TEST_F(SaveTest, AFileLoadedInsideItselfIsLeftOutThere) {
    zr_Resource resources;
    zr_Resource::instance = &resources;
    // Builds a "zr_save" entity whose "file" property, a string by its prefix 5, names the next
    // file to load.
    const auto reference = [](const std::string& file) {
        return "<Entity type=\"zr_save\"><Property id=\"" + key("file") + "\" data=\"5:" + file + "\"/></Entity>";
    };
    // The folder has to exist for the spelling "sub/../a.xml" to resolve on disk.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("self.xml", "<zr_Save>" + reference("self.xml") + "</zr_Save>");
    // The same file is referenced twice side by side under two spellings. That is allowed, since
    // neither load lies inside the other.
    dir.write("a.xml", "<zr_Save>" + reference("b.xml") + reference("./b.xml") + "</zr_Save>");
    dir.write("b.xml", "<zr_Save><Entity type=\"zr_node\"/>" + reference("sub/../a.xml") + "</zr_Save>");
    struct Case {
        const char* file;
        const char* tree;
        std::string refusal; // the line of each load left out
        int refusals;
    };
    // For a.xml the target first gets two zr_save entities. Each loads b.xml and gains a zr_node
    // and another zr_save, which asks for a.xml again. That file is already being loaded further
    // up, so both requests are refused and those two entities stay without children.
    const Case cases[] = {
        {"self.xml", "target(zr_save)", "'self.xml' is loaded inside itself", 1},
        {"a.xml", "target(zr_save(zr_node zr_save) zr_save(zr_node zr_save))", "'sub/../a.xml' is loaded inside itself", 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        zr_Entity target("target");
        CaptureStderr();
        save.loadInto(&target, test.file);
        // The cap of 100 steps turns an endless chain of loads into a failed expectation on the
        // queue size instead of a hanging test.
        for (int step = 0; step < 100 && resources.getQueueSize() != 0; ++step) {
            resources.update();
        }
        const std::string said = GetCapturedStderr();
        EXPECT_EQ(resources.getQueueSize(), 0);
        EXPECT_EQ(tree(target), test.tree);
        int refusals = 0;
        // Counts how often the line occurs by searching again from one character past the last
        // hit.
        for (std::size_t at = said.find(test.refusal); at != std::string::npos; at = said.find(test.refusal, at + 1)) {
            ++refusals;
        }
        EXPECT_EQ(refusals, test.refusals) << said;
    }
    zr_Resource::instance = nullptr;
}

TEST_F(SaveTest, RoundTripKeepsTypesValuesAndOrder) {
    // The list decides what is written for this type. "ignored" is left off it, and "unset" is on
    // it but never receives a value, so neither may appear after loading.
    save.setSavedProperties("zr_node", {zr_StringHash("position").GetHash(), zr_StringHash("name").GetHash(),
                                        zr_StringHash("speed").GetHash(), zr_StringHash("unset").GetHash()});
    save.registerSerializer(new SpeedSerializer);
    zr_Entity scene("scene");
    zr_Entity* first = node(&scene, {1.5f, -2, 50});
    first->setProperty("name", zr_PropertyValue(std::string("gate")));
    first->setProperty("speed", zr_PropertyValue(10.0));
    first->setProperty("ignored", zr_PropertyValue(3));
    first->getProperty("unset");
    node(first, {4, 5, 6});
    node(&scene, {7, 8, 9});
    // A sub-file reference keeps only its file: its children come from that file.
    zr_Entity* reference = factory().create("zr_save", zr_PropertyMap("file", zr_PropertyValue(std::string("sub.xml"))));
    scene.addChild(reference);
    // This child must not reach the file; otherwise it would be there twice once sub.xml is
    // loaded.
    node(reference, {0, 0, 0});

    // With false the scene itself is not written and its children become the top-level entities.
    // With true, as in the lamp test, the entity passed in is written as well.
    ASSERT_TRUE(save.save(&scene, "out.xml", false));
    const std::string text = readFile(dir.path() / "out.xml");
    // rfind with position 0 can match at the very start only, so this tests a prefix: the
    // declaration, the root and the tab indentation.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<zr_Save>\n\t<Entity type=\"zr_node\">\n\t\t<Property", 0), 0u)
        << text;
    // 10.0 * 3.6 = 36 under this attribute name shows that the registered serializer wrote the
    // value and not the default one.
    EXPECT_THAT(text, HasSubstr("kmh=\"36\""));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.xml.tmp"));

    const auto loaded = load("out.xml");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1.5f, -2, 50}));
    EXPECT_EQ(loaded[0]->getProperty("name").getValue<std::string>(), "gate");
    EXPECT_DOUBLE_EQ(loaded[0]->getProperty("speed").getValue<double>(), 10.0);
    EXPECT_FALSE(loaded[0]->hasProperty("ignored"));
    EXPECT_FALSE(loaded[0]->hasProperty("unset"));
    ASSERT_EQ(loaded[0]->getChildren().size(), 1u);
    EXPECT_EQ(loaded[0]->getChildren()[0]->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{4, 5, 6}));
    EXPECT_EQ(loaded[1]->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{7, 8, 9}));
    EXPECT_EQ(loaded[2]->getType(), "zr_save");
    EXPECT_EQ(loaded[2]->getProperty("file").getValue<std::string>(), "sub.xml");
    EXPECT_TRUE(loaded[2]->getChildren().empty());
}

// The assertion prints its message and execution goes on, so the save still succeeds. The unsigned
// literal matters: the value has to come back as the same 32-bit unsigned type.
TEST_F(SaveTest, TypeWithoutListWritesEveryPropertyAfterAnAssertion) {
    zr_Entity lamp("lamp");
    lamp.setProperty("colour", zr_PropertyValue(0xff00ffu));
    CaptureStdout();
    ASSERT_TRUE(save.save(&lamp, "lamp.xml", true));
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("No propertys to save set for entity type 'lamp'"));
    const auto loaded = load("lamp.xml");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->getType(), "lamp");
    EXPECT_EQ(loaded[0]->getProperty("colour").getValue<std::uint32_t>(), 0xff00ffu);
}

TEST_F(SaveTest, FailedWriteReportsAndKeepsTheOldFile) {
    zr_Entity scene("scene");
    node(&scene, {1, 2, 3});
    dir.write("kept.xml", "old contents");
    // The temporary file cannot be made where a folder already stands.
    std::filesystem::create_directory(dir.path() / "kept.xml.tmp");

    // Three separate failures: the temporary name is taken by a folder, the parent folder does not
    // exist, and there is no entity to save.
    EXPECT_FALSE(save.save(&scene, "kept.xml", false));
    EXPECT_FALSE(save.save(&scene, "no/such/folder/save.xml", false));
    EXPECT_FALSE(save.save(nullptr, "null.xml", true));
    // New contents go to the temporary file first, so a failure there leaves the old file
    // untouched.
    EXPECT_EQ(readFile(dir.path() / "kept.xml"), "old contents");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "null.xml"));
    EXPECT_EQ(scene.getChildren().size(), 1u);
}

TEST_F(SaveTest, SecondSerializerForAPropertyReplacesTheFirst) {
    // The save module takes over ownership of the pointer, so the test must not delete it.
    save.registerSerializer(new SpeedSerializer);
    CaptureStdout();
    save.registerSerializer(new SpeedSerializer); // the first is freed (ASan would see a leak)
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("Serializer for property speed already registered"));
}

} // namespace
