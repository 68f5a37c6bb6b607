#include "game/game.h"
#include "game/game_state.h"
#include "game/vexl_game.h"
#include "menu/main_menu.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_property/zr_string_hash.h"
#include "scoped_user_home.h"
#include "thread_time.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/window.h>
#include <zrui/Zrui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game as the program starts it, in the shipped data folder, with a
// per-user folder of its own: the list pages load the real documents.
class ListPagesGl : public ::testing::Test {
protected:
    ListPagesGl() {
        vexl::showWindow("lists", 1280, 720, false, {16, 9}, {16, 9});
        previous = fs::current_path();
        fs::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
    }
    ~ListPagesGl() override {
        zr_Game::shutdownModules();
        fs::current_path(previous);
        vexl::destroyWindow();
    }

    static zrui::ElementDocument* page(const char* file) {
        const std::uint32_t id = zr_StringHash(file).GetHash();
        return zr_Rocket::instance->isDocumentLoaded(id) ? zr_Rocket::instance->getDocument(id) : nullptr;
    }
    // The clickable element of every entry, in list order.
    static std::vector<zrui::Element*> buttons(zrui::ElementDocument* document) {
        std::vector<zrui::Element*> out;
        zrui::Element* container = document->GetElementById("container");
        for (int i = 0; container && i < container->GetNumChildren(); ++i) {
            std::vector<zrui::Element*> found;
            container->GetChild(i)->GetElementsByTagName(found, "button");
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }

    // The game's pack list replaced by the first entries of 15,000 packs of a
    // folder without maps, every other one locked (the time goes to the page,
    // not to reading maps); the shipped list comes back at the end.
    class LongPackList {
    public:
        explicit LongPackList(std::vector<Mappack*>& packs) : packs(packs), shipped(packs) {
            for (int i = 0; i < 15'000; ++i) {
                made.push_back(std::make_unique<Mappack>());
                made.back()->path = "maps/none/";
                made.back()->name = "Pack " + std::to_string(i);
                made.back()->unlocked = i % 2 == 0;
            }
        }
        ~LongPackList() { packs = shipped; }
        LongPackList(const LongPackList&) = delete;
        LongPackList& operator=(const LongPackList&) = delete;
        void use(std::size_t entries) {
            packs.clear();
            for (std::size_t i = 0; i < entries; ++i) {
                packs.push_back(made[i].get());
            }
        }

    private:
        std::vector<Mappack*>& packs;
        std::vector<Mappack*> shipped;
        std::vector<std::unique_ptr<Mappack>> made;
    };
    ScopedUserHome userHome{"list_pages_gl"};
    const fs::path& home = userHome.path;
    vexl::App app{"Zandrelo"};
    fs::path previous;
};

TEST_F(ListPagesGl, PacksThenMapsFromTheShippedDocumentsAndAClickStartsAMap) {
    VEXLGame work;
    Game& game = Game::instance();
    MainMenu* menu = game.currentMainMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<Mappack*>& packs = game.statistics->mappacks.packs;
    ASSERT_FALSE(packs.empty());
    // A name with markup and the fill format's separators shows as written.
    packs[0]->name = "<b>One</b> & \"two\"; three:";

    MainMenu::showPackList(nullptr, menu);
    zrui::ElementDocument* packList = page("mappacks.rml");
    ASSERT_NE(packList, nullptr);
    std::vector<zrui::Element*> packButtons = buttons(packList);
    ASSERT_EQ(packButtons.size(), packs.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packButtons[i]->GetId(), "mappack");
        EXPECT_EQ(packButtons[i]->GetAttribute<int>("mappack", -1), static_cast<int>(i));
        EXPECT_EQ(packButtons[i]->IsClassSet("disabled"), !packs[i]->unlocked);
    }
    EXPECT_TRUE(packs[0]->unlocked);
    EXPECT_EQ(packButtons[0]->GetInnerRML(), "&lt;b&gt;One&lt;/b&gt; &amp; &quot;two&quot;; three:");
    std::vector<zrui::Element*> injected;
    packButtons[0]->GetElementsByTagName(injected, "b");
    EXPECT_TRUE(injected.empty()) << "no markup got in";

    zrui::Event packClick(packButtons[0], "click", zrui::Dictionary(), true);
    MainMenu::onMappack(&packClick, menu);
    EXPECT_EQ(game.currentMappack, packs[0]);
    game.update(); // the pack list's entity goes
    zrui::ElementDocument* mapList = page("maps.rml");
    ASSERT_NE(mapList, nullptr);
    EXPECT_EQ(page("mappacks.rml"), nullptr);
    const std::vector<MapData*>& maps = packs[0]->loadMaps(true, false);
    std::vector<zrui::Element*> mapButtons = buttons(mapList);
    ASSERT_EQ(mapButtons.size(), maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mapButtons[i]->GetId(), maps[i]->unlocked ? "map" : "nix");
        EXPECT_EQ(mapButtons[i]->IsClassSet("disabled"), !maps[i]->unlocked);
        EXPECT_EQ(mapButtons[i]->GetAttribute<int>("map", -1), static_cast<int>(i));
    }
    ASSERT_GE(maps.size(), 2u);
    EXPECT_TRUE(maps[0]->unlocked);
    EXPECT_NE(mapList->GetElementById("nobone"), nullptr) << "the rating markup is in the entry";

    // An element without the index attribute does nothing.
    zrui::Event stray(mapList->GetElementById("back"), "click", zrui::Dictionary(), true);
    MainMenu::onMap(&stray, menu);
    ASSERT_EQ(game.state->type, GameState::menu);

    zrui::Event mapClick(mapButtons[1], "click", zrui::Dictionary(), true);
    MainMenu::onMap(&mapClick, menu); // deletes the menu
    ASSERT_EQ(game.state->type, GameState::ingame);
    EXPECT_EQ(game.currentMapData, maps[1]);
    game.update();
}

// The pack page of a long pack list is built, shown and torn down in time
// linear in its entries: each entry's tween button listens at the UI's root,
// and leaving the page once searched that list for every entry.
TEST_F(ListPagesGl, APackPageIsBuiltAndTornDownInTimeLinearInItsEntries) {
    const auto now = zr_test::threadSeconds;
    VEXLGame work;
    Game& game = Game::instance();
    MainMenu* menu = game.currentMainMenu();
    ASSERT_NE(menu, nullptr);
    LongPackList packs(game.statistics->mappacks.packs);
    zrui::Element* root = zr_Rocket::instance->getContext()->GetRootElement();
    const int documentsBefore = root->GetNumChildren();

    struct Times {
        double build;
        double teardown;
    };
    const auto showAndLeave = [&](std::size_t entries) {
        packs.use(entries);
        const double start = now();
        MainMenu::showPackList(nullptr, menu);
        game.update(); // styled and laid out
        const double built = now();
        zrui::ElementDocument* page = ListPagesGl::page("mappacks.rml");
        EXPECT_EQ(page ? static_cast<std::size_t>(buttons(page).size()) : 0u, entries);
        MainMenu::showMainPage(nullptr, menu);
        for (int step = 0; step < 3 && root->GetNumChildren() > documentsBefore; ++step) {
            game.update();
        }
        const double gone = now();
        EXPECT_EQ(root->GetNumChildren(), documentsBefore) << "the pack page is torn down";
        return Times{built - start, gone - built};
    };
    // The least of a few runs of each size, as a busy machine slows any of them.
    Times small{1e9, 1e9};
    Times large{1e9, 1e9};
    for (int run = 0; run < 3; ++run) {
        const Times s = showAndLeave(500);
        small = {std::min(small.build, s.build), std::min(small.teardown, s.teardown)};
        if (run < 2) {
            const Times l = showAndLeave(15'000);
            large = {std::min(large.build, l.build), std::min(large.teardown, l.teardown)};
        }
    }
    std::cout << "pack page of 500 entries: built in " << small.build << " s, torn down in " << small.teardown
              << " s; of 15,000: " << large.build << " s and " << large.teardown << " s (ratios "
              << large.build / small.build << " and " << large.teardown / small.teardown << ")\n";
    // Thirty times the entries: linear time is about thirty times as long (a
    // busy machine's memory and caches stretch the larger page more, to some
    // fifty times); work for each entry that visits every entry, some nine
    // hundred times.
    EXPECT_LT(large.build, small.build * 150);
    EXPECT_LT(large.teardown, small.teardown * 150);
}

// A page that is only shown (nothing slides, no input) costs a step of the UI
// and a frame about the same whatever its length: the run loop catches up
// without end, and draws nothing, once a step lasts longer than a step.
TEST_F(ListPagesGl, AShownIdlePackPageCostsAStepAndAFrameFarLessThanLinearInItsEntries) {
    VEXLGame work;
    Game& game = Game::instance();
    MainMenu* menu = game.currentMainMenu();
    ASSERT_NE(menu, nullptr);
    LongPackList packs(game.statistics->mappacks.packs);

    struct Costs {
        double step;
        double frame;
    };
    const auto measure = [&](std::size_t entries) {
        packs.use(entries);
        MainMenu::showPackList(nullptr, menu);
        for (int step = 0; step < 3; ++step) {
            game.update(); // the old page goes, the new one is styled and laid out
        }
        // The median of several steps and frames: a busy machine, or the software
        // renderer flushing its queue, stretches some of them.
        std::vector<double> steps;
        std::vector<double> frames;
        for (int i = 0; i < 21; ++i) {
            const double start = zr_test::threadSeconds();
            zr_Rocket::instance->update();
            const double stepped = zr_test::threadSeconds();
            vexl::pushMatrix();
            zr_Rocket::instance->draw();
            vexl::popMatrix();
            const double drawn = zr_test::threadSeconds();
            steps.push_back(stepped - start);
            frames.push_back(drawn - stepped);
        }
        const auto median = [](std::vector<double>& times) {
            std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
            return times[times.size() / 2];
        };
        const Costs typical{median(steps), median(frames)};
        zrui::ElementDocument* page = ListPagesGl::page("mappacks.rml");
        EXPECT_EQ(page ? static_cast<std::size_t>(buttons(page).size()) : 0u, entries);
        MainMenu::showMainPage(nullptr, menu);
        game.update();
        return typical;
    };
    const Costs small = measure(1'000);
    const Costs large = measure(10'000);
    std::cout << "shown pack page of 1,000 entries: step " << small.step * 1e3 << " ms, frame " << small.frame * 1e3
              << " ms; of 10,000: step " << large.step * 1e3 << " ms, frame " << large.frame * 1e3 << " ms\n";
    // A step of the game lasts 1/60 s; ten times the entries cost a visit of
    // every entry ten times as long (in this sanitized build, milliseconds for a
    // step and a good part of a second for a frame). A step of microseconds, and
    // a frame mostly spent in the software renderer, vary by more than their
    // ratio says: a little more than three times is allowed there.
    EXPECT_LT(large.step, std::max(small.step * 3, small.step + 0.5e-3));
    EXPECT_LT(large.frame, std::max(small.frame * 3, small.frame + 10e-3));
}

} // namespace
