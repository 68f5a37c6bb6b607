#pragma once

#include "engine_test_support.h"
#include "render_test_support.h"
#include "zr_camera/zr_camera.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zr_test {

// Settings, a renderer over a recording sink and the camera, in start-up order.
class RenderFixture : public ::testing::Test {
protected:
    // settings: group name to the body of its file.
    void start(const std::map<std::string, std::string>& settings = {}) {
        for (const auto& [group, body] : settings) {
            dir.write("zr_persistence/" + group + ".xml", "<Persistence>" + body + "</Persistence>");
        }
        auto recording = std::make_unique<RecordingSink>();
        sink = recording.get();
        modules.emplace(std::move(recording));
    }
    ~RenderFixture() override { stop(); }
    // Deletes what start made, so that a test can start again.
    void stop() { modules.reset(); }

    zr_Render& render() { return *zr_Render::instance; }
    zr_Camera& camera() { return *zr_Camera::instance; }

    TempWorkingDir dir;
    std::optional<RenderModules> modules;
    RecordingSink* sink = nullptr;
};

} // namespace zr_test
