/*
 * Gives element tests a running UI library whose input, files, drawing and time are under the
 * test's control. The constructor installs the interfaces before Initialise, then registers the
 * elements and creates the context; the destructor undoes this in reverse. Tests load documents
 * from memory and move engineSeconds to advance the engine clock.
 */
#pragma once

#include "MemoryFileInterface.h"
#include "RecordingRenderInterface.h"
#include "zr_engine/src/zr_game.h"
#include "zr_rocket/elements/ui_element_scroll.h"
#include "zr_rocket/elements/ui_element_tween.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zr_test {

// The UI kit started with the custom elements, a 1280 x 720 context, the
// library clock in system.time and the engine clock in engineSeconds.
class ElementFixture : public ::testing::Test {
protected:
    ElementFixture() {
        // The source captures this, so the destructor has to replace it. Time starts at 1000 s:
        // engineSeconds of 0.5 reads as 1000.5 s.
        zr_Game::setClockSource([this] {
            return std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(1000.0 + engineSeconds)));
        });
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
        zrui::SetRenderInterface(&render);
        zrui::Initialise();
        UIElementScroll::registerElement();
        UIElementTween::registerElement();
        UIElementTween::screenWidth = [] { return 1280.0; };
        context = zrui::CreateContext("main", {1280, 720});
    }
    ~ElementFixture() override {
        // The references to the documents go first, then the context's, and both before Shutdown.
        // The interfaces are members, destroyed after this body, so they still exist during
        // Shutdown.
        for (zrui::ElementDocument* document : documents) {
            document->RemoveReference();
        }
        context->RemoveReference();
        zrui::Shutdown();
        UIElementTween::screenWidth = vexl::getScreenWidth;
        zr_Game::setClockSource({});
    }
    zrui::ElementDocument* load(const std::string& body, const std::string& style = "") {
        // The number is the count of documents loaded so far, so the first is ui/doc0.rml and the
        // second ui/doc1.rml, and neither replaces the other's file.
        const std::string path = "ui/doc" + std::to_string(documents.size()) + ".rml";
        files.Add(path, "<rml><head><style>" + style + "</style></head><body>" + body + "</body></rml>");
        zrui::ElementDocument* document = context->LoadDocument(path);
        EXPECT_NE(document, nullptr);
        document->Show();
        documents.push_back(document);
        context->Update();
        return document;
    }

    double engineSeconds = 0.0;
    zrui::testing::TestSystemInterface system;
    zrui::testing::MemoryFileInterface files;
    zrui::testing::RecordingRenderInterface render;
    zrui::Context* context = nullptr;
    std::vector<zrui::ElementDocument*> documents;
};

// Counts the events of one type that reach the element it listens on.
struct EventCounter : zrui::EventListener {
    void ProcessEvent(zrui::Event&) override { ++count; }
    int count = 0;
};

} // namespace zr_test
