// Every shipped UI document laid out as the game shows it, at both screen
// sizes: the UI draws white text only, so every text must sit on a panel (an
// element with a background picture), inside its content, on the screen, clear
// of every other text and of every picture drawn after it; no picture is drawn
// over by another but its own content; and a title stands above what follows it.

#include "game/game.h"
#include "game/vexl_game.h"
#include "menu/ingame_menu.h"
#include "menu/main_menu.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"
#include "zr_property/zr_string_hash.h"
#include "zr_rocket/components/zr_rocket_container_component.h"
#include "zr_rocket/zr_rocket.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/drawing_state.h>
#include <vexl/window.h>
#include <zrui/Zrui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rect {
    float left, top, right, bottom;
    bool empty() const { return right - left <= tolerance || bottom - top <= tolerance; }
    bool contains(const Rect& r) const {
        return r.left >= left - tolerance && r.top >= top - tolerance && r.right <= right + tolerance &&
               r.bottom <= bottom + tolerance;
    }
    Rect intersection(const Rect& r) const {
        return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
    }
    // Half a unit of rounding either way is no fault.
    static constexpr float tolerance = 0.5f;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

Rect boxOf(zrui::Element* element) {
    const zrui::Vector2f at = element->GetAbsoluteOffset();
    return {at.x, at.y, at.x + element->GetOffsetWidth(), at.y + element->GetOffsetHeight()};
}

float lengthOf(zrui::Element* element, const char* property) { return element->GetProperty<float>(property); }

// The content box of an element: its box less its padding.
Rect contentOf(zrui::Element* element) {
    const Rect box = boxOf(element);
    return {box.left + lengthOf(element, "padding-left"), box.top + lengthOf(element, "padding-top"),
            box.right - lengthOf(element, "padding-right"), box.bottom - lengthOf(element, "padding-bottom")};
}

bool hasPicture(zrui::Element* element) {
    const std::string picture = element->GetProperty<std::string>("background-image");
    return !picture.empty() && picture != "none";
}

bool clips(zrui::Element* element) {
    for (const char* property : {"overflow-x", "overflow-y"}) {
        if (element->GetProperty<std::string>(property) != "visible") {
            return true;
        }
    }
    return false;
}

// What a document draws, in drawing order: texts and pictures (elements with a
// background picture), each by the part of it that its clipping ancestors let
// show. A text knows the content box of its panel (the nearest picture under
// it) and whether it belongs to a title.
struct Drawn {
    zrui::Element* element;
    bool isText;
    std::string words;
    Rect visible;
    zrui::Element* panel;
    bool title;
};

std::string describe(const Drawn& drawn) {
    std::ostringstream out;
    if (drawn.isText) {
        out << '"' << drawn.words << '"';
    } else {
        out << "the picture of <" << drawn.element->GetTagName() << " id=\"" << drawn.element->GetId() << "\">";
    }
    out << " at " << drawn.visible;
    return out.str();
}

void collectDrawn(zrui::Element* element, Rect clip, zrui::Element* panel, bool title, std::vector<Drawn>& out) {
    if (element->GetTagName() == "#text") {
        std::string words = element->GetText();
        words.erase(0, words.find_first_not_of(" \t\r\n"));
        words.erase(words.find_last_not_of(" \t\r\n") + 1);
        const Rect visible = boxOf(element).intersection(clip);
        if (!words.empty() && !visible.empty()) {
            out.push_back({element, true, words, visible, panel, title});
        }
        return;
    }
    if (!element->IsVisible()) {
        return;
    }
    title = title || element->GetTagName() == "h1";
    if (hasPicture(element)) {
        panel = element;
        const Rect visible = boxOf(element).intersection(clip);
        if (!visible.empty()) {
            out.push_back({element, false, {}, visible, nullptr, title});
        }
    }
    if (clips(element)) {
        clip = clip.intersection(boxOf(element));
    }
    for (int i = 0; i < element->GetNumChildren(); ++i) {
        collectDrawn(element->GetChild(i), clip, panel, title, out);
    }
}

void scrollables(zrui::Element* element, std::vector<zrui::Element*>& out) {
    if (element->GetTagName() == "#text") {
        return;
    }
    if (clips(element)) {
        out.push_back(element);
    }
    for (int i = 0; i < element->GetNumChildren(); ++i) {
        scrollables(element->GetChild(i), out);
    }
}

bool isInside(zrui::Element* element, zrui::Element* ancestor) {
    for (zrui::Element* e = element->GetParentNode(); e; e = e->GetParentNode()) {
        if (e == ancestor) {
            return true;
        }
    }
    return false;
}

// The faults of what a document draws on a screen of the given size.
std::vector<std::string> layoutFaults(zrui::ElementDocument* document, const Rect& screen) {
    std::vector<Drawn> drawn;
    collectDrawn(document, screen, nullptr, false, drawn);
    std::vector<std::string> faults;
    bool anyText = false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& text = drawn[i];
        if (!text.isText) {
            // A picture is drawn over only by what lies inside it (a panel's buttons).
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                if (!drawn[j].isText && !isInside(drawn[j].element, text.element) &&
                    !text.visible.intersection(drawn[j].visible).empty()) {
                    faults.push_back(describe(text) + " is covered by " + describe(drawn[j]));
                }
            }
            continue;
        }
        anyText = true;
        if (!screen.contains(text.visible)) {
            faults.push_back(describe(text) + " leaves the screen");
        }
        if (!text.panel) {
            faults.push_back(describe(text) + " has no panel under it");
        } else if (const Rect content = contentOf(text.panel); !content.contains(text.visible)) {
            std::ostringstream out;
            out << describe(text) << " leaves the content " << content << " of its panel";
            faults.push_back(out.str());
        }
        // Whatever is drawn after a text, a text or a picture, must keep off it.
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            if (!text.visible.intersection(drawn[j].visible).empty()) {
                faults.push_back(describe(text) + (drawn[j].isText ? " overlaps " : " is covered by ") +
                                 describe(drawn[j]));
            }
        }
        // A title stands above the first thing drawn after it.
        if (text.title) {
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                if (!drawn[j].title) {
                    if (drawn[j].visible.top < text.visible.bottom - Rect::tolerance) {
                        faults.push_back("title " + describe(text) + " does not stand above " + describe(drawn[j]));
                    }
                    break;
                }
            }
        }
    }
    if (!anyText) {
        faults.push_back("no text shown");
    }
    return faults;
}

struct ScreenSize {
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

// The game in the shipped data folder on a window of the given size, with the
// scale factor the program gives it (the window height / 720), and a per-user
// folder of its own.
class UiDocumentsGl : public ::testing::TestWithParam<ScreenSize> {
protected:
    UiDocumentsGl() {
        vexl::showWindow("ui documents", GetParam().width, GetParam().height, false, {16, 9}, {16, 9});
        vexl::setScaleFactor(GetParam().height / 720.0);
        previous = fs::current_path();
        fs::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
    }
    ~UiDocumentsGl() override {
        zr_Game::shutdownModules();
        fs::current_path(previous);
        vexl::destroyWindow();
    }

    static zrui::ElementDocument* loaded(const std::string& file) {
        const std::uint32_t id = zr_StringHash(file).GetHash();
        return zr_Rocket::instance->isDocumentLoaded(id) ? zr_Rocket::instance->getDocument(id) : nullptr;
    }

    // Lays the document out and checks it, then again with every scrolling
    // element scrolled to its end, which shows the last entries of a list.
    void check(const std::string& file, const std::string& what) {
        Game::instance().update();
        Game::instance().update();
        zrui::ElementDocument* document = loaded(file);
        ASSERT_NE(document, nullptr) << file << " is not shown";
        checked.insert(file);
        const Rect screen{0.0f, 0.0f, static_cast<float>(vexl::getScreenWidth()),
                          static_cast<float>(vexl::getScreenHeight())};
        std::vector<zrui::Element*> scrolling;
        scrollables(document, scrolling);
        for (const bool scrolledToEnd : {false, true}) {
            for (zrui::Element* element : scrolling) {
                element->SetScrollTop(scrolledToEnd ? element->GetScrollHeight() : 0.0f);
            }
            for (const std::string& fault : layoutFaults(document, screen)) {
                ADD_FAILURE() << file << " (" << what << (scrolledToEnd ? ", scrolled to the end" : "")
                              << "): " << fault;
            }
        }
    }

    // A document entity made and attached as the level's screens make theirs.
    static zr_Entity* attach(zr_Entity* entity) {
        zr_EntityManager::instance->getRoot()->addChild(entity);
        return entity;
    }
    static zr_Entity* documentEntity(const std::string& file) {
        return zr_EntityFactory::instance->create("zr_rocket", zr_PropertyMap("zr_rocket.file", zr_PropertyValue(file)));
    }
    static void close(zr_Entity* entity) {
        entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        Game::instance().update();
    }

    ScopedUserHome userHome{"ui_documents_gl"};
    vexl::App app{"Zandrelo"};
    fs::path previous;
    std::set<std::string> checked;
};

TEST_P(UiDocumentsGl, EveryShippedDocumentShowsItsTextsOnPanelsWithoutOverlap) {
    VEXLGame work;
    Game& game = Game::instance();
    MainMenu* menu = game.currentMainMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<Mappack*>& packs = game.statistics->mappacks.packs;
    ASSERT_FALSE(packs.empty());

    check("main.rml", "main page");
    MainMenu::showOptions(nullptr, menu);
    check("options.rml", "options page");
    menu->showCredits();
    check("credits.rml", "credits page");

    // The widest percentage: every map of the first pack finished, on disk,
    // where the pack list reads it.
    for (MapData* map : packs[0]->loadMaps(false, false)) {
        map->completed = true;
        map->perfect = true;
        map->unlocked = true;
        map->save();
    }
    packs[0]->save();
    MainMenu::showPackList(nullptr, menu);
    check("mappacks.rml", "pack list");

    // Every pack's map list with locked and unlocked maps and every kind of
    // rating: perfect, all three, two, one and none.
    for (Mappack* pack : packs) {
        const std::vector<MapData*>& maps = pack->loadMaps(false, false);
        for (std::size_t i = 0; i < maps.size(); ++i) {
            MapData& map = *maps[i];
            map.unlocked = i % 6 != 5;
            map.perfect = i % 6 == 0;
            map.leader_saved = i % 6 == 1 || i % 6 == 2;
            map.dogs_saved = i % 6 == 1 || i % 6 == 3;
            map.bone_saved = i % 6 == 1;
        }
        game.currentMappack = pack;
        MainMenu::showMainPage(nullptr, menu); // a page never replaces itself
        game.update();
        menu->showMapList();
        check("maps.rml", "map list of " + pack->name);
    }
    MainMenu::showMainPage(nullptr, menu);

    for (const char* hud : {"ingame_overlay_button.rml", "ingame_overlay_gamepad.rml"}) {
        zr_Entity* entity = attach(documentEntity(hud));
        check(hud, "HUD");
        close(entity);
    }

    {
        IngameMenu pause;
        pause.showOverlay(false);
        check("ingame_pause.rml", "pause menu");
        close(pause.document);
        pause.document = nullptr;
    }

    // The level-end screen of a won run, built as the level's menu builds it.
    zr_Entity* end = documentEntity("ingame_end.rml");
    end->setProperty("zr_rocket.fragment", zr_PropertyValue(std::string("score.fragment.rml")));
    end->addComponent(new zr_RocketContainerComponent);
    attach(end);
    end->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false)
                         .addArgument("id", zr_PropertyValue(std::string("next-button")))
                         .addArgument("rml", zr_PropertyValue(std::string("<button id=\"next\">Next</button>"))));
    check("ingame_end.rml", "level end");
    close(end);

    // The loading scene's document holds no text: the loading picture over the whole screen.
    {
        zr_Entity* scene = attach(game.getLoadingScene());
        game.update();
        zrui::ElementDocument* document = loaded("loading.rml");
        ASSERT_NE(document, nullptr) << "the loading scene shows no loading.rml";
        checked.insert("loading.rml");
        const Rect screen{0.0f, 0.0f, static_cast<float>(vexl::getScreenWidth()),
                          static_cast<float>(vexl::getScreenHeight())};
        EXPECT_TRUE(boxOf(document).contains(screen) && screen.contains(boxOf(document))) << boxOf(document);
        EXPECT_EQ(document->GetProperty<std::string>("background-image"), "intro/load_level.png");
        zr_EntityManager::instance->getRoot()->removeChild(scene);
        EXPECT_EQ(loaded("loading.rml"), nullptr) << "the loading scene's document leaves with it";
    }

    // No shipped document goes unchecked (the fragments are checked in their lists).
    std::set<std::string> shipped;
    for (const fs::directory_entry& entry : fs::directory_iterator("ui")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".rml" && name.find(".fragment.") == std::string::npos) {
            shipped.insert(name);
        }
    }
    EXPECT_EQ(checked, shipped);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, UiDocumentsGl, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
