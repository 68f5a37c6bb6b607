/*
 * Runs a level through its update call and checks what that does to objects and creatures:
 * collision passes, deletion, marking as lost, and the countdown at the end. Probe objects write
 * their hits, steps and deletions into one journal shared with the fixture, so the order of events
 * can be compared as a list. A test places its creatures and probes first, then updates the map
 * and reads the journal, the lists or the timer. Probes belong to the map once they are in its
 * entities list.
 */
#include "map/map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"

namespace {

// A level object that writes what the level does with it into a journal.
class Probe : public Entity {
public:
    // The journal is held by reference and the destructor still writes to it, so it has to outlive
    // the map that deletes the probe.
    Probe(std::vector<std::string>& journal, std::string name, double x, double y, std::int32_t size)
        : Entity("", ""), journal(journal), name(std::move(name)) {
        setSize(size, size);
        setPosition(x, y);
    }
    ~Probe() override { journal.push_back(name + " deleted"); }
    void step() override { journal.push_back(name + " step"); }
    void onCollision(Quenvik* /*creature*/) override {
        journal.push_back(name + " hit");
        // The hit is logged before the callback runs, so it shows even when the callback asks for
        // removal.
        if (onHit) {
            onHit(*this);
        }
    }

    std::vector<std::string>& journal;
    std::string name;
    std::function<void(Probe&)> onHit;
};

class MapTest : public zr_test::LevelFixture {
protected:
    // The returned pointer dangles once the map has deleted the probe, so tests set it up before
    // the update and then read the journal.
    Probe* probe(const std::string& name, double x, double y, std::int32_t size = 100) {
        auto* p = new Probe(journal, name, x, y, size);
        map->entities.push_back(p);
        return p;
    }
    Quenvik* creature(bool leader, double x = 0, double y = 0) {
        Quenvik* c = map->addQuenvik("quenvik", static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), leader);
        // An update marks creatures that have not joined as lost, so tests start from a joined
        // one.
        c->joined = true;
        return c;
    }

    zr_test::ManualEngineClock clock;
};

// Inside the default bounds (top 3500): a creature outside them dies in its step.
TEST_F(MapTest, EachLevelObjectHearsOfAnOverlappingCreatureInAllThreePassesThenSteps) {
    creature(true, 50, 4150);
    probe("near", 0, 4000);
    probe("far", 5000, 4000);
    map->update();
    // One creature makes three passes, so "near" has three hits; both steps come after the last
    // pass, and "far" steps without a hit.
    EXPECT_EQ(journal, (std::vector<std::string>{"near hit", "near hit", "near hit", "near step", "far step"}));
    EXPECT_TRUE(map->endArmed);
}

TEST_F(MapTest, ObjectsThatSetTheirRemoveFlagAreDeletedAtOnceAndNotTestedAgain) {
    creature(true, 50, 4150);
    creature(false, 60, 4150);
    probe("once", 0, 4000)->onHit = [](Probe& p) { p.removeFlag = true; };
    probe("next", 0, 4000);
    probe("flagged", 5000, 4000)->removeFlag = true; // deleted in the first creature's first pass, untouched
    map->update();
    // Two creatures with three passes make six. The first pass removes "once" and "flagged", so
    // the other five reach "next" alone: 1 + 5 = 6 hits, then its step.
    EXPECT_EQ(journal, (std::vector<std::string>{"once hit", "once deleted", "next hit", "flagged deleted",
                                                 "next hit", "next hit", "next hit", "next hit", "next hit",
                                                 "next step"}));
    EXPECT_EQ(map->entities.size(), 1u);
}

TEST_F(MapTest, ACreatureBeingRemovedGetsNoCollisionPassAndAFinishedOneIsDeleted) {
    Quenvik* leader = creature(true, 50, 4150);
    Quenvik* rescued = creature(false, 50, 4150);
    Quenvik* dead = creature(false, 50, 4150);
    rescued->removeFlag = true; // its rescue animation is still running
    dead->removeFlag = true;
    dead->finished = true;
    probe("near", 0, 4000);
    map->update();
    // Three hits instead of nine: the leader alone makes passes.
    EXPECT_EQ(journal, (std::vector<std::string>{"near hit", "near hit", "near hit", "near step"}));
    EXPECT_EQ(map->creatures, (std::list<Quenvik*>{leader, rescued}));
}

TEST_F(MapTest, CreaturesBelowTheBoundsOrOutsideTheHerdAreMarkedLost) {
    // Default bounds: top 3500, bottom 10500; the test takes the creature's shape.
    struct Case {
        double shapeY;
        bool joined;
        bool lost;
    };
    // 10500 lies exactly on the bottom bound and still counts as inside; 10501 is beyond it. The
    // third case is inside but not joined.
    const Case cases[] = {{10500, true, false}, {10501, true, true}, {4000, false, true}, {4000, true, false}};
    const double offset = kinds.at("quenvik").collisionOffset.y;
    creature(true, 0, 4000); // keeps the level running
    std::vector<Quenvik*> tested;
    for (const Case& c : cases) {
        // The bounds apply to the collision shape, so its offset is taken off to get the
        // creature's position.
        Quenvik* q = creature(false, 0, c.shapeY - offset);
        q->joined = c.joined;
        // Being rescued: neither its step nor the leader test writes the flag after the level's test.
        q->removeFlag = true;
        tested.push_back(q);
    }
    map->update();
    for (std::size_t i = 0; i < tested.size(); ++i) {
        EXPECT_EQ(tested[i]->lost, cases[i].lost) << "case " << i;
    }
}

TEST_F(MapTest, WithoutCreaturesOrLeadersTheCountdownStartsOnceTheHudGoesAndNothingMoves) {
    struct Case {
        bool follower;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        map = std::make_unique<Map>();
        // Cleared after the swap, so entries written while the old map is destroyed do not count
        // for this case.
        journal.clear();
        if (c.follower) {
            map->kinds = &kinds;
            creature(false);
        }
        probe("object", 0, 0);
        map->hud = new zr_Entity("zr_rocket");
        root()->addChild(map->hud);
        map->update();
        EXPECT_FALSE(map->endArmed);
        EXPECT_EQ(map->hud, nullptr);
        EXPECT_TRUE(map->endTimer.isRunning());
        EXPECT_EQ(map->endTimer.duration, 1.5);
        EXPECT_TRUE(journal.empty()) << "follower " << c.follower; // no object stepped or hit
        // The HUD entity leaves the manager's lists in the manager's own update, not in the map's.
        manager().update();
        EXPECT_TRUE(manager().findEntitiesByType("zr_rocket").empty());

        clock.advanceMs(1000);
        map->update();
        EXPECT_FALSE(map->endTimer.expired()); // not restarted by the second step
        // 1000 + 500 ms reach the duration of 1.5 s counted from the first update.
        clock.advanceMs(500);
        map->update();
        EXPECT_TRUE(map->endTimer.expired());
    }
}

TEST_F(MapTest, LeadersAreTheLeaderCreaturesInListOrderLostOnesIncluded) {
    Quenvik* first = creature(true);
    creature(false);
    Quenvik* second = creature(true);
    second->lost = true;
    EXPECT_EQ(map->leaders(), (std::vector<Quenvik*>{first, second}));
}

} // namespace
