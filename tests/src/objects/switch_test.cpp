/*
 * Checks levers and buttons, which send a value to their targets one after another, and the camera
 * view and effect that go with a delivery. A bark toggles a lever, while a button is set off by a
 * touch. The fixture uses probes as targets, which log their triggers, and runUntil moves the
 * engine clock and the log's second together, so deliveries can be held against a timetable. One
 * action takes 2 s and delivers 1 s in, so three targets are served at 1, 3 and 5 s.
 */
#include "objects/switch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/entity_constraint.h"
#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "scene_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// One delivery a probe received: which probe, the value and the engine-clock second.
struct Delivery {
    std::string target;
    std::int32_t value;
    double at;
};

// A level object that writes down every trigger; it may remove itself when triggered.
class Probe : public Entity {
public:
    Probe(std::string name, std::vector<Delivery>& log, const double& now, bool removeWhenTriggered = false)
        : Entity("", ""), name(std::move(name)), log(log), now(now), removeWhenTriggered(removeWhenTriggered) {}
    void trigger(std::int32_t value) override {
        // now is a reference to the fixture's second, so this logs the time of the delivery and
        // not the time at which the probe was built.
        log.push_back({name, value, now});
        removeFlag = removeFlag || removeWhenTriggered;
    }

    std::string name;
    std::vector<Delivery>& log;
    const double& now;
    bool removeWhenTriggered;
};

class SwitchTest : public zr_test::LevelFixture {
protected:
    SwitchTest() {
        // The bounds reach 20000 units to each side of the origin, so that probes and levers at
        // their test places lie inside the level.
        map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d()));
        // A leader far from everything keeps the level running.
        Quenvik* bystander = map->addQuenvik("quenvik", 9000, 250, true);
        bystander->joined = true;
    }

    Probe* probe(const std::string& name, bool removeWhenTriggered = false, float x = 0, float y = 0) {
        auto* p = new Probe(name, log, now, removeWhenTriggered);
        p->setPosition(x, y);
        map->entities.push_back(p);
        return p;
    }
    Switch* lever(std::vector<Entity*> targets, std::int32_t initialState = 0, bool oneTime = false,
                  const std::string& kind = "switch") {
        // 7 is the value sent when the lever turns on and 3 the one sent when it turns off; the
        // expected deliveries below use these.
        auto* s = new Switch(0, 0, initialState, 7, 3, kind, "");
        s->oneTime = oneTime;
        s->targets = std::move(targets);
        s->level = map.get();
        // Targets are built while the arguments are evaluated, so a lever comes after its targets
        // in the list and the outermost lever is at the back.
        map->entities.push_back(s);
        return s;
    }
    // A leader's bark at the lever: the toggle, then the animation start the
    // skeleton reports for the animation the toggle asked for.
    void bark(Switch* s) {
        zr_test::HeardMessages heard;
        heard.listenOn(s->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
        s->toggle();
        s->engineEntity->unlisten(ZR_MESSAGE_PLAY_ANIMATION, &heard);
        // A refused toggle asks for no animation, and then no start is reported either.
        if (!heard.messages.empty()) {
            s->engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_START, false));
        }
    }
    // Level steps of 1/60 s on the engine clock until the second is reached.
    void runUntil(double second) {
        // Sixtieths add up inexactly; the small slack keeps a sum just under the wanted second
        // from causing one step too many.
        while (now < second - 1e-9) {
            clock.advance(std::chrono::nanoseconds(16'666'667));
            // Advanced before the level update, so that a probe triggered in this step logs the
            // step's own time.
            now += 1.0 / 60.0;
            map->update();
            manager().update();
        }
    }
    std::vector<std::string> dieParticlesAt() {
        std::vector<std::string> places;
        for (zr_Entity* effect : manager().findEntitiesByType("zr_particle")) {
            if (effect->getProperty("zr_particle.name").getValue<std::string>() == "die") {
                const zr_Vector3 p = effect->getProperty("position").getValue<zr_Vector3>();
                places.push_back(std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
            }
        }
        return places;
    }

    zr_test::ManualEngineClock clock;
    double now = 0.0;
    std::vector<Delivery> log;
};

// The deliveries as "name=value@second"; a delivery within 0.1 s of an expected
// one (a step or two of lag per action) is written with the expected second.
std::vector<std::string> summary(const std::vector<Delivery>& log, const std::vector<std::string>& expected = {}) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Delivery& d = log[i];
        const std::string head = d.target + "=" + std::to_string(d.value) + "@";
        if (i < expected.size() && expected[i].rfind(head, 0) == 0 &&
            std::fabs(std::stod(expected[i].substr(head.size())) - d.at) < 0.1) {
            lines.push_back(expected[i]);
        } else {
            lines.push_back(head + std::to_string(d.at));
        }
    }
    return lines;
}

TEST_F(SwitchTest, DeliveriesFollowTheTimetable) {
    struct Case {
        const char* label;
        // Builds the objects and acts at second 0; the second hook acts at 1.5 s.
        std::function<void()> setUp;
        std::function<void()> atOneAndAHalf;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"three targets, 1 s delay and 2 s apart",
         [this] { bark(lever({probe("a"), probe("b"), probe("c")})); }, nullptr,
         {"a=7@1.0", "b=7@3.0", "c=7@5.0"}},
        {"a bark before the first delivery is refused, one after it queues behind",
         [this] {
             // The first bark fills 0 to 4 s with the actions for a and b. The bark at 0.5 s comes
             // before the delivery at 1 s and is lost; the one at 1.5 s is queued, so its off
             // value 3 goes out at 4 + 1 = 5 and 6 + 1 = 7 s.
             Switch* s = lever({probe("a"), probe("b")});
             bark(s);
             runUntil(0.5);
             bark(s);
         },
         [this] {
             for (Entity* e : map->entities) {
                 if (auto* s = dynamic_cast<Switch*>(e)) {
                     bark(s);
                 }
             }
         },
         {"a=7@1.0", "b=7@3.0", "a=3@5.0", "b=3@7.0"}},
        {"initial state on sends the off value first",
         [this] { bark(lever({probe("a")}, 1)); }, nullptr, {"a=3@1.0"}},
        {"a one-time lever as a target relays only the first value",
         [this] {
             // The outer lever reaches the relay at 1 s and the relay needs 1 s more, hence 2.0.
             // The outer lever's second value arrives at 3 s, when the relay is already used up.
             Switch* relay = lever({probe("a")}, 0, true);
             Switch* s = lever({relay});
             bark(s);
         },
         [this] {
             // The outer lever is the last object: toggled back, it reaches the relay again.
             bark(dynamic_cast<Switch*>(map->entities.back()));
         },
         {"a=7@2.0"}},
        {"a relay delivers with its own delays",
         [this] {
             Switch* relay = lever({probe("a"), probe("b")});
             bark(lever({relay}));
         },
         nullptr, {"a=7@2.0", "b=7@4.0"}},
        {"a target removing itself ends its action at once",
         [this] { bark(lever({probe("gone", true), probe("b")})); }, nullptr,
         {"gone=7@1.0", "b=7@2.0"}},
        {"a target removed by something else is skipped and its action still lasts 2 s",
         [this] {
             // The action for the removed target still runs from 0 to 2 s, so b is served at 2 + 1
             // = 3 s. A target that removes itself on delivery, as in the case before, frees the
             // queue at 1 s, and b follows at 2 s.
             Probe* gone = probe("gone");
             bark(lever({gone, probe("b")}));
             runUntil(0.5);
             gone->removeFlag = true; // the level deletes it at its next pass
         },
         nullptr, {"b=7@3.0"}},
        {"a button is pressed by its first touch only",
         [this] {
             Switch* button = lever({probe("a")}, 0, true, "schalter");
             button->onCollision(nullptr);
             button->onCollision(nullptr);
         },
         [this] { dynamic_cast<Switch*>(map->entities.back())->onCollision(nullptr); }, {"a=7@1.0"}},
        {"a button used up by another switch ignores touches",
         [this] {
             Switch* button = lever({probe("a")}, 0, true, "schalter");
             bark(lever({button}));
         },
         [this] {
             // Found by kind, because the last object is the outer lever and not the button.
             for (Entity* e : map->entities) {
                 if (auto* s = dynamic_cast<Switch*>(e); s && s->kind == "schalter") {
                     s->onCollision(nullptr);
                 }
             }
         },
         {"a=7@2.0"}},
        {"a lever ignores touches", [this] { lever({probe("a")})->onCollision(nullptr); }, nullptr,
         {}},
    };
    for (const Case& c : cases) {
        map->deleteLevelObjects();
        log.clear();
        // The engine clock runs on from case to case; the log's second starts again, so expected
        // times count from the case's own start.
        now = 0.0;
        c.setUp();
        runUntil(1.5);
        if (c.atOneAndAHalf) {
            c.atOneAndAHalf();
        }
        // Well past the last expected delivery at 7 s, so that a surplus one would be logged too.
        runUntil(12.0);
        EXPECT_EQ(summary(log, c.expected), c.expected) << c.label;
    }
}

TEST_F(SwitchTest, CameraShowsTheLeadersAndEachTargetWhileItsActionRunsAndADieEffectMarksTheDelivery) {
    Probe* a = probe("a", false, 100, 200);
    Probe* b = probe("b", false, 300, 400);
    Switch* s = lever({a, b});
    CameraConstraint* leaderConstraint = map->constraints.front();
    ASSERT_EQ(map->constraints.size(), 1u);
    bark(s);
    runUntil(0.5);
    ASSERT_EQ(map->constraints.size(), 2u);
    auto* shown = dynamic_cast<EntityConstraint*>(map->constraints.back());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->target, a);
    EXPECT_TRUE(shown->active);
    EXPECT_TRUE(leaderConstraint->active) << "the view keeps the herd";
    EXPECT_TRUE(dieParticlesAt().empty());

    runUntil(1.2);
    EXPECT_EQ(dieParticlesAt(), (std::vector<std::string>{"100,200"}));
    // Inside the second action, which runs from 2 to 4 s. The count is still 2, so the view of a
    // was taken out when the one of b came in.
    runUntil(2.5);
    ASSERT_EQ(map->constraints.size(), 2u);
    EXPECT_EQ(dynamic_cast<EntityConstraint*>(map->constraints.back())->target, b);
    runUntil(5.0);
    EXPECT_EQ(map->constraints, (std::vector<CameraConstraint*>{leaderConstraint}));
    EXPECT_TRUE(leaderConstraint->active);
    EXPECT_EQ(dieParticlesAt().size(), 2u);
}

TEST_F(SwitchTest, LeverWithoutTargetsTurnsOnOnceAndStaysBlocked) {
    Switch* s = lever({});
    zr_test::HeardMessages heard;
    heard.listenOn(s->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
    bark(s);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->uses, 1);
    EXPECT_TRUE(s->blocked);
    // Without targets there is no delivery that could free the lever, so waiting does not help and
    // the second bark changes nothing.
    runUntil(5.0);
    bark(s);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(heard.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), (std::vector<std::string>{"trigger_on"}));
    EXPECT_FALSE(heard.messages[0].findArgument("loop")->value.getValue<bool>());
    EXPECT_EQ(heard.messages[0].findArgument("speed")->value.getValue<double>(), 1.0);
}

TEST_F(SwitchTest, LeaderBarkTogglesLeversCloserThan200Units) {
    struct Case {
        float dx, dy;
        bool leader;
        bool oneTime;
        bool toggled;
    };
    // The limit is a straight distance and 200 itself is outside: (-141, 141) is about 199.4 away
    // and in reach, (142, 142) about 200.8 and out. The last two rows are near enough but fail for
    // other reasons, a barker that is no leader and a one-time lever.
    const Case cases[] = {
        {199, 0, true, false, true},    {200, 0, true, false, false},  {0, -199, true, false, true},
        {-141, 141, true, false, true}, {142, 142, true, false, false}, {10, 0, false, false, false},
        {10, 0, true, true, false},
    };
    for (const Case& c : cases) {
        Quenvik* barker = map->addQuenvik("quenvik", 1000, 1000, c.leader);
        barker->joined = true;
        auto* s = new Switch(static_cast<std::int32_t>(1000 + c.dx), static_cast<std::int32_t>(1000 + c.dy), 0, 1, 0,
                             "switch", "");
        s->oneTime = c.oneTime;
        map->entities.push_back(s);
        clock.advanceMs(1500); // the bark timer of a new creature runs out
        barker->bark(true, map->leaders());
        EXPECT_EQ(s->state, c.toggled ? 1 : 0) << c.dx << "," << c.dy << " leader " << c.leader;
        // Taken out of the list before it is deleted, so that neither the next round nor the
        // level's teardown meets a dangling pointer.
        map->entities.remove(s);
        delete s;
        map->creatures.remove(barker);
        delete barker;
    }
}

TEST_F(SwitchTest, BuiltAsLeverOrButtonWithItsBoxAndSkeleton) {
    struct Case {
        const char* kind;
        float width, height;
        const char* skeleton;
    };
    for (const Case c : {Case{"switch", 182, 113, "switch001"}, Case{"schalter", 169, 69, "schalter001"}}) {
        Switch s(100, 200, 0, 1, 2, c.kind, "rot");
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_FALSE(s.solid);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        // The touch box is a 32 square set (68, 37) from the switch's corner, the same for both
        // kinds although their sizes differ.
        EXPECT_EQ(s.shape->getX(), 168);
        EXPECT_EQ(s.shape->getY(), 237);
        EXPECT_EQ(s.shape->getSize().x, 32);
        EXPECT_EQ(s.shape->getSize().y, 32);
        ASSERT_NE(s.engineEntity, nullptr);
        EXPECT_EQ(s.engineEntity->getProperty("spine").getValue<std::string>(), c.skeleton);
        EXPECT_EQ(s.engineEntity->getProperty("position").getValue<zr_Vector3>(),
                  (zr_Vector3{100 + c.width / 2, 200 + c.height, 50.0f}));
    }
}

TEST_F(SwitchTest, LoaderBuildsTargetsFirstAndSkipsChildrenThatBuildNothing) {
    const std::string err = load(R"(<?xml version="1.0"?><Map><Entities>
        <Switch x="10" y="20" dir="1" value="4" onetime="1">
          <Goal x="500" y="0" type="normal"/><Nonsense/><Door x="900" y="0"/>
          <Schalter x="5" color="gruen" value="9"><Goal x="2000" y="0"/></Schalter>
        </Switch>
        <Switch/>
        </Entities></Map>)");
    EXPECT_EQ(err.find("Switch"), std::string::npos) << err;
    std::vector<Entity*> objects(map->entities.begin(), map->entities.end());
    // Nested elements are built before the switch that holds them: the goal, the door, the
    // button's goal, the button, the outer lever, then the plain one. Nonsense adds nothing.
    ASSERT_EQ(objects.size(), 6u);
    auto* outer = dynamic_cast<Switch*>(objects[4]);
    auto* button = dynamic_cast<Switch*>(objects[3]);
    auto* plain = dynamic_cast<Switch*>(objects[5]);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(outer->targets, (std::vector<Entity*>{objects[0], objects[1], button}));
    EXPECT_EQ(button->targets, (std::vector<Entity*>{objects[2]}));
    EXPECT_EQ(outer->state, 1);
    EXPECT_EQ(outer->onValue, 4);
    EXPECT_EQ(outer->offValue, 1);
    EXPECT_TRUE(outer->oneTime);
    EXPECT_EQ(outer->x, 10.0f);
    EXPECT_EQ(button->kind, "schalter");
    EXPECT_EQ(button->onValue, 9);
    EXPECT_EQ(button->offValue, 0);
    // The level text gives no onetime for the button, so this is its default; a lever's default is
    // false.
    EXPECT_TRUE(button->oneTime);
    EXPECT_FALSE(plain->oneTime);
    EXPECT_EQ(plain->offValue, 1);
    EXPECT_TRUE(plain->targets.empty());
}

TEST_F(SwitchTest, DeletedTargetsLeaveTheListAndTheQueue) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    Switch* s = lever({a, b});
    bark(s);
    // Deleted without a remove flag the switch could see, as the level's teardown of a target does.
    map->entities.remove(a);
    // Must come before the delete: it takes the pointer out of the lever's target list and out of
    // the queued action.
    map->forgetObject(a);
    delete a;
    EXPECT_EQ(s->targets, (std::vector<Entity*>{b}));
    // The action stays in the queue without a target and still takes its 2 s, which is why b is
    // served at 3 s and not earlier.
    EXPECT_EQ(s->actions.front()->target, nullptr);
    runUntil(6.0);
    const std::vector<std::string> expected{"b=7@3.0"};
    EXPECT_EQ(summary(log, expected), expected);
}

} // namespace
