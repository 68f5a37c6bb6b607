// What a player sees of every shipped map: the leader in view and not hidden by
// the scenery, and no screen edge left in the clear colour.

#include "level_harness/level_harness.h"
#include "level_harness/shipped_maps.h"

#include "game/game.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_spine/src/components/zr_spine_component.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <vexl/opengl.h>
#include <zrspine/skeleton.h>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The harness's canvas: the whole 1920 x 1080 window.
constexpr int canvasWidth = 1920;
constexpr int canvasHeight = 1080;
// How many pixels in from each edge are looked at.
constexpr int edgeDepth = 2;

struct Frame {
    std::vector<unsigned char> rgb; // bottom row first, as GL reads it
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(canvasHeight - 1 - y) * canvasWidth + x) * 3];
    }
};

// Draws the game's frame as the run loop does and reads it back before it is presented.
Frame drawFrame() {
    Game::instance().draw();
    Frame frame;
    frame.rgb.resize(static_cast<std::size_t>(canvasWidth) * canvasHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, canvasWidth, canvasHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    vexl::swapBuffers();
    return frame;
}

// The leader's skeleton drawn fully transparent for one frame.
Frame drawFrameWithoutLeader(const Quenvik& leader) {
    zrspine::Skeleton* skeleton = nullptr;
    for (const auto& [id, component] : leader.engineEntity->getComponents()) {
        if (auto* spine = dynamic_cast<zr_SpineComponent*>(component)) {
            skeleton = spine->getSkeleton();
        }
    }
    if (skeleton == nullptr) {
        return drawFrame();
    }
    const float alpha = skeleton->color.a;
    skeleton->color.a = 0.0f;
    Frame frame = drawFrame();
    skeleton->color.a = alpha;
    return frame;
}

std::size_t differingPixels(const Frame& a, const Frame& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2] ? 1 : 0;
    }
    return count;
}

// The edges (top, bottom, left, right) whose outer pixels show the clear colour, black, with how
// many such pixels each has.
std::string clearEdges(const Frame& frame) {
    const auto clear = [&frame](int x, int y) {
        const unsigned char* p = frame.at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    for (int d = 0; d < edgeDepth; ++d) {
        for (int x = 0; x < canvasWidth; ++x) {
            top += clear(x, d) ? 1 : 0;
            bottom += clear(x, canvasHeight - 1 - d) ? 1 : 0;
        }
        for (int y = 0; y < canvasHeight; ++y) {
            left += clear(d, y) ? 1 : 0;
            right += clear(canvasWidth - 1 - d, y) ? 1 : 0;
        }
    }
    std::ostringstream text;
    for (const auto& [name, count] : {std::pair{"top", top}, {"bottom", bottom}, {"left", left}, {"right", right}}) {
        if (count > 0) {
            text << name << " " << count << " ";
        }
    }
    return text.str();
}

class ShippedMapRenderGl : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMapRenderGl, ShowsTheLeaderAndNoClearEdgeAtTheFirstFrameAndAfter300ScriptedSteps) {
    constexpr int steps = 300;
    const std::string map = GetParam();
    const InputScript script = InputScript::read(inputScriptFor(map));
    LevelHarness harness(ZR_TEST_DATA_DIR);
    const auto statistics = std::make_unique<Statistics>(); // the trophy records, so trophies are built
    Game::instance().statistics = statistics.get();

    const auto look = [&map](const Map& level, const std::string& moment) {
        const std::vector<Quenvik*> leaders = level.leaders();
        ASSERT_FALSE(leaders.empty()) << map << " " << moment;
        const Quenvik& leader = *leaders.front();
        const Frame frame = drawFrame();
        const Frame withoutLeader = drawFrameWithoutLeader(leader);
        EXPECT_GT(differingPixels(frame, withoutLeader), 0u)
            << map << " " << moment << ": the leader at (" << leader.x << ", " << leader.y
            << ") is out of view or hidden";
        EXPECT_EQ(clearEdges(frame), "") << map << " " << moment << ": edge pixels in the clear colour";
    };
    int looked = 0;
    // The run loop's first frame follows the level's first step. A leader that reaches its goal
    // before the last step is looked at as it enters it.
    harness.play("xml/" + map, script, steps, [&](int step, const Map& level, const LevelOutcome&) {
        const bool entering = !level.leaders().empty() && level.leaders().front()->removeFlag;
        if (step == 0 || (looked == 1 && (step == steps - 1 || entering))) {
            look(level, step == 0 ? "at the first frame" : "after " + std::to_string(step + 1) + " steps");
            ++looked;
        }
    });
    EXPECT_EQ(looked, 2) << map << ": the level ended before the leader was looked at";
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedMapRenderGl, ::testing::ValuesIn(shippedMaps()), shippedMapTestName);

} // namespace
