/*
 * Checks how the entity manager updates components, deletes queued entities and searches the tree.
 * Components added to entities in the tree are registered, merged into a list sorted by falling
 * priority at the next update(), and called from there. Delete messages only queue an entity; the
 * deletion happens inside update() or, for what is left, in the manager's destructor.
 * JournalComponent and Handler write down what happens, so most tests compare a journal with the
 * expected order. The shutdown test builds its own messenger and manager, because it has to
 * destroy the manager itself.
 */
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include "engine_fixture.h"

#include <algorithm>
#include <functional>

namespace {

using zr_test::JournalComponent;
using Journal = std::vector<std::string>;

// Runs a function on every message it is registered for.
struct Handler : zr_MessageListener {
    explicit Handler(std::function<void(const zr_Message&)> run) : run(std::move(run)) {}
    void onMessage(const zr_Message& message) override { run(message); }
    std::function<void(const zr_Message&)> run;
};

class ManagerTest : public zr_test::EngineFixture {
protected:
    // The parent takes ownership, so a test must not free the returned entity unless it
    // deliberately deletes it ahead of the tree.
    zr_Entity* attached(const std::string& type, zr_Entity* parent = nullptr) {
        auto* entity = new zr_Entity(type);
        (parent ? parent : root())->addChild(entity);
        return entity;
    }
    Journal updates() {
        // Entries from adding and registering components are thrown away, so the result holds only
        // what this one update caused.
        journal.clear();
        manager().update();
        return journal;
    }
};

TEST_F(ManagerTest, PriorityOrderIsStable) {
    zr_Entity* entity = attached("e");
    entity->addComponent(new JournalComponent(journal, "first50", 50));
    entity->addComponent(new JournalComponent(journal, "zero", 0));
    entity->addComponent(new JournalComponent(journal, "second50", 50));
    entity->addComponent(new JournalComponent(journal, "minus", -5));
    // Higher numbers run first and negative ones last. The two components with priority 50 keep
    // the order in which they were added.
    EXPECT_EQ(updates(), (Journal{"first50.update", "second50.update", "zero.update", "minus.update"}));
}

TEST_F(ManagerTest, ManyDistinctPrioritiesSortStablyAndMergeIntoTheList) {
    zr_Entity* entity = attached("e");
    const auto name = [](int priority, int round) { return std::to_string(priority) + "/" + std::to_string(round); };
    for (int round = 0; round < 2; ++round) {
        for (int priority = 0; priority < 20; ++priority) {
            entity->addComponent(new JournalComponent(journal, name(priority, round), priority));
        }
    }
    // Puts the first 40 components into the sorted list, so the one added next has to be merged
    // into an existing order instead of being sorted along with the rest.
    manager().update();
    entity->addComponent(new JournalComponent(journal, name(7, 2), 7)); // after the listed equals
    Journal expected;
    for (int priority = 19; priority >= 0; --priority) {
        // Priority 7 has three entries, 7/0, 7/1 and 7/2, while the others have two, which makes
        // 41 updates in all.
        for (int round = 0; round < (priority == 7 ? 3 : 2); ++round) {
            expected.push_back(name(priority, round) + ".update");
        }
    }
    EXPECT_EQ(updates(), expected);
}

TEST_F(ManagerTest, RegisteredAndUnregisteredInOneStepIsNeverUpdated) {
    zr_Entity* entity = attached("e");
    auto* component = new JournalComponent(journal, "c");
    entity->addComponent(component);
    // removeComponent() hands the component back and the test frees it. Its pending registration
    // must have been withdrawn by then, or the update would call into freed memory.
    delete entity->removeComponent(component->id); // freed before the next update
    EXPECT_EQ(updates(), Journal{});
    EXPECT_TRUE(manager().getUpdateList().empty());
}

TEST_F(ManagerTest, AnEntityDeletedDirectlyBeforeTheUpdateLeavesNothingBehind) {
    zr_Entity* doomed = attached("doomed");
    doomed->addComponent(new JournalComponent(journal, "d"));
    zr_Entity* kept = attached("kept");
    kept->addComponent(new JournalComponent(journal, "k"));
    // The component "d" is still waiting to be listed, so the entity's destruction has to withdraw
    // it while leaving "k" in place.
    delete doomed;
    EXPECT_EQ(updates(), (Journal{"k.update"}));
}

TEST_F(ManagerTest, ASecondUnregistrationDoesNotTakeOutAReregistration) {
    zr_Entity* entity = attached("e");
    auto* component = new JournalComponent(journal, "c");
    entity->addComponent(component);
    // Moves the component from the pending registrations into the list, so the calls below act on
    // one that is already listed.
    manager().update();
    // As when an entity is deleted (two unregistrations) and a new component
    // gets the same address before the next update.
    component->unregisterComponent();
    component->unregisterComponent();
    component->registerComponent();
    EXPECT_EQ(updates(), (Journal{"c.update"}));
    // The component is neither lost through the extra unregistration nor listed twice through the
    // new registration.
    EXPECT_EQ(manager().getUpdateList().size(), 1u);
}

TEST_F(ManagerTest, DeleteMessageTellsListenersOrChildrenFirst) {
    zr_Entity* parent = attached("parent");
    zr_Entity* withListener = attached("a", parent);
    zr_Entity* grandchild = attached("g", withListener);
    Journal seen;
    Handler onDeleted([&](const zr_Message&) { seen.push_back("a heard"); });
    Handler onGrandchild([&](const zr_Message&) { seen.push_back("g heard"); });
    // The parent itself has no listener, so the notice passes down to its child "a". That one has
    // a listener, and the notice stops there without reaching "g".
    withListener->listen(ZR_MESSAGE_ENTITY_DELETED, &onDeleted);
    grandchild->listen(ZR_MESSAGE_ENTITY_DELETED, &onGrandchild);

    parent->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // Queued a second time on purpose: the entity must still be deleted, and its listeners told,
    // only once.
    parent->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    manager().update();
    EXPECT_EQ(seen, Journal{"a heard"}); // once; the grandchild's list is not reached
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(ManagerTest, EntitiesQueuedDuringTheDeletionPhaseGoInTheSamePass) {
    zr_Entity* first = attached("first");
    zr_Entity* second = attached("second");
    // The handler runs while the queue is being worked off and adds to it, so the loop has to cope
    // with a queue that grows under it. A single update() must remove both entities.
    Handler queueSecond([&](const zr_Message&) { second->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false)); });
    first->listen(ZR_MESSAGE_ENTITY_DELETED, &queueSecond);
    first->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    manager().update();
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(ManagerTest, AnEntityQueuedWithItsAncestorIsDeletedOnce) {
    // The queue is parent, child, grandchild in the first pass and grandchild, parent, child,
    // grandchild in the second. Deleting the parent takes its descendants along, so their
    // remaining entries must not be acted on.
    for (const bool childFirst : {false, true}) {
        zr_Entity* parent = attached("parent");
        zr_Entity* child = attached("child", parent);
        zr_Entity* grandchild = attached("grandchild", child);
        grandchild->addComponent(new JournalComponent(journal, "g"));
        if (childFirst) {
            grandchild->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        }
        parent->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        child->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        grandchild->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        journal.clear();
        manager().update(); // AddressSanitizer reports a second deletion
        EXPECT_TRUE(root()->getChildren().empty());
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "g.deleted"), 1);
    }
}

TEST_F(ManagerTest, PausedComponentsAreSkippedAndResume) {
    zr_Entity* entity = attached("e");
    entity->addComponent(new JournalComponent(journal, "c"));
    EXPECT_EQ(updates(), (Journal{"c.update"}));
    entity->setPaused(true);
    EXPECT_EQ(updates(), Journal{});
    // Pausing skips the component without taking it off the list, so resuming needs no new
    // registration.
    EXPECT_EQ(manager().getUpdateList().size(), 1u);
    entity->setPaused(false);
    EXPECT_EQ(updates(), (Journal{"c.update"}));
}

TEST_F(ManagerTest, AComponentRemovedDuringTheUpdateIsSkippedThenDropped) {
    struct Remover : JournalComponent {
        using JournalComponent::JournalComponent;
        void update() override {
            JournalComponent::update();
            if (victim) {
                // Removal detaches the component but doesn't free it. The pointer is kept because
                // the update list still refers to the component until a later pass drops it.
                removed = entity->removeComponent(victim->id);
                victim = nullptr;
            }
        }
        zr_Component* victim = nullptr;
        zr_Component* removed = nullptr;
    };
    zr_Entity* entity = attached("e");
    // Priority 10 places the remover ahead of the victim, so the removal happens before the
    // victim's turn in the same pass.
    auto* remover = new Remover(journal, "remover", 10);
    auto* victim = new JournalComponent(journal, "victim");
    entity->addComponent(remover);
    entity->addComponent(victim);
    manager().update();
    // Set only after the first update, when both components are listed. Earlier, the removal would
    // have hit a component in its first pass.
    remover->victim = victim;
    EXPECT_EQ(updates(), (Journal{"remover.update", "victim.unregister", "victim.unlisten"}));
    EXPECT_EQ(manager().getUpdateList().size(), 2u); // still listed, skipped: no entity
    EXPECT_EQ(updates(), (Journal{"remover.update"}));
    EXPECT_EQ(manager().getUpdateList().size(), 1u);
    // Safe to free only now that the second update has dropped the entry from the list.
    delete remover->removed;
}

TEST_F(ManagerTest, FindEntitiesByType) {
    zr_Entity* a = attached("node");
    zr_Entity* b = attached("other", a);
    zr_Entity* c = attached("node", b);
    zr_Entity* d = attached("node");
    EXPECT_EQ(manager().findEntitiesByType("root"), std::vector<zr_Entity*>{root()});
    // Results come in depth-first order: c lies below b, inside a, and is therefore found before
    // a's later sibling d.
    EXPECT_EQ(manager().findEntitiesByType("node"), (std::vector<zr_Entity*>{a, c, d}));
    EXPECT_EQ(manager().findEntitiesByType("node", b), std::vector<zr_Entity*>{c});
    EXPECT_TRUE(manager().findEntitiesByType("none").empty());
    EXPECT_EQ(manager().findEntityByType("node"), a);
    EXPECT_EQ(manager().findEntityByType("none"), nullptr);
    EXPECT_EQ(manager().findEntityById(c->id, root()), c);
    // The search covers only the subtree of the given entity, and c lies under a, not under d.
    EXPECT_EQ(manager().findEntityById(c->id, d), nullptr);
    // c is not a descendant of d, yet the answer is true: what counts is that both belong to the
    // same tree, which the loose entity does not.
    EXPECT_TRUE(manager().isInTree(c, d));
    zr_Entity loose("loose");
    EXPECT_FALSE(manager().isInTree(&loose, d));
    // Each level is indented by two more spaces, and the number in brackets is the entity's id.
    EXPECT_EQ(manager().dumpTree(), "root (" + std::to_string(root()->id) + ")\n  node (" + std::to_string(a->id) +
                                        ")\n    other (" + std::to_string(b->id) + ")\n      node (" +
                                        std::to_string(c->id) + ")\n  node (" + std::to_string(d->id) + ")\n");
}

TEST(zr_EntityManagerShutdown, TellsTheTreeAndDeletesItWithTheEntitiesQueuedOutsideIt) {
    zr_test::ScopedTraits traits;
    // The messenger is created before the manager and deleted after it, since the manager's
    // destructor still sends messages to the tree.
    zr_Messenger::instance = new zr_Messenger;
    zr_EntityManager::instance = new zr_EntityManager;
    Journal journal;
    auto* entity = new zr_Entity("e");
    zr_EntityManager::instance->getRoot()->addChild(entity);
    entity->addComponent(new JournalComponent(journal, "c"));
    Handler heard([&](const zr_Message& m) { journal.push_back("heard " + std::to_string(m.id)); });
    entity->listen(ZR_MESSAGE_ENTITY_DELETED, &heard);
    // Queued for deletion: one in the tree (deleted once, with it) and one outside
    // it with a child (LeakSanitizer reports either left behind).
    auto* queuedInTree = new zr_Entity("t");
    entity->addChild(queuedInTree);
    queuedInTree->addComponent(new JournalComponent(journal, "t"));
    // No update() follows, so the entry is still queued when the manager is destroyed, and the
    // tree's own deletion covers the same entity.
    zr_EntityManager::instance->deleteEntity(queuedInTree);
    auto* outside = new zr_Entity("o");
    outside->addComponent(new JournalComponent(journal, "o"));
    outside->addChild(new zr_Entity("child"));
    zr_EntityManager::instance->deleteEntity(outside);
    // Clears the entries from setting up, leaving only those the destructor causes.
    journal.clear();
    delete zr_EntityManager::instance;
    zr_EntityManager::instance = nullptr;
    const auto count = [&](const char* line) { return std::count(journal.begin(), journal.end(), line); };
    EXPECT_EQ(count("o.deleted"), 1);
    EXPECT_EQ(count("t.deleted"), 1);
    EXPECT_EQ(count("c.deleted"), 1);
    // The order check below relies on this: were the entry missing, find() would return the end
    // and the positions would say nothing.
    ASSERT_EQ(count("heard 20001"), 1);
    EXPECT_LT(std::find(journal.begin(), journal.end(), "heard 20001") - journal.begin(),
              std::find(journal.begin(), journal.end(), "c.deleted") - journal.begin())
        << "the tree is told before it goes";
    delete zr_Messenger::instance;
    zr_Messenger::instance = nullptr;
}

} // namespace
