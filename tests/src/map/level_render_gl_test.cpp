// What a player sees of every shipped map: the level loads behind the loading
// scene, one loader stage per step, and shows all its pictures once the scene has
// left; the leader in view and not hidden by the scenery, and no screen edge left
// in the clear colour.

#include "level_harness/level_harness.h"
#include "level_harness/shipped_maps.h"

#include "game/game.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/components/zr_polygon_component.h"
#include "zr_entity/src/components/zr_texture_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"
#include "zr_spine/src/components/zr_spine_component.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <vexl/opengl.h>
#include <zrspine/skeleton.h>

#include <cstddef>
#include <initializer_list>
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

// Draws the game's frame as the run loop does and presents it, unread.
void drawUnreadFrame() {
    Game::instance().draw();
    vexl::swapBuffers();
}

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

// The pictures that registered graphics components would be drawn without: images whose
// texture page has not loaded and skeleton components whose skeleton has not arrived.
std::string missingPictures() {
    std::ostringstream text;
    const auto image = [&text](const zr_GfxResource* picture) {
        if (picture != nullptr && (picture->texture == nullptr || !picture->texture->sprite)) {
            text << picture->name << " ";
        }
    };
    for (zr_GfxComponent* component : zr_GFXManager::instance->getComponents()) {
        if (const auto* texture = dynamic_cast<const zr_TextureComponent*>(component)) {
            image(texture->getImage());
        } else if (const auto* polygon = dynamic_cast<const zr_PolygonComponent*>(component)) {
            for (const zr_GfxResource* picture :
                 {polygon->getFillTexture(), polygon->getTopTexture(), polygon->getBottomTexture(),
                  polygon->getLeftTexture(), polygon->getRightTexture(), polygon->getTopLeftTexture(),
                  polygon->getTopRightTexture(), polygon->getBottomLeftTexture(), polygon->getBottomRightTexture()}) {
                image(picture);
            }
        } else if (const auto* spine = dynamic_cast<const zr_SpineComponent*>(component)) {
            if (spine->getSkeleton() == nullptr) {
                text << "a skeleton ";
            }
        }
    }
    return text.str();
}

class ShippedMapRenderGl : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMapRenderGl, LoadsBehindTheLoadingSceneThenShowsTheWholeLevelAndItsLeader) {
    constexpr int steps = 300;
    // The camera's opening ease, from the view at the leader to the framing of the herd.
    constexpr int easeSteps = LevelHarness::stepsPerSecond;
    const std::string map = GetParam();
    const InputScript script = InputScript::read(inputScriptFor(map));
    LevelHarness harness(ZR_TEST_DATA_DIR);
    const auto statistics = std::make_unique<Statistics>(); // the trophy records, so trophies are built
    Game::instance().statistics = statistics.get();
    const zr_Entity& loadingScene = *Game::instance().getLoadingScene();
    ASSERT_FALSE(loadingScene.getChildren().empty()) << "the shipped loading scene is empty";

    const auto lookAtLeader = [&map](const Map& level, const Frame& frame, const std::string& moment) {
        const std::vector<Quenvik*> leaders = level.leaders();
        ASSERT_FALSE(leaders.empty()) << map << " " << moment;
        const Quenvik& leader = *leaders.front();
        EXPECT_GT(differingPixels(frame, drawFrameWithoutLeader(leader)), 0u)
            << map << " " << moment << ": the leader at (" << leader.x << ", " << leader.y
            << ") is out of view or hidden";
    };
    std::int32_t firstQueued = 0; // after the first step, whose stage left every loader queued
    std::int32_t queued = 0;      // after the last step
    bool covered = false;         // the loading scene covered some frame
    int shown = -1;               // the step after which the first frame without the loading scene was drawn
    int looked = 0;
    // The run loop draws a frame after every step; the loading scene joins the scene after a frame
    // that finds resources queued and leaves it after one that finds the queue empty. A leader that
    // reaches its goal early is looked at as it enters it.
    harness.play("xml/" + map, script, steps, [&](int step, const Map& level, const LevelOutcome&) {
        const std::int32_t now = zr_Resource::instance->getQueueSize();
        if (step == 0) {
            firstQueued = now;
            EXPECT_GT(now, 0) << map << ": the level's pictures and skeletons load through the queue";
        } else {
            EXPECT_GE(now, queued - 1) << map << " step " << step << ": more than one loader left in a step";
        }
        queued = now;
        const bool entering = !level.leaders().empty() && level.leaders().front()->removeFlag;
        if (shown < 0) {
            const bool coveredNow = loadingScene.getParent() != nullptr;
            if (coveredNow == covered) {
                drawUnreadFrame(); // before the loading scene joins, and while it stays
                return;
            }
            const Frame frame = drawFrame();
            if (coveredNow) {
                covered = true;
                EXPECT_EQ(clearEdges(frame), "") << map << ": the loading scene leaves edge pixels in the clear colour";
            } else {
                shown = step;
                EXPECT_GE(shown, 2 * firstQueued) << map << ": every loader takes two steps";
                EXPECT_EQ(clearEdges(frame), "") << map << " as the loading scene leaves: edge pixels in the clear colour";
                EXPECT_EQ(missingPictures(), "") << map << " as the loading scene leaves: pictures not loaded";
            }
        } else if (looked == 0 && (step == shown + easeSteps || entering)) {
            const Frame frame = drawFrame();
            lookAtLeader(level, frame, "a second after the loading scene left");
            EXPECT_EQ(clearEdges(frame), "") << map << " a second after the loading scene left";
            ++looked;
        } else if (looked == 1 && (step == steps - 1 || entering)) {
            const Frame frame = drawFrame();
            lookAtLeader(level, frame, "after " + std::to_string(step + 1) + " steps");
            EXPECT_EQ(clearEdges(frame), "") << map << " after " << step + 1 << " steps";
            ++looked;
        }
    });
    EXPECT_TRUE(covered) << map << ": the loading scene never covered the level's start";
    EXPECT_EQ(looked, 2) << map << ": the level ended before the leader was looked at";
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedMapRenderGl, ::testing::ValuesIn(shippedMaps()), shippedMapTestName);

} // namespace
