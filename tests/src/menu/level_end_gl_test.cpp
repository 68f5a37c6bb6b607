/*
 * Opens the level-end screen on real maps and checks its ratings, sounds and buttons, what it
 * saves, and which map follows. The tests do not play: they start a map, set the outcome by hand
 * through the saved leader, the goals, the score and the trophy, and then call showLevelEnd.
 * Results are read twice, from the running objects and from fresh ones built out of the per-user
 * files. The game is a local of the test, so it ends before the fixture shuts the modules down.
 */
#include "game/game.h"
#include "game/game_state.h"
#include "game/ingame_state.h"
#include "game/vexl_game.h"
#include "map/map.h"
#include "menu/ingame_menu.h"
#include "menu/main_menu.h"
#include "object/entity.h"
#include "objects/home.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "progression/trophy.h"
#include "progression/trophy_list.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_property/zr_string_hash.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_spine/src/components/zr_spine_component.h"
#include "long_sound_effects.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/window.h>
#include <zrspine/animation.h>
#include <zrspine/animation_state.h>
#include <zrspine/track_entry.h>
#include <zrui/Zrui.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The animations a skeleton entity starts, in order.
class AnimationStarts : public zr_MessageListener {
public:
    // Hears of starts from here on, not of earlier ones. The skeleton must outlive the listener,
    // whose destructor still uses it to sign off.
    explicit AnimationStarts(zr_Entity* skeleton) : skeleton(skeleton) {
        skeleton->listen(ZR_MESSAGE_ANIMATION_START, this);
    }
    ~AnimationStarts() override { skeleton->unlisten(ZR_MESSAGE_ANIMATION_START, this); }
    void onMessage(const zr_Message& message) override {
        const zr_MessageArgument* track = message.findArgument("track");
        // The message carries the entry as an untyped pointer, so the cast relies on the argument
        // "track" holding a TrackEntry. A missing argument or a null pointer is skipped.
        if (const auto* entry = track ? static_cast<const zrspine::TrackEntry*>(track->value.getValue<void*>()) : nullptr) {
            // The name is copied into a string, so the list stays valid after the entry has ended.
            names.emplace_back(entry->animation().name());
        }
    }
    zr_Entity* const skeleton;
    std::vector<std::string> names;
};

// The game as the program starts it, in the shipped data folder, with a
// per-user folder of its own, on the first map of the first pack.
class LevelEndGl : public ::testing::Test {
protected:
    // Leaves the game itself to each test; a VEXLGame has to exist before any helper that uses the
    // current game.
    LevelEndGl() {
        vexl::showWindow("level end", 1280, 720, false, {16, 9}, {16, 9});
        previous = fs::current_path();
        fs::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
    }
    ~LevelEndGl() override {
        // The effects go while the modules are still up, before the sound and window systems are
        // shut down.
        effects.reset();
        zr_Game::shutdownModules();
        fs::current_path(previous);
        vexl::destroyWindow();
    }

    // Starts map index of pack packIndex as the map list does.
    static void playMap(std::size_t packIndex, std::size_t index) {
        Game& game = Game::instance();
        game.currentMappack = game.statistics->mappacks.packs.at(packIndex);
        std::vector<MapData*>& maps = game.currentMappack->loadMaps(true, false);
        // The record is made current before the map starts, since the end of the level saves into
        // the current record.
        game.currentMapData = maps.at(index);
        startMap(*maps.at(index), false);
        game.update();
    }
    // Needs a pack with at least one map: on an empty list the subtraction wraps around to a huge
    // index.
    static std::size_t lastMap(std::size_t packIndex) {
        return Game::instance().statistics->mappacks.packs.at(packIndex)->loadMaps(true, false).size() - 1;
    }
    static IngameMenu& menu() { return *currentIngameMenu(); }
    static Map& level() { return *Game::instance().currentMap(); }
    // Closes every goal of the running level.
    static void closeGoals() {
        for (Entity* entity : level().entities) {
            if (auto* goal = dynamic_cast<Home*>(entity)) {
                // A closed goal counts as filled, so together these calls earn the dogs rating
                // without moving a creature.
                goal->open = false;
            }
        }
    }
    // Gives null while the document is not loaded, which lets tests check that a page is gone.
    static zrui::ElementDocument* page(const char* file) {
        const std::uint32_t id = zr_StringHash(file).GetHash();
        return zr_Rocket::instance->isDocumentLoaded(id) ? zr_Rocket::instance->getDocument(id) : nullptr;
    }
    static std::string spine(zr_Entity* entity) {
        return entity ? entity->getProperty("spine").getValue<std::string>() : std::string("(none)");
    }
    // Builds a new record from the same path, which reads the saved file. A value set in memory
    // but not written does not show.
    static MapData stored(const MapData& record) { return MapData(record.path); }
    // The animations queued on a skeleton's first track, as "name" or "name@delay".
    static std::vector<std::string> track(zr_Entity* skeleton) {
        std::vector<std::string> names;
        for (const auto& [id, component] : skeleton->getComponents()) {
            auto* spine = dynamic_cast<zr_SpineComponent*>(component);
            // A skeleton that has not loaded has no animation state, and the result is then empty;
            // tests first let the loading finish.
            if (!spine || !spine->getAnimationState()) {
                continue;
            }
            for (const zrspine::TrackEntry* entry = spine->getAnimationState()->getCurrent(0); entry;
                 entry = entry->next()) {
                std::string name(entry->animation().name());
                if (entry->delay > 0.0f) {
                    // The fraction of the delay is cut off, so 3.7 reads "@3". An entry without a
                    // delay has no "@" at all.
                    name += "@" + std::to_string(static_cast<int>(entry->delay));
                }
                names.push_back(name + (entry->loop ? " loop" : ""));
            }
        }
        return names;
    }
    // The first locked record of the list (the pack's selection margin opens the first few).
    static std::size_t firstLocked(const std::vector<MapData*>& maps) {
        std::size_t i = 0;
        while (i < maps.size() && maps[i]->unlocked) {
            ++i;
        }
        // Equals the size of the list when nothing is locked, so callers check it before using it
        // as an index.
        return i;
    }

    // The game's effects are long test sounds from here on.
    void hearEffects() {
        effects.emplace(userHome.path / "long_sounds");
        // The game keeps a plain pointer into effects, so effects must stay in place while the
        // game can still play a sound.
        Game::instance().soundmanager = &effects->sounds();
    }
    // Needs hearEffects first, as effects is empty until then. The sounds are long, so one started
    // a moment ago is still in the set.
    std::set<std::string> played() const { return effects->playing(); }

    // Before the application, which takes its per-user folder.
    ScopedUserHome userHome{"level_end_gl"};
    vexl::App app{"Zandrelo"};
    fs::path previous;
    std::optional<zr_test::LongSoundEffects> effects;
};

TEST_F(LevelEndGl, AWinRecordsSavesAndOffersNextWhichStartsTheNextMap) {
    VEXLGame work;
    Game& game = Game::instance();
    playMap(0, 0);
    ASSERT_NE(currentIngameMenu(), nullptr);
    const std::vector<MapData*>& maps = game.currentMappack->loadMaps(true, false);
    // Taken before the screen opens, because the win unlocks this record and a later search would
    // find another one.
    const std::size_t locked = firstLocked(maps);
    ASSERT_LT(locked, maps.size());
    level().leaderSaved = true;
    level().score = 250;
    closeGoals();
    const std::int32_t points = game.statistics->points_collected;
    hearEffects();
    // Kept to compare with the strip that replaces it. It is read once more right after the screen
    // opens, before the next game step.
    zr_Entity* oldFront = level().background.frontLayer;
    ASSERT_NE(oldFront, nullptr);

    menu().showLevelEnd();
    EXPECT_TRUE(menu().isVisible());
    EXPECT_TRUE(menu().levelEnded);
    EXPECT_EQ(played(), std::set<std::string>{"levelcomplete.ogg"});
    EXPECT_EQ(oldFront->getProperty("colour").getValue<std::uint32_t>(), 0u) << "the old front strip stays visible";
    EXPECT_NE(level().background.frontLayer, oldFront) << "the background is built again";
    // The first of the 11 steps counted below; it also loads the page that the next lines search.
    game.update();
    zrui::ElementDocument* screen = page("ingame_end.rml");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->GetElementById("next"), nullptr) << "the won run writes its next button";
    EXPECT_EQ(spine(menu().crownEntity), "rating_crown");
    EXPECT_EQ(spine(menu().boneEntity), "rating_bone");
    EXPECT_EQ(spine(menu().dogsEntity), "rating_dogs");
    EXPECT_EQ(spine(menu().backgroundEntity), "menu_background");
    EXPECT_EQ(menu().failEntity, nullptr);
    EXPECT_EQ(game.statistics->points_collected, points + 250);

    // Saved before any button is pressed.
    const MapData first = stored(*maps[0]);
    EXPECT_TRUE(first.completed);
    EXPECT_TRUE(first.leader_saved);
    EXPECT_TRUE(first.dogs_saved);
    EXPECT_FALSE(first.bone_saved);
    // No trophy was collected, so the bone is missing and the run cannot be perfect.
    EXPECT_FALSE(first.perfect);
    // The win opens the first locked record of the pack, which need not be the map that comes
    // next.
    EXPECT_TRUE(stored(*maps[locked]).unlocked);
    // A new Statistics object reads the file, so this checks the saved points and not the ones in
    // memory.
    EXPECT_EQ(Statistics().points_collected, points + 250);

    // The level objects and the background keep stepping behind the screen;
    // the level does not. The front strip stands at a fixed height and drifts.
    for (int i = 0; i < 10; ++i) {
        game.update();
    }
    EXPECT_TRUE(menu().isVisible());
    const zr_Vector3 front = level().background.frontLayer->getProperty("position").getValue<zr_Vector3>();
    EXPECT_EQ(front.y, static_cast<float>(game.screenMin - 200));
    // One step before the loop and ten in it: -50000 + 11 = -49989.
    EXPECT_EQ(front.x, -50000.0f + 11.0f) << "one unit in each of the 11 steps since the screen opened";

    zrui::Event click(screen->GetElementById("next"), "click", zrui::Dictionary(), true);
    // The handler is called directly with an event made by hand. It replaces the level and its
    // menu, so the screen pointer must not be used after this line.
    IngameMenu::onNextClicked(&click, &menu());
    ASSERT_NE(game.currentMap(), nullptr);
    EXPECT_EQ(game.currentMapData, maps[1]);
    EXPECT_EQ(level().path, "xml/" + maps[1]->path);
    EXPECT_FALSE(menu().isVisible());
    // The old page leaves in a step, not in the click itself.
    game.update();
    EXPECT_EQ(page("ingame_end.rml"), nullptr) << "the screen went with its level";
}

TEST_F(LevelEndGl, APerfectRunPlaysTheRatingsThenShowsTheStarWithItsBurst) {
    VEXLGame work;
    Game& game = Game::instance();
    playMap(0, 0);
    // The level is played a while: whatever it asked for has loaded.
    for (int step = 0; step < 600 && zr_Resource::instance->getQueueSize() > 0; ++step) {
        game.update();
    }
    level().leaderSaved = true;
    closeGoals();
    auto trophy = std::make_shared<Trophy>();
    // Saved leader, closed goals and a trophy together make the run perfect. The test keeps its
    // own share of the trophy to read its flag later.
    level().collectedTrophy = trophy;

    hearEffects();
    menu().showLevelEnd();
    // Silences the sound of the finished level, so that the star's sound is the only one left to
    // find.
    effects->stopAll();
    EXPECT_TRUE(trophy->found);
    EXPECT_TRUE(stored(*game.currentMapData).perfect);
    EXPECT_EQ(menu().perfectEntity, nullptr) << "the star waits for the dogs rating";
    // The listeners are attached after the screen has opened, so the "off" animation is missing
    // from their lists.
    AnimationStarts crown(menu().crownEntity);
    AnimationStarts bone(menu().boneEntity);
    AnimationStarts dogs(menu().dogsEntity);
    // "off" has started already; the skeletons advance a fixed time per step:
    // at most 20 s of screen.
    for (int step = 0; step < 20 * 60 && !menu().perfectEntity; ++step) {
        game.update();
    }
    // A star that did not come within the 1200 steps fails here, before its entity is used.
    ASSERT_NE(menu().perfectEntity, nullptr);
    EXPECT_EQ(played(), std::set<std::string>{"perfect.ogg"}) << "the star comes with its sound";
    EXPECT_EQ(spine(menu().perfectEntity), "rating_perfect");
    ASSERT_NE(menu().burstEntity, nullptr);
    EXPECT_EQ(menu().burstEntity->getProperty("zr_particle.name").getValue<std::string>(), "bigburst");
    EXPECT_EQ(dogs.names, std::vector<std::string>{"ani"})
        << "the star comes with the dogs rating's pop, before its \"perfect\"";
    // Another 180 steps give the last animations time to start.
    for (int step = 0; step < 3 * 60; ++step) {
        game.update();
    }
    for (const AnimationStarts* rating : {&crown, &bone, &dogs}) {
        EXPECT_EQ(rating->names, (std::vector<std::string>{"ani", "perfect"})) << spine(rating->skeleton);
    }
}

TEST_F(LevelEndGl, ALostRunShowsTheFailureAndNoNextEvenOnAMapCompletedBefore) {
    VEXLGame work;
    Game& game = Game::instance();
    hearEffects();
    for (const bool completedBefore : {false, true}) {
        SCOPED_TRACE(completedBefore ? "completed before" : "new map");
        playMap(0, 0);
        // Set in memory after the map has started, so the loop covers both histories without
        // having to win a run first.
        game.currentMapData->completed = completedBefore;
        level().leaderSaved = false;
        // The effects are shared by both rounds, so the sounds of the first must stop before the
        // second is judged.
        effects->stopAll();
        menu().showLevelEnd();
        // A map completed before still counts as progress.
        EXPECT_EQ(played(), std::set<std::string>{completedBefore ? "levelcomplete.ogg" : "levellost.ogg"});
        game.update();
        zrui::ElementDocument* screen = page("ingame_end.rml");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetElementById("next"), nullptr) << "\"next\" shows only after a leader was saved";
        EXPECT_NE(screen->GetElementById("restart"), nullptr);
        EXPECT_NE(screen->GetElementById("exit"), nullptr);
        EXPECT_EQ(spine(menu().creatureEntity), "intro_hd2");
        EXPECT_EQ(spine(menu().failEntity), "rating_fail");
        const std::vector<MapData*>& maps = game.currentMappack->loadMaps(true, false);
        const std::size_t locked = firstLocked(maps);
        ASSERT_LT(locked, maps.size());
        // A lost run neither grants nor takes away the completed mark; the saved value is the one
        // set above.
        EXPECT_EQ(stored(*maps[0]).completed, completedBefore);
        // Progress from an earlier win must not unlock another map now.
        EXPECT_FALSE(stored(*maps[locked]).unlocked);
    }
}

// The trophy in the level's slot is marked found and written to the per-user
// file, the record gains the bone and the bone rating pops in, on a won run and
// on a lost one alike; without a trophy the bone stays dim.
TEST_F(LevelEndGl, ACollectedTrophyIsFoundSavedAndEarnsTheBoneRating) {
    VEXLGame work;
    Game& game = Game::instance();
    const std::vector<std::shared_ptr<Trophy>>& trophies = game.statistics->trophies.trophies;
    // The won and the lost run each need a trophy of their own, since one already found could not
    // show that this run found it.
    ASSERT_GE(trophies.size(), 2u);
    struct Case {
        const char* name;
        std::size_t map;
        bool leader;
        std::shared_ptr<Trophy> trophy;
        std::vector<std::string> bone, dogs;
        bool boneSaved;
    };
    // The order matters: the last case plays map 0 again and relies on the bone saved by the
    // first, hence "on" and a saved bone without a trophy. When the bone pops in, the dogs wait
    // longer, with 4 instead of 3. In the perfect run both delays add up to 5, as 3 + 2 and 4 + 1.
    const Case cases[] = {
        {"won: perfect", 0, true, trophies[0], {"off", "ani@3", "perfect@2"}, {"off", "ani@4", "perfect@1"}, true},
        {"lost", 1, false, trophies[1], {"off", "ani@3"}, {"off", "ani@4"}, true},
        {"won without trophy", 2, true, nullptr, {"off loop"}, {"off", "ani@3"}, false},
        {"won again without trophy", 0, true, nullptr, {"on loop"}, {"off", "ani@3"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playMap(0, c.map);
        // Played a while: the screen's skeletons have loaded.
        for (int step = 0; step < 600 && zr_Resource::instance->getQueueSize() > 0; ++step) {
            // Without this wait track() could return an empty list, because a skeleton that is
            // still loading has no queue.
            game.update();
        }
        level().leaderSaved = c.leader;
        level().collectedTrophy = c.trophy;
        closeGoals();
        menu().showLevelEnd();
        EXPECT_EQ(track(menu().boneEntity), c.bone);
        EXPECT_EQ(track(menu().dogsEntity), c.dogs);
        EXPECT_EQ(stored(*game.currentMapData).bone_saved, c.boneSaved);
        if (!c.trophy) {
            continue;
        }
        EXPECT_TRUE(c.trophy->found);
        // A new list reads the per-user file, so this checks what was written.
        const TrophyList onDisk;
        ASSERT_NE(onDisk.find(c.trophy->name), nullptr);
        EXPECT_TRUE(onDisk.find(c.trophy->name)->found);
        EXPECT_EQ(onDisk.countFound(), game.statistics->trophies.countFound()) << "no other trophy found";
    }
}

TEST_F(LevelEndGl, AWinWithoutALeaderGoalShowsThePlainCreature) {
    VEXLGame work;
    playMap(0, 0);
    // Only ordinary goals are left.
    for (auto it = level().entities.begin(); it != level().entities.end();) {
        // Null for objects that are not goals, which then stay in the list.
        auto* goal = dynamic_cast<Home*>(*it);
        if (goal && goal->leaderPortal) {
            delete goal;
            // The object is deleted first, then its dangling pointer leaves the list. erase
            // returns the next position, so this branch must not advance the iterator as well.
            it = level().entities.erase(it);
        } else {
            ++it;
        }
    }
    level().leaderSaved = true;
    menu().showLevelEnd();
    // The screen picks its creature by whether the level has a goal for leaders, not by the saved
    // leader alone.
    EXPECT_EQ(spine(menu().creatureEntity), "dog_01_normal");
}

TEST_F(LevelEndGl, NextAfterAPacksLastMapGoesOnToTheNextPackOrItsEmptyMapListOrTheCredits) {
    VEXLGame work;
    Game& game = Game::instance();
    std::vector<Mappack*>& packs = game.statistics->mappacks.packs;
    if (packs.size() < 2) {
        // Makes sure that a next pack exists, whatever the data folder holds.
        packs.push_back(new Mappack("maps/LP2/")); // the manager deletes it
    }
    // Fixed before the empty pack is added below, so it keeps naming the last pack with maps,
    // whose follower is then the empty one.
    const std::size_t last = packs.size() - 1;

    // A pack's last map: the next pack's first map.
    playMap(0, lastMap(0));
    // This replaces the level it is called on; later calls of level() give the new one.
    level().nextMap();
    ASSERT_NE(game.currentMap(), nullptr);
    EXPECT_EQ(game.currentMappack, packs[1]);
    EXPECT_EQ(game.currentMapData, packs[1]->loadMaps(true, false).front());
    EXPECT_EQ(level().path, "xml/" + game.currentMapData->path);

    // The last pack's last map: the credits page.
    playMap(last, lastMap(last));
    level().nextMap();
    // Checked before the page is read, since there is a main menu only when no next map was
    // started.
    ASSERT_NE(game.currentMainMenu(), nullptr);
    EXPECT_EQ(game.currentMainMenu()->page, MainMenu::creditsPage);

    // Before a pack without maps: its map list, with a line in the log.
    auto* empty = new Mappack;
    empty->path = "maps/nothing/";
    // Added at the end, so the last map of the pack before it now leads here instead of to the
    // credits.
    packs.push_back(empty); // the manager deletes it
    playMap(last, lastMap(last));
    // Captured around the one call, so the log holds nothing from starting the map.
    testing::internal::CaptureStderr();
    level().nextMap();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(game.currentMainMenu(), nullptr);
    // The empty pack becomes the current one although it has nothing to play, so the list shown is
    // its own.
    EXPECT_EQ(game.currentMappack, empty);
    game.update();
    EXPECT_NE(page("maps.rml"), nullptr);
    EXPECT_NE(log.find("maps/nothing/"), std::string::npos) << log;
}

} // namespace
