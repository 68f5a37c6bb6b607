#pragma once

#include "engine_test_support.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_message/src/zr_messenger.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zr_test {

// Framework input as a test sets it. One-character key presses are consumed by
// their query, like the framework's; every key query is journalled.
class FakeRocketPlatform : public zr_RocketPlatform {
public:
    struct Pad {
        std::set<vexl::controller::Button> pressed;
        float stickDown = 0.0f; // state of LeftStickYInverted
    };

    vexl::Vec2 screenSize() override { return screen; }
    vexl::Vec2 mousePos() override { return mouse; }
    // The events of one step: taken by the module's update.
    std::vector<vexl::MouseButtonEvent> mouseButtonEvents() override { return std::exchange(buttonEvents, {}); }
    double mouseWheel() override { return wheel; }
    bool keyPressed(vexl::keyboard::Key key) override {
        keyQueries.push_back("key" + std::to_string(static_cast<int>(key)));
        return keys.count(key) != 0;
    }
    bool keyPressed(char name) override {
        keyQueries.push_back(std::string(1, name));
        return names.erase(name) != 0;
    }
    std::size_t snapshotControllers() override { return pads.size(); }
    bool controllerPressed(std::size_t index, vexl::controller::Button button) override {
        return pads.at(index).pressed.count(button) != 0;
    }
    float controllerState(std::size_t index, vexl::controller::Button button) override {
        return button == vexl::controller::LeftStickYInverted ? pads.at(index).stickDown : 0.0f;
    }
    bool quitting() override { return quit; }

    vexl::Vec2 screen{1280.0, 720.0};
    vexl::Vec2 mouse{0.0, 0.0};
    std::vector<vexl::MouseButtonEvent> buttonEvents;
    double wheel = 0.0;
    std::set<vexl::keyboard::Key> keys;
    std::set<char> names;
    std::vector<Pad> pads;
    std::vector<std::string> keyQueries;
    bool quit = false;
};

// Broadcasts of one message id, as (argument "document") values.
class BroadcastRecorder : public zr_MessageListener {
public:
    explicit BroadcastRecorder(std::int32_t messageId) : messageId(messageId) { listenGlobal(messageId, this); }
    ~BroadcastRecorder() override { unlistenGlobal(messageId, this); }
    void onMessage(const zr_Message& message) override { messages.push_back(message); }

    std::int32_t messageId;
    std::vector<zr_Message> messages;
};

// A UI module over a fake platform in a temporary data folder, installed as
// the engine's UI module, with the messenger and the trait table.
class RocketFixture : public ::testing::Test {
protected:
    RocketFixture() {
        zr_Messenger::instance = new zr_Messenger;
        auto fake = std::make_unique<FakeRocketPlatform>();
        platform = fake.get();
        rocket = new zr_Rocket(std::move(fake));
        zr_Rocket::instance = rocket;
    }
    ~RocketFixture() override {
        zr_Rocket::instance = nullptr;
        delete rocket;
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
        zr_Rocket::creditsPageShown = nullptr;
    }
    // Writes ui/<name> as a document with the body given.
    void writeDocument(const std::string& name, const std::string& body, const std::string& style = "") {
        dir.write("ui/" + name, "<rml><head><style>" + style + "</style></head><body>" + body + "</body></rml>");
    }

    ScopedTraits traits;
    TempWorkingDir dir;
    FakeRocketPlatform* platform = nullptr;
    zr_Rocket* rocket = nullptr;
};

} // namespace zr_test
