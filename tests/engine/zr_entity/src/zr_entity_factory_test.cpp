/*
 * Exercises the factory that turns a type name and a property map into a configured entity. The
 * given properties are applied first, then the creator registered for the type fills in what is
 * missing, and observers are told of the result. The tests put small recording creators, observers
 * and loaders into the factory and read the order of events from a journal or a list. The save
 * creator reaches its loader through a static pointer, which the fixture sets and clears around
 * each test.
 */
#include "zr_entity/src/creators/zr_node_creator.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_entity/src/creators/zr_save_loader.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_ientity_creation_observer.h"
#include "zr_entity/src/zr_ientity_creator.h"
#include "zr_property/zr_property_map.h"

#include "engine_fixture.h"

#include <memory>

namespace {

using Journal = std::vector<std::string>;

// Binds "speed" with a default and notes what it saw when it ran.
class SpeedCreator : public zr_IEntityCreator {
public:
    // The journal is held by reference and must outlive the creator, whose destructor still writes
    // to it.
    SpeedCreator(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~SpeedCreator() override { journal.push_back(name + " freed"); }
    void create(zr_Entity* entity) override {
        // Looked up before the binding below, which creates the property and would make the answer
        // "given" every time.
        journal.push_back(name + " ran, speed " + (entity->hasProperty("speed") ? "given" : "missing"));
        // Binding supplies 1.0 only where no value exists; a speed of 5.0 from the caller stays
        // 5.0.
        entity->bindProperty("speed", 1.0);
    }
    std::string createsType() override { return "mover"; }

    Journal& journal;
    std::string name;
};

class FactoryTest : public zr_test::EngineFixture {
protected:
    std::unique_ptr<zr_Entity> create(const std::string& type, const zr_PropertyMap& map = {}) {
        // The caller of the factory owns the new entity, so it is wrapped at once and freed at the
        // end of the test.
        return std::unique_ptr<zr_Entity>(factory().create(type, map));
    }};

TEST_F(FactoryTest, NodeGetsItsDefaultPositionUnlessGiven) {
    factory().registerCreator(new zr_NodeCreator);
    EXPECT_TRUE(factory().hasCreator("zr_node"));
    const auto node = create("zr_node");
    EXPECT_EQ(node->getType(), "zr_node");
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->getProperty("paused").getValue<bool>());
    EXPECT_EQ(node->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 50}));

    const auto placed = create("zr_node", zr_PropertyMap("position", zr_PropertyValue(zr_Vector3{1, 2, 3})));
    EXPECT_EQ(placed->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));

    // Here the key is present but carries no value. That counts as not given, and the default
    // position is used.
    const auto unset = create("zr_node", zr_PropertyMap("position", zr_PropertyValue()));
    EXPECT_EQ(unset->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 50}));
}

TEST_F(FactoryTest, CallerPropertiesComeBeforeTheCreator) {
    factory().registerCreator(new SpeedCreator(journal, "creator"));
    const auto given = create("mover", zr_PropertyMap("speed", zr_PropertyValue(5.0)));
    EXPECT_DOUBLE_EQ(given->getProperty("speed").getValue<double>(), 5.0);
    const auto defaulted = create("mover");
    EXPECT_DOUBLE_EQ(defaulted->getProperty("speed").getValue<double>(), 1.0);
    EXPECT_EQ(journal, (Journal{"creator ran, speed given", "creator ran, speed missing"}));
}

TEST_F(FactoryTest, UnknownTypeStillYieldsAnEntity) {
    zr_PropertyMap map("a", zr_PropertyValue(std::int32_t{1}));
    map["b"] = zr_PropertyValue("two");
    // Declared before the entity so that it is destroyed after it: the component keeps writing to
    // this journal while the entity is being torn down.
    std::vector<std::string> seen;
    auto* component = new zr_test::JournalComponent(seen, "c");
    const std::unique_ptr<zr_Entity> entity(factory().create("nobody", map, component));
    EXPECT_EQ(entity->getType(), "nobody");
    EXPECT_FALSE(factory().hasCreator("nobody"));
    EXPECT_EQ(entity->getProperty("a").getValue<std::int32_t>(), 1);
    EXPECT_EQ(entity->getProperty("b").getValue<std::string>(), "two");
    // The paused property comes with the entity itself, whereas position is something a creator
    // adds, so it is absent here.
    EXPECT_TRUE(entity->hasProperty("paused"));
    EXPECT_FALSE(entity->hasProperty("position"));
    EXPECT_EQ(component->entity, entity.get());
    // Only the initialisation is noted. The entity isn't in a tree, so the component has not been
    // registered for updates.
    EXPECT_EQ(seen, Journal{"c.init"});
}

TEST_F(FactoryTest, ASecondCreatorReplacesAndFreesTheFirst) {
    factory().registerCreator(new SpeedCreator(journal, "first"));
    testing::internal::CaptureStdout();
    // The failed assertion is only printed and the call carries on, so the new creator still takes
    // over the type.
    factory().registerCreator(new SpeedCreator(journal, "second"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ZR_ENTITTY_FACTORY] Assertion 'creators.count(c->createsType()) == 0' at "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" failed: Creator already exists 'mover'\n"), std::string::npos) << out;
    create("mover");
    // The replaced creator is freed during registration, before the entity is created. No "second
    // freed" appears, because the factory still holds that creator.
    EXPECT_EQ(journal, (Journal{"first freed", "second ran, speed missing"}));
}

TEST_F(FactoryTest, ObserversSeeEveryConfiguredEntity) {
    struct Observer : zr_IEntityCreationObserver {
        explicit Observer(std::vector<zr_Entity*>& seen) : seen(seen) {}
        void entityCreated(zr_Entity* entity) override { seen.push_back(entity); }
        std::vector<zr_Entity*>& seen;
    };
    std::vector<zr_Entity*> seen;
    factory().addObserver(new Observer(seen));
    const auto entity = create("any");
    zr_Entity existing("x");
    // An entity that was made elsewhere and only configured by the factory is announced too, after
    // the created one.
    factory().setupEntity("other", &existing, {}, nullptr);
    EXPECT_EQ(seen, (std::vector<zr_Entity*>{entity.get(), &existing}));
}

class RecordingSaveLoader : public zr_SaveLoader {
public:
    // Records the request instead of reading a file, so the tests need no save on disk.
    void loadInto(zr_Entity* target, const std::string& fileName) override { calls.push_back({target, fileName}); }
    std::vector<std::pair<zr_Entity*, std::string>> calls;
};

class SaveCreatorTest : public FactoryTest {
protected:
    SaveCreatorTest() {
        factory().registerCreator(new zr_SaveCreator);
        zr_SaveCreator::saveLoader = &loader;
    }
    // The pointer is static and outlasts the fixture, so it is cleared before the loader it points
    // to is destroyed.
    ~SaveCreatorTest() override { zr_SaveCreator::saveLoader = nullptr; }
    RecordingSaveLoader loader;
};

TEST_F(SaveCreatorTest, LoadsTheNamedFileIntoTheEntity) {
    const auto entity = create("zr_save", zr_PropertyMap("file", zr_PropertyValue("xml/scene.xml")));
    ASSERT_EQ(loader.calls.size(), 1u);
    EXPECT_EQ(loader.calls[0].first, entity.get());
    EXPECT_EQ(loader.calls[0].second, "xml/scene.xml");
    EXPECT_FALSE(entity->getProperty("zr_save.save").getValue<bool>());
}

TEST_F(SaveCreatorTest, WithoutAFileItAssertsAndLoadsNothing) {
    testing::internal::CaptureStdout();
    const auto entity = create("zr_save");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ZR_SAVE] Assertion 'entity->hasProperty(\"file\")' at "), std::string::npos) << out;
    EXPECT_NE(out.find(" failed: Missing file property to load!\n"), std::string::npos) << out;
    EXPECT_TRUE(entity->hasProperty("zr_save.save"));
    // The property exists this time but holds an integer, not a string. Neither this nor the
    // missing file may reach the loader.
    const auto notAString = create("zr_save", zr_PropertyMap("file", zr_PropertyValue(std::int32_t{3})));
    EXPECT_TRUE(loader.calls.empty());
}

} // namespace
