#pragma once
// A started kit with one 1280 x 720 context over in-memory files and a recording renderer.
#include "MemoryFileInterface.h"
#include "RecordingRenderInterface.h"
#include "zrui/Zrui.h"

#include <gtest/gtest.h>

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
        zrui::SetRenderInterface(&render);
        ASSERT_TRUE(zrui::Initialise());
        context = zrui::CreateContext("main", {1280, 720});
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        for (zrui::ElementDocument* doc : held)
            doc->RemoveReference();
        if (context)
            context->RemoveReference();
        zrui::Shutdown();
    }
    // Loads markup as a shown document; the fixture releases it at the end.
    zrui::ElementDocument* Load(const std::string& path, const std::string& rml) {
        files.Add(path, rml);
        zrui::ElementDocument* doc = context->LoadDocument(path);
        if (doc) {
            doc->Show();
            held.push_back(doc);
        }
        return doc;
    }
    zrui::ElementDocument* LoadBody(const std::string& body, const std::string& rcss = "") {
        const std::string path = "ui/doc" + std::to_string(++bodies) + ".rml";
        return Load(path, "<rml><head><style>" + rcss + "</style></head><body>" + body + "</body></rml>");
    }

    zrui::testing::TestSystemInterface system;
    zrui::testing::MemoryFileInterface files;
    zrui::testing::RecordingRenderInterface render;
    zrui::Context* context = nullptr;
    std::vector<zrui::ElementDocument*> held;
    int bodies = 0; // documents made by LoadBody in this test, which name them
};
