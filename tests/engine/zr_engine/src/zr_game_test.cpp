#include "zr_engine/src/zr_game.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_save.h"
#include "zr_persistence/zr_persistence.h"

#include "engine_fixture.h"

#include <vexl/app.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// The engine-core modules, the settings, the save module and the resource
// manager that a zr_Game needs, in a working folder of the test's own.
class GameFixture : public zr_test::EngineFixture {
protected:
    GameFixture() {
        zr_Persistence::instance = new zr_Persistence;
        zr_Save::instance = new zr_Save;
        zr_Resource::instance = new zr_Resource;
    }
    ~GameFixture() override {
        delete zr_Resource::instance;
        zr_Resource::instance = nullptr;
        delete zr_Save::instance;
        zr_Save::instance = nullptr;
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }

    void settings(const std::string& entries) {
        dir.write("zr_persistence/zr_game.xml", "<Persistence>" + entries + "</Persistence>");
    }

    zr_test::TempWorkingDir dir; // before the modules: they may read from it
};

// A game whose loop runs on the test's clock: each poll of shouldQuit advances
// the clock by the next scripted amount (in ms) and quits when the script is
// used up. Steps, frames, presents and sleeps go to a journal as "u<ms>" (the
// engine time of the step), "d", "p" and "s<ms>".
class ScriptedGame : public zr_Game {
public:
    ScriptedGame(zr_test::ManualEngineClock& clock, std::vector<std::int64_t> script)
        : clock(clock), script(std::move(script)) {}

    bool shouldQuit() override {
        if (onPoll) {
            onPoll(polls);
        }
        if (polls == script.size()) {
            return true;
        }
        clock.advanceMs(script[polls++]);
        return false;
    }
    void update() override {
        journal += "u" + std::to_string(static_cast<int>(getTime() * 1000 + 0.5)) + " ";
        if (onUpdate) {
            onUpdate();
        }
    }
    void draw() override { journal += "d "; }

    std::string journal;
    std::function<void(std::size_t)> onPoll;
    std::function<void()> onUpdate;

protected:
    void present() override { journal += "p "; }
    void sleepFor(std::chrono::nanoseconds duration) override {
        journal += "s" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ";
        clock.advance(duration);
    }

private:
    zr_test::ManualEngineClock& clock;
    std::vector<std::int64_t> script;
    std::size_t polls = 0;
};

class RunLoopTest : public GameFixture {
protected:
    zr_test::ManualEngineClock clock;
};

TEST_F(RunLoopTest, StepsAtTheFixedRateAndCatchesUpBeforeDrawing) {
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::int64_t> script;
        std::string journal;
    };
    // 50 steps per second: 20 ms a step.
    const std::string fps50 = "<fps>50</fps>";
    const Case cases[] = {
        {"exactly one step length behind: no step", "", {20}, ""},
        {"more than one step length: one step and a frame", "", {21}, "u21 d p "},
        {"five behind: five steps, one frame", "", {101, 0, 0, 0, 0}, "u101 u101 u101 u101 u101 d p "},
        {"mode 3 draws after every step", "<performance_mode>3</performance_mode>", {101, 0, 0, 0, 0},
         "u101 d p u101 d p u101 d p u101 d p u101 d p "},
        {"mode 1 behaves like 2", "<performance_mode>1</performance_mode>", {61, 0, 0}, "u61 u61 u61 d p "},
        {"idle time is slept but the step starts on time", "", {0, 0, 2}, "s19 u21 d p "},
        {"less than 2 ms idle is polled", "", {19, 0, 2}, "u21 d p "},
        {"steps keep the rate of the clock, not of the frames", "", {21, 5, 3}, "u21 d p s13 u42 d p "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        settings(fps50 + test.settings);
        zr_test::ManualEngineClock caseClock; // each case starts at 0 ms
        ScriptedGame game(caseClock, test.script);
        game.run();
        EXPECT_EQ(game.journal, test.journal);
    }
}

TEST_F(RunLoopTest, PauseMessagesStopFramesButNotSteps) {
    settings("<fps>50</fps>");
    ScriptedGame game(clock, {21, 20, 20, 20});
    game.onPoll = [&](std::size_t poll) {
        if (poll == 0) {
            messenger().broadcast(zr_Message(ZR_MESSAGE_PAUSE, false));
        } else if (poll == 2) {
            messenger().broadcast(zr_Message(ZR_MESSAGE_RESUME, false));
        }
    };
    game.run();
    EXPECT_EQ(game.journal, "u21 u41 u61 d p u81 d p ");
}

TEST_F(RunLoopTest, ResetStepClockLeavesTheTimeAwayUncaughtUp) {
    settings("<fps>50</fps>");
    ScriptedGame game(clock, {500, 0, 2});
    game.onPoll = [&](std::size_t poll) {
        if (poll == 1) {
            game.resetStepClock(); // the 500 ms spent loading a level
        }
    };
    game.run();
    EXPECT_EQ(game.journal, "u500 s19 u521 d p ");
}

// A quit signal that comes during a step: that step draws no frame, nor does
// any after it (a frame of a window another program made huge costs seconds
// under software GL). The signal alone does not end the loop here: the
// scripted game quits when its script is used up.
TEST_F(RunLoopTest, AStepThatTookAQuitSignalIsFollowedByNoFrame) {
    settings("<fps>50</fps>");
    const vexl::App app("run");
    ScriptedGame game(clock, {21, 20, 20});
    game.onPoll = [&](std::size_t poll) {
        if (poll == 1) {
            game.onUpdate = [] { std::raise(SIGTERM); };
        }
    };
    game.run();
    EXPECT_EQ(game.journal, "u21 d p u41 u61 ");
}

TEST_F(RunLoopTest, SettingsGiveTheStepLength) {
    struct Case {
        std::string settings;
        double stepLength;
        std::int32_t performanceMode;
    };
    const Case cases[] = {
        {"", 1.0 / 60, 2},
        {"<fps>30</fps><performance_mode>3</performance_mode>", 1.0 / 30, 3},
        {"<fps>0</fps>", 1.0 / 60, 2},
        {"<fps>-5</fps>", 1.0 / 60, 2},
        {"<fps>fast</fps>", 1.0 / 60, 2},
        // Held at 240 at most: beyond, the loop could never catch up with its steps.
        {"<fps>100000000</fps>", 1.0 / 240, 2},
        {"<fps>2147483648</fps>", 1.0 / 240, 2},
        {"<fps>241</fps>", 1.0 / 240, 2},
        {"<fps>240</fps>", 1.0 / 240, 2},
        {"<fps>1e400</fps>", 1.0, 2}, // the digits before the 'e'
        // Any slower rate is taken as it stands.
        {"<fps>25</fps>", 1.0 / 25, 2},
        {"<fps>1</fps>", 1.0, 2},
        {std::string("<fps>6\0</fps>", 13), 1.0 / 60, 2}, // a NUL byte: the file does not parse
        {"<performance_mode>7</performance_mode>", 1.0 / 60, 7}, // a mode: any number
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.settings);
        settings(test.settings);
        const zr_Game game;
        EXPECT_DOUBLE_EQ(game.getStepLength(), test.stepLength);
        EXPECT_EQ(game.getPerformanceMode(), test.performanceMode);
        EXPECT_FALSE(zr_Persistence::instance->hasValue("zr_game", "fps")); // freed again
    }
}

TEST_F(RunLoopTest, AnFpsOf25GivesItsStepLengthWithoutALine) {
    settings("<fps>25</fps>");
    testing::internal::CaptureStderr();
    const zr_Game game;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_DOUBLE_EQ(game.getStepLength(), 1.0 / 25);
}

class LoadingSceneTest : public GameFixture {
protected:
    LoadingSceneTest() {
        dir.write("scene.xml", "<zr_Save><Entity type=\"zr_node\"/><Entity type=\"spinner\"/></zr_Save>");
    }
    zr_Resource& resources() { return *zr_Resource::instance; }
};

TEST_F(LoadingSceneTest, JoinsTheSceneWhileResourcesAreQueued) {
    zr_Game game;
    zr_Entity* scene = game.getLoadingScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getType(), "zr_node");
    game.draw();
    EXPECT_EQ(scene->getParent(), nullptr);

    zr_Entity target("target");
    zr_Save::instance->loadInto(&target, "scene.xml");
    game.draw(); // the frame after the request
    EXPECT_EQ(scene->getParent(), root());
    resources().update(); // read
    game.draw();
    EXPECT_EQ(scene->getParent(), root());
    resources().update(); // attached: the queue is empty
    EXPECT_EQ(target.getChildren().size(), 2u);
    EXPECT_EQ(scene->getParent(), root()); // until the next frame
    game.draw();
    EXPECT_EQ(scene->getParent(), nullptr);
    EXPECT_TRUE(root()->getChildren().empty());

    // Destroyed while attached: the scene leaves the root, which does not
    // delete it a second time.
    zr_Save::instance->loadInto(&target, "scene.xml");
    game.draw();
    ASSERT_EQ(scene->getParent(), root());
}

TEST_F(LoadingSceneTest, SettingLoadsItsFileBeforeTheConstructorReturns) {
    zr_Entity earlier("earlier");
    zr_Save::instance->loadInto(&earlier, "scene.xml"); // queued before: worked off too
    settings("<loading_scene>scene.xml</loading_scene>");
    zr_Game game;
    EXPECT_EQ(resources().getQueueSize(), 0);
    ASSERT_EQ(game.getLoadingScene()->getChildren().size(), 2u);
    EXPECT_EQ(game.getLoadingScene()->getChildren()[1]->getType(), "spinner");
    EXPECT_EQ(earlier.getChildren().size(), 2u);
    EXPECT_EQ(game.getLoadingScene()->getParent(), nullptr);

    settings("<loading_scene>missing.xml</loading_scene>");
    zr_Game withoutScene;
    EXPECT_TRUE(withoutScene.getLoadingScene()->getChildren().empty());
}

// Files that each load the next one ten times through "zr_save" entities, six
// levels deep, queue a million loads (minutes of work): the constructor takes
// a quit signal at once and leaves the rest of the queue to the shut-down.
TEST_F(LoadingSceneTest, AQuitSignalEndsTheLoadOfANestedScene) {
    for (int level = 0; level < 6; ++level) {
        std::string file = "<zr_Save>";
        for (int i = 0; i < 10; ++i) {
            file += "<Entity type=\"zr_save\"><Property id=\"1374117497\" data=\"5:nest/" +
                    std::to_string(level + 1) + ".xml\"/></Entity>";
        }
        dir.write("nest/" + std::to_string(level) + ".xml", file + "</zr_Save>");
    }
    dir.write("nest/6.xml", "<zr_Save><Entity type=\"spinner\"/></zr_Save>");
    settings("<loading_scene>nest/0.xml</loading_scene>");

    vexl::App app("quit test");
    std::promise<std::chrono::steady_clock::time_point> signalled;
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        signalled.set_value(std::chrono::steady_clock::now());
        kill(getpid(), SIGTERM);
    });
    std::optional<zr_Game> game;
    game.emplace();
    const auto returned = std::chrono::steady_clock::now();
    signaller.join();
    const auto took = std::chrono::duration<double>(returned - signalled.get_future().get()).count();
    std::cout << "quit during the nested load: returned " << took * 1e3 << " ms after the signal\n";
    // Room for a busy machine; a load that went on took minutes.
    EXPECT_LT(took, 5.0);
    EXPECT_NE(resources().getQueueSize(), 0) << "the nested scene loaded before the signal";
    ASSERT_FALSE(game->getLoadingScene()->getChildren().empty());
    EXPECT_EQ(game->getLoadingScene()->getChildren()[0]->getType(), "zr_save");
}

} // namespace
