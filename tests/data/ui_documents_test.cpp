// The shipped UI documents through the UI module: the module refuses a document when the UI kit
// finds its file or a style sheet it links damaged, so every page must load without an error.
#include "rocket_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
