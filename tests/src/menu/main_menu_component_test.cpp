/*
 * Checks which menu button component answers a click message, what event pointer its callback
 * gets, and whether it still answers while its entity is detached. One entity carries three
 * components with different ids, and messages are sent straight to that entity. The shared
 * callback appends to a global list, which the tests compare with what they expect.
 */
#include "menu/main_menu_component.h"

#include "engine_fixture.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the callbacks saw: (button named by the user data, event pointer).
std::vector<std::pair<std::string, void*>> calls;

void record(zrui::Event* event, void* userData) {
    calls.emplace_back(*static_cast<const std::string*>(userData), static_cast<void*>(event));
}

class MainMenuComponentTest : public zr_test::EngineFixture {
protected:
    MainMenuComponentTest() {
        // The list is global and outlives a fixture, so calls recorded by an earlier test would
        // otherwise count in this one.
        calls.clear();
        page = new zr_Entity("zr_rocket");
        for (std::string* name : {&start, &options}) {
            page->addComponent(new MainMenuComponent(*name, &record, name));
        }
        page->addComponent(new MainMenuComponent("maps", nullptr, &start));
        root()->addChild(page);
    }

    static zr_Message click(const std::string* id, void* event) {
        zr_Message message(ZR_MESSAGE_UI_CLICK, true);
        if (id) {
            message.addArgument("id", zr_PropertyValue(*id));
        }
        // Without an event the argument is left out rather than set to null, so the component has
        // to cope with its absence.
        if (event) {
            message.addArgument("event", zr_PropertyValue(event));
        }
        return message;
    }

    std::string start = "start";
    std::string options = "options";
    zr_Entity* page = nullptr;
};

TEST_F(MainMenuComponentTest, OnlyTheButtonWhoseIdWasClickedActs) {
    int event = 0;
    const std::string maps = "maps";
    const std::string unknown = "credits";
    const struct {
        const std::string* id;
        void* event;
        std::vector<std::pair<std::string, void*>> expected;
    } cases[] = {
        {&options, &event, {{"options", &event}}},
        {&start, nullptr, {{"start", nullptr}}}, // no event argument: a null event
        {&maps, &event, {}},                     // a button without callback
        {&unknown, &event, {}},                  // no button of that id
        {nullptr, &event, {}},                   // no id
    };
    for (const auto& c : cases) {
        calls.clear();
        page->sendMessage(click(c.id, c.event));
        EXPECT_EQ(calls, c.expected) << (c.id ? *c.id : "(no id)");
    }
}

TEST_F(MainMenuComponentTest, ListensOnlyWhileItsEntityIsInTheTree) {
    // The entity survives its removal, since it gets a message and is added again below. The final
    // count of one also shows that re-adding does not register a button twice.
    root()->removeChild(page);
    page->sendMessage(click(&start, nullptr));
    EXPECT_TRUE(calls.empty());
    root()->addChild(page);
    page->sendMessage(click(&start, nullptr));
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
