#pragma once

#include "engine_test_support.h"

#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messenger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr_test {

// The engine-core modules that entities need, created and deleted in the
// engine's order.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityManager::instance = new zr_EntityManager;
    }
    ~EngineFixture() override {
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_EntityFactory::instance;
        zr_EntityFactory::instance = nullptr;
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
    }

    zr_Messenger& messenger() { return *zr_Messenger::instance; }
    zr_EntityManager& manager() { return *zr_EntityManager::instance; }
    zr_EntityFactory& factory() { return *zr_EntityFactory::instance; }
    zr_Entity* root() { return manager().getRoot(); }

    ScopedTraits traits; // first in, last out
    // What the test's components and creators report; it outlives the tree.
    std::vector<std::string> journal;
};

// A component that writes every life-cycle call into a shared journal as
// "<name>.<call>" and joins the update list when registered.
class JournalComponent : public zr_Component {
public:
    JournalComponent(std::vector<std::string>& journal, std::string name, std::int32_t priority = 0)
        : journal(journal), name(std::move(name)) {
        this->priority = priority;
    }
    ~JournalComponent() override { journal.push_back(name + ".deleted"); }

    std::string getType() override { return "JournalComponent"; }
    void update() override { journal.push_back(name + ".update"); }
    void registerListeners() override { journal.push_back(name + ".listen"); }
    void unregisterListeners() override { journal.push_back(name + ".unlisten"); }
    void registerComponent() override {
        journal.push_back(name + ".register");
        zr_EntityManager::instance->addComponent(this);
    }
    void unregisterComponent() override {
        journal.push_back(name + ".unregister");
        zr_EntityManager::instance->removeComponent(this);
    }
    void init() override { journal.push_back(name + ".init"); }

    std::vector<std::string>& journal;
    std::string name;
};

} // namespace zr_test
