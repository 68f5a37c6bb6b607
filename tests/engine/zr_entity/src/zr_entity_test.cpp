/*
 * Exercises zr_Entity against the live messenger, manager and root that the fixture supplies:
 * property records, the child tree, component registration and deletion. Many tests hang
 * JournalComponents on entities; these write entries such as "c.init" into a shared journal, and
 * comparing the whole journal pins both the calls and their order. A test clears the journal after
 * its set-up when the expected list should hold just the step under test. Deletion asked for by
 * message or by deleteChildren() is carried out in manager().update(), while a plain delete acts
 * at once, so the tests that queue a deletion run an update before they rely on the entity being
 * gone.
 */
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_gfx_component.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"

#include "engine_fixture.h"

namespace {

using zr_test::JournalComponent;
using Journal = std::vector<std::string>;

class EntityTest : public zr_test::EngineFixture {
protected:};

TEST_F(EntityTest, FreshEntityHasOnlyPaused) {
    zr_Entity entity("zr_node");
    EXPECT_EQ(entity.getType(), "zr_node");
    ASSERT_TRUE(entity.hasProperty("paused"));
    EXPECT_TRUE(entity.getProperty("paused").set);
    EXPECT_FALSE(entity.getProperty("paused").getValue<bool>());
    EXPECT_FALSE(entity.hasProperty("position"));
    // Asking for a missing key creates an unset record, so this read turns hasProperty("position")
    // from false to true. Code that must not leave records behind has to ask hasProperty first.
    const zr_PropertyValue& position = entity.getProperty("position");
    EXPECT_TRUE(entity.hasProperty("position"));
    EXPECT_FALSE(position.set);
    EXPECT_EQ(&entity.getProperty("position"), &position); // records keep their address
}

TEST_F(EntityTest, SetAndBindProperties) {
    zr_Entity entity("e");
    entity.setProperty("speed", zr_PropertyValue(2.5));
    EXPECT_DOUBLE_EQ(*entity.bindProperty("speed", 9.0), 2.5); // a set record stays
    // An empty value clears the record's data but not its key. The next bind therefore finds an
    // unset record and fills it with its own default, 9.0.
    entity.setProperty("speed", zr_PropertyValue());
    EXPECT_FALSE(entity.getProperty("speed").set);
    EXPECT_EQ(entity.getProperty("speed").data, nullptr);

    // The pointer leads to the stored value itself, so the 4.0 written through it below is what
    // getProperty returns, with no further setProperty call.
    double* speed = entity.bindProperty("speed", 9.0);
    EXPECT_DOUBLE_EQ(*speed, 9.0);
    *speed = 4.0;
    EXPECT_DOUBLE_EQ(entity.getProperty("speed").getValue<double>(), 4.0);

    zr_PropertyValue& self = entity.getProperty("speed");
    // Source and target are the same record here. Freeing the old data before copying would
    // destroy the source and leave the earlier pointer dangling; the bind below must still return
    // the same address.
    entity.setProperty("speed", self); // the record itself: nothing happens
    EXPECT_EQ(entity.bindProperty("speed", 0.0), speed);

    zr_PropertyMap map("b", zr_PropertyValue(std::int32_t{2}));
    map["a"] = zr_PropertyValue("x");
    // The map holds two entries, "b" from its constructor and "a" from operator[]. Both have to
    // arrive on the entity with their own types, a string and a 32-bit integer.
    zr_Entity::setProperties(&entity, map);
    EXPECT_EQ(entity.getProperty("a").getValue<std::string>(), "x");
    // A record can also be reached by the hash of its name: the "b" stored through the map and the
    // hash built here lead to the same record.
    EXPECT_EQ(entity.getProperty(zr_StringHash(std::string("b"))).getValue<std::int32_t>(), 2);
}

TEST_F(EntityTest, ComponentsRegisterWhenTheTreeReachesTheRoot) {
    auto* parent = new zr_Entity("parent");
    auto* child = new zr_Entity("child");
    // The entity has no parent yet, so its components are initialised and their registration waits
    // until the entity is attached.
    parent->addComponent(new JournalComponent(journal, "p1"));
    parent->addComponent(new JournalComponent(journal, "p2"));
    EXPECT_EQ(journal, (Journal{"p1.init", "p2.init"})); // no parent: init only

    parent->addChild(child); // not under the root: nothing registers
    // What counts here is that the entity has a parent, not that the parent is under the root. The
    // component listens and registers at once, listening first.
    child->addComponent(new JournalComponent(journal, "c")); // child has a parent: registers at once
    EXPECT_EQ(journal, (Journal{"p1.init", "p2.init", "c.init", "c.listen", "c.register"}));

    journal.clear();
    // Attaching to the root walks the whole subtree, parent's components before the child's. "c"
    // is listed again although it registered above and was not unregistered since, so
    // registerComponent has to cope with a repeated call.
    root()->addChild(parent);
    EXPECT_EQ(journal, (Journal{"p1.listen", "p1.register", "p2.listen", "p2.register", "c.listen", "c.register"}));

    journal.clear();
    // Detaching visits the components in the same order as attaching, but reverses the two steps
    // for each one: unregister comes before unlisten.
    root()->removeChild(parent);
    EXPECT_EQ(journal, (Journal{"p1.unregister", "p1.unlisten", "p2.unregister", "p2.unlisten", "c.unregister",
                                "c.unlisten"}));
    EXPECT_EQ(parent->getParent(), nullptr);
    // Once removed, the subtree is no longer reachable from the root, so the test frees it. The
    // child is still listed under the parent and is deleted with it.
    delete parent;
}

TEST_F(EntityTest, RemoveChildOfANonChildChangesNothing) {
    auto* a = new zr_Entity("a");
    auto* b = new zr_Entity("b");
    root()->addChild(a);
    root()->addChild(b);
    b->addComponent(new JournalComponent(journal, "b"));
    journal.clear();
    // Both entities are children of the root, so b has a parent, but not this one. Acting without
    // checking whose child b is would unregister its component and clear its parent pointer.
    a->removeChild(b);
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(b->getParent(), root());
}

// Removals leave the remaining siblings in their order whatever the removal
// order, for every reader of the list, and later additions go last.
TEST_F(EntityTest, SiblingsKeepTheirOrderAcrossRemovals) {
    std::vector<zr_Entity*> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(new zr_Entity("e" + std::to_string(i)));
        root()->addChild(all.back());
    }
    // One entity in the middle carries a component, so the journal at the end shows that it is
    // unregistered once, by its own removal, and not when its siblings leave.
    all[3]->addComponent(new JournalComponent(journal, "e3"));
    std::vector<zr_Entity*> expected = all;
    const auto listeners = [](zr_Entity* entity) {
        std::vector<zr_Entity*> children;
        for (zr_MessageListener* listener : entity->getChildListeners()) {
            // The list is typed as message listeners. The cast down is valid because the test adds
            // nothing but entities as children of the root.
            children.push_back(static_cast<zr_Entity*>(listener));
        }
        return children;
    };
    // The steps take the front (e0), a middle entry (e5), the new front (e1) and the back (e7). By
    // then e2, e3, e4 and e6 remain, so e2 and e3 are each the front when they go, which leaves e4
    // and e6.
    for (const int index : {0, 5, 1, 7, 2, 3}) { // past half the list, and its front and back
        root()->removeChild(all[static_cast<std::size_t>(index)]);
        std::erase(expected, all[static_cast<std::size_t>(index)]);
        EXPECT_EQ(all[static_cast<std::size_t>(index)]->getParent(), nullptr);
        EXPECT_EQ(listeners(root()), expected) << "after removing e" << index;
        EXPECT_EQ(root()->getChildren(), expected) << "after removing e" << index;
    }
    EXPECT_EQ(journal, (Journal{"e3.init", "e3.listen", "e3.register", "e3.unregister", "e3.unlisten"}));

    root()->removeChild(nullptr);
    root()->removeChild(all[0]); // no longer a child
    // Being added again gives e0 no claim to its former first place: it follows e4 and e6.
    root()->addChild(all[0]);
    EXPECT_EQ(root()->getChildren(), (std::vector<zr_Entity*>{all[4], all[6], all[0]}));

    // With e4 gone, e6 and e0 are the children that deleteChildren() queues. The list is empty
    // straight away, while the entities themselves are freed by the update.
    root()->removeChild(all[4]);
    root()->deleteChildren(); // with a gap at the front
    EXPECT_TRUE(root()->getChildren().empty());
    manager().update();
    // These six were removed from the root earlier and belong to the test. The update has already
    // freed e0 and e6, so including them here would delete them twice.
    for (const int index : {1, 2, 3, 4, 5, 7}) {
        delete all[static_cast<std::size_t>(index)];
    }
}

TEST_F(EntityTest, AddChildDetachesFromThePreviousParent) {
    auto* first = new zr_Entity("first");
    auto* second = new zr_Entity("second");
    auto* child = new zr_Entity("child");
    root()->addChild(first);
    root()->addChild(second);
    first->addChild(child);
    child->addComponent(new JournalComponent(journal, "c"));
    journal.clear();
    // The child leaves its old parent completely before it joins the new one: the journal has
    // unregister and unlisten first, then listen and register. A component sees a move as a full
    // detach and attach.
    second->addChild(child);
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_EQ(second->getChildren(), std::vector<zr_Entity*>{child});
    EXPECT_EQ(child->getParent(), second);
    EXPECT_EQ(journal, (Journal{"c.unregister", "c.unlisten", "c.listen", "c.register"}));
    manager().update();
    delete first; // would free the child a second time if it were still listed
}

TEST_F(EntityTest, DeletingAnAttachedEntityUnregistersTwiceHarmlessly) {
    auto* entity = new zr_Entity("e");
    auto* other = new zr_Entity("o");
    root()->addChild(entity);
    root()->addChild(other);
    entity->addComponent(new JournalComponent(journal, "e"));
    other->addComponent(new JournalComponent(journal, "o"));
    manager().update();
    journal.clear();
    // The component goes through unregister and unlisten twice before it is deleted, so both steps
    // must tolerate having nothing left to undo. Compare the next test, where children deleted by
    // their parent's destructor go through them once.
    delete entity;
    EXPECT_EQ(journal, (Journal{"e.unregister", "e.unlisten", "e.unregister", "e.unlisten", "e.deleted"}));
    EXPECT_EQ(root()->getChildren(), std::vector<zr_Entity*>{other});
    journal.clear();
    // The journal must show the surviving entity's update and nothing from "e". An entry of "e"
    // would mean that the manager still reaches a freed component.
    manager().update();
    EXPECT_EQ(journal, (Journal{"o.update"}));
}

TEST_F(EntityTest, DestructorDeletesChildrenLastFirstAndLeavesTheMessenger) {
    auto* parent = new zr_Entity("p");
    auto* a = new zr_Entity("a");
    auto* b = new zr_Entity("b");
    parent->addChild(a);
    parent->addChild(b);
    a->addComponent(new JournalComponent(journal, "a"));
    b->addComponent(new JournalComponent(journal, "b"));
    // The id is copied while the entity exists, because the listener counts are asked for after
    // the delete.
    const std::uint32_t id = parent->id;
    journal.clear();
    // Children go in the reverse of the order they were added, b before a, and each component is
    // unregistered and unlistened before it is deleted.
    delete parent;
    EXPECT_EQ(journal, (Journal{"b.unregister", "b.unlisten", "b.deleted", "a.unregister", "a.unlisten", "a.deleted"}));
    // Listeners kept under the dead entity's id would leave pointers to freed memory in the
    // messenger, so the lists for both message ids must be empty.
    EXPECT_EQ(messenger().entityListenerCount(id, ZR_MESSAGE_DELETE_ENTITY), 0u);
    EXPECT_EQ(messenger().entityListenerCount(id, 0), 0u);
}

// A load still queued at the shut-down frees its entities after the messenger.
TEST_F(EntityTest, AnEntityFreedAfterTheMessengerLeavesNoLists) {
    auto* entity = new zr_Entity("late");
    entity->addChild(new zr_Entity("child"));
    // Both entities were built while the messenger existed, but their destructors run with the
    // instance set to null. They have to cope with that rather than call through the pointer to
    // take their listeners off.
    delete zr_Messenger::instance;
    zr_Messenger::instance = nullptr;
    delete entity;
    zr_Messenger::instance = new zr_Messenger; // for the fixture
}

TEST_F(EntityTest, PauseReachesDescendantsAtTheTimeOfTheCall) {
    auto* parent = new zr_Entity("p");
    auto* child = new zr_Entity("c");
    root()->addChild(parent);
    parent->addChild(child);
    auto* component = new JournalComponent(journal, "c");
    child->addComponent(component);
    // The call on the parent reaches the component through the child's own "paused" property,
    // because the value is written down the tree rather than looked up through the parents.
    parent->setPaused(true);
    EXPECT_TRUE(component->isPaused());
    auto* late = new zr_Entity("late");
    // Adding a child does not copy the paused state. This entity joins a paused parent and stays
    // unpaused, so a caller who wants it paused must say so again.
    parent->addChild(late);
    EXPECT_FALSE(late->getProperty("paused").getValue<bool>());
    parent->setPaused(false);
    EXPECT_FALSE(component->isPaused());
}

TEST_F(EntityTest, RemoveComponent) {
    zr_Entity entity("e");
    auto* component = new JournalComponent(journal, "c");
    entity.addComponent(component);
    journal.clear();
    // The component is handed back to the caller, who then owns it; hence the delete below. Its
    // entity pointer is cleared, which makes it count as paused. Unregister and unlisten run
    // although this entity has no parent and the component was not registered.
    EXPECT_EQ(entity.removeComponent(component->id), component);
    EXPECT_EQ(component->entity, nullptr);
    EXPECT_TRUE(component->isPaused());
    EXPECT_EQ(journal, (Journal{"c.unregister", "c.unlisten"}));
    delete component;

    testing::internal::CaptureStdout();
    // An unknown id is reported on stdout and answered with null. The assertion does not end the
    // program, so callers have to check the result.
    EXPECT_EQ(entity.removeComponent(12345), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ZR_ENTITY] Assertion 'false' at "), std::string::npos) << out;
    EXPECT_NE(out.find("failed: Requested Component with id 12345 not found\n"), std::string::npos) << out;
}

TEST_F(EntityTest, CountComponentsByTypeHash) {
    zr_Entity entity("e");
    entity.addComponent(new JournalComponent(journal, "a"));
    entity.addComponent(new JournalComponent(journal, "b"));
    EXPECT_EQ(entity.countComponents("JournalComponent"), 2u);
    EXPECT_EQ(entity.countComponents("Other"), 0u);
}

TEST_F(EntityTest, DeleteMessageQueuesOnceAndDeleteChildrenQueues) {
    auto* entity = new zr_Entity("e");
    auto* child = new zr_Entity("c");
    root()->addChild(entity);
    entity->addChild(child);
    child->addComponent(new JournalComponent(journal, "c"));
    int deletedSeen = 0;
    struct Observer : zr_MessageListener {
        explicit Observer(int& seen) : seen(seen) {}
        void onMessage(const zr_Message&) override { ++seen; }
        int& seen;
    } observer(deletedSeen);
    // The observer lives on the stack and is registered by address, so it has to stay in scope
    // until the update below has deleted the entity and sent its message.
    entity->listen(ZR_MESSAGE_ENTITY_DELETED, &observer);

    entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // The second request arrives while the first is still pending. Queuing the entity again would
    // delete it twice; the observer's count of 1 after the update shows a single deletion.
    entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    EXPECT_EQ(root()->getChildren().size(), 1u); // not yet
    manager().update();
    EXPECT_EQ(deletedSeen, 1);
    EXPECT_TRUE(root()->getChildren().empty());

    auto* parent = new zr_Entity("p");
    root()->addChild(parent);
    parent->addChild(new zr_Entity("x"));
    parent->addChild(new zr_Entity("y"));
    // The list is emptied at once, before the children are freed. Between this call and the next
    // update they are reachable through the queue but not through the parent.
    parent->deleteChildren();
    EXPECT_TRUE(parent->getChildren().empty());
    manager().update(); // the queued children are deleted (LeakSanitizer checks)
}

TEST_F(EntityTest, GfxComponentBindsItsDefaults) {
    // The overrides are empty because just the binding of the properties matters here. The class
    // sets no type of its own, so getType() gives the base class's name.
    struct Drawable : zr_GfxComponent {
        void update() override {}
        void registerComponent() override {}
        void unregisterComponent() override {}
        void draw(zr_Render*) override {}
    };
    zr_Entity plain("e");
    // This value is set before the component arrives, so binding keeps it, while the properties
    // that are missing take the defaults checked below, such as 0.5, 0.5 for the pivot and 50 for
    // the depth.
    plain.setProperty("position", zr_PropertyValue(zr_Vector3{1, 2, 3}));
    auto* drawable = new Drawable;
    plain.addComponent(drawable);
    EXPECT_EQ(drawable->getType(), "zr_GfxComponent");
    EXPECT_EQ(drawable->position(), (zr_Vector3{1, 2, 3}));
    EXPECT_EQ(drawable->scale(), (zr_Vector2{0, 0}));
    EXPECT_EQ(drawable->rotation(), 0.0);
    EXPECT_EQ(drawable->pivot(), (zr_Vector2{0.5f, 0.5f}));
    EXPECT_EQ(drawable->colour(), 0xFFFFFFFFu);
    EXPECT_EQ(drawable->depth(), 50.0);

    // A whole value assigned later is what the component reads next.
    plain.setProperty("position", zr_PropertyValue(zr_Vector3{4, 5, 6}));
    EXPECT_EQ(drawable->position(), (zr_Vector3{4, 5, 6}));
    // The accessors cope with a stored type other than their own: the integer 3 is read as 3.0,
    // while the string given to scale below has no vector form and yields the default 0, 0.
    plain.setProperty("rotation", zr_PropertyValue(std::int32_t{3}));
    EXPECT_EQ(drawable->rotation(), 3.0);
    plain.setProperty("scale", zr_PropertyValue("big"));
    EXPECT_EQ(drawable->scale(), (zr_Vector2{0, 0}));

    zr_Entity readBefore("e");
    // This read creates the record, and its presence is enough to keep the default depth of 50
    // out, so depth() gives 0. Querying a property before the component is added thus changes what
    // the component starts with.
    readBefore.getProperty("depth"); // present but unset
    auto* second = new Drawable;
    readBefore.addComponent(second);
    EXPECT_EQ(second->depth(), 0.0);
}

// A bound property that holds another type is never read as the bound one:
// numbers are converted through their text forms, anything else is replaced
// by the default, and either is reported.
TEST_F(EntityTest, BindingAnotherTypeConvertsNumbersAndResetsTheRest) {
    zr_Entity entity("e");
    // Stores the value and returns the key, so each check can set and bind in one expression.
    // Arguments are evaluated before the call, so the value is in place when bindProperty runs.
    const auto stored = [&](const char* key, const zr_PropertyValue& value) {
        entity.setProperty(key, value);
        return key;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(*entity.bindProperty(stored("a", zr_PropertyValue(std::int32_t{-3})), 0.5), -3.0);
    // The fraction is dropped, not rounded: 2.7 becomes 2. The default of 9 plays no part, because
    // a conversion between number types succeeded.
    EXPECT_EQ(*entity.bindProperty(stored("b", zr_PropertyValue(2.7)), std::int32_t{9}), 2);
    EXPECT_EQ(*entity.bindProperty(stored("c", zr_PropertyValue(std::uint32_t{7})), false), true);
    EXPECT_EQ(*entity.bindProperty(stored("d", zr_PropertyValue(true)), std::uint32_t{5}), 1u);
    EXPECT_EQ(*entity.bindProperty(stored("e", zr_PropertyValue(std::int32_t{4})), zr_Vector3{1, 2, 3}),
              (zr_Vector3{1, 2, 3}));
    EXPECT_EQ(*entity.bindProperty(stored("f", zr_PropertyValue(zr_Vector2{1, 2})), std::string("x")), "x");
    // The text "12" would parse as a number, but a string does not count as a number type, so the
    // default 8 replaces it.
    EXPECT_EQ(*entity.bindProperty(stored("g", zr_PropertyValue("12")), std::int32_t{8}), 8);
    EXPECT_EQ(*entity.bindProperty(stored("h", zr_PropertyValue(zr_Vector3{1, 2, 3})), zr_Vector2List{{5, 6}}),
              (zr_Vector2List{{5, 6}}));
    EXPECT_EQ(*entity.bindProperty(stored("i", zr_PropertyValue(zr_Vector2List{{1, 1}})), static_cast<void*>(nullptr)),
              nullptr);
    const std::string reports = testing::internal::GetCapturedStdout();
    // The reports name a property by the hash of its key, so the test builds the same number for
    // each of the nine keys to find its line.
    for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
        EXPECT_NE(reports.find("Property " + std::to_string(zr_StringHash(key).GetHash()) + " holds type"),
                  std::string::npos)
            << key << " in " << reports;
    }
    EXPECT_NE(reports.find("converted"), std::string::npos);
    EXPECT_NE(reports.find("replaced by the default"), std::string::npos);

    testing::internal::CaptureStdout();
    // The first bind rewrote the record as a double, so the types now match. Getting -3.0 rather
    // than 0.5 shows that the converted value was stored and not just returned.
    EXPECT_EQ(*entity.bindProperty("a", 0.5), -3.0); // now of the bound type: silent
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// "paused" is read through its record, so a file that assigns it, of any
// type, is seen by the components and frees nothing they read.
TEST_F(EntityTest, PausedAssignedAsAWholeValueIsRead) {
    auto* entity = new zr_Entity("e");
    root()->addChild(entity);
    auto* component = new JournalComponent(journal, "c");
    entity->addComponent(component);
    entity->setProperty("paused", zr_PropertyValue(true));
    EXPECT_TRUE(component->isPaused());
    testing::internal::CaptureStdout();
    // An integer in place of the bool is converted when it is read: 0 means not paused. The
    // mismatch may be reported on stdout, so the output is captured and dropped.
    entity->setProperty("paused", zr_PropertyValue(std::int32_t{0}));
    EXPECT_FALSE(component->isPaused());
    testing::internal::GetCapturedStdout();
    entity->setProperty("paused", zr_PropertyValue(false));
    // The record has been replaced three times by now. setPaused must write to the value it holds
    // at present, not through a pointer kept from before those assignments.
    entity->setPaused(true);
    EXPECT_TRUE(entity->getProperty("paused").getValue<bool>());
}

TEST_F(EntityTest, ComponentWithoutEntityIsPaused) {
    // With no entity there is no "paused" record to read, and the answer is true. This is the same
    // state that removeComponent leaves a component in.
    JournalComponent loose(journal, "loose");
    EXPECT_TRUE(loose.isPaused());
}

} // namespace
