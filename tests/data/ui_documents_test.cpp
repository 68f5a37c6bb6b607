// The shipped UI documents through the UI module: the module refuses a document when the UI kit
// finds its file or a style sheet it links damaged, so every page must load without an error.
#include "rocket_test_support.h"

#include <gtest/gtest.h>

#include <zrui/Zrui.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace {

TEST(ShippedUiDocuments, EveryPageLoadsThroughTheUiModule) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR); // the game runs in its data folder
    {
        zr_test::ScopedTraits traits;
        zr_Rocket rocket(std::make_unique<zr_test::FakeRocketPlatform>());
        std::uint32_t id = 0;
        int pages = 0;
        for (const auto& entry : std::filesystem::directory_iterator("ui")) {
            const std::string name = entry.path().filename().string();
            // Fragments are markup for a container's items, not documents.
            if (entry.path().extension() != ".rml" || name.find(".fragment.") != std::string::npos) {
                continue;
            }
            ++pages;
            try {
                EXPECT_NE(rocket.loadDocument(++id, name), nullptr) << name;
            } catch (const std::runtime_error& error) {
                ADD_FAILURE() << error.what();
            }
        }
        EXPECT_GT(pages, 0);
    }
    std::filesystem::current_path(previous);
}

// Tab goes round the entries of the shipped lists that can be played and the
// "back" button: locked packs and maps, which take no click, take no focus.
TEST(ShippedUiDocuments, LockedListEntriesTakeNoFocus) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    {
        zr_test::ScopedTraits traits;
        zr_Rocket rocket(std::make_unique<zr_test::FakeRocketPlatform>());
        zrui::ElementDocument* document = rocket.loadDocument(1, "mappacks.rml");
        ASSERT_NE(document, nullptr);
        // Entries as the pack list's and the map list's fragments make them.
        document->GetElementById("container")->SetInnerRML(
            "<div class='entry'><button id='mappack' class='a'>open pack</button></div>"
            "<div class='entry'><button id='mappack' class='em1_5 disabled'>locked pack</button></div>"
            "<div class='entry'><button id='map' class='a'>open map</button></div>"
            "<div class='entry'><button id='nix' class='disabled'>locked map</button></div>");
        rocket.getContext()->Update();
        std::set<std::string> focused;
        for (int tab = 0; tab < 8; ++tab) {
            document->FocusNext(false);
            const zrui::Element* focus = rocket.getContext()->GetFocusElement();
            ASSERT_NE(focus, nullptr);
            focused.insert(focus->GetInnerRML());
        }
        EXPECT_EQ(focused, (std::set<std::string>{"open pack", "open map", "Back"}));
    }
    std::filesystem::current_path(previous);
}

} // namespace
