/*
 * Plays the intro clip and checks that Escape, the mouse, jump, bark and the clip's own end lead
 * to one and the same fade, which veils the picture, lowers the master volume and at last stops
 * the loop. The tests drive it by hand: they queue an SDL event, let the input take it in with
 * nextStep, then step the video. Volume and the request to quit are global engine state, so they
 * are put back after use.
 */
#include "game/video.h"

#include "player_input_rig.h"
#include "pixel_readback.h"

#include <vexl/app.h>
#include <vexl/assets.h>
#include <vexl/audio.h>
#include <vexl/drawing_state.h>
#include <vexl/input.h>
#include <vexl/loop.h>
#include <vexl/opengl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr_test::pushKey;

// The shipped intro (640 × 360) on a 320 × 180 window whose canvas is 1280 × 720 units.
class VideoTest : public ::testing::Test {
protected:
    VideoTest() {
        // 180 / 720 is 0.25, and 320 / 0.25 gives the 1280 units of width.
        vexl::setScaleFactor(180 / 720.0);
        vexl::resetMatrixState();
        vexl::setPrefix(std::string(ZR_TEST_DATA_DIR) + "/");
        vexl::setVolume(1.0f);
    }
    ~VideoTest() override {
        vexl::setPrefix("");
        vexl::setVolume(1.0f);
        vexl::setScaleFactor(1.0);
    }

    std::unique_ptr<zr::Video> makeVideo() {
        // The callback counts how often the video asks for the player input, which shows whether a
        // skip was decided before or after that question. It captures the fixture, so the video
        // must not outlive it.
        return std::make_unique<zr::Video>("intro/intro.ogv", [this]() -> PlayerInput& {
            ++inputAsked;
            return *rig.player;
        });
    }
    void nextStep() { rig.input().update(); }

    // Fading steps until the loop is told to stop (at most 100); the master
    // volume after each.
    std::vector<float> fadeOut(zr::Video& video) {
        std::vector<float> volumes;
        // The cap keeps a fade that never ends from hanging the test; a full one takes 35 steps.
        while (vexl::running() && volumes.size() < 100) {
            video.step();
            volumes.push_back(vexl::getVolume());
        }
        return volumes;
    }

    zr_test::PlayerInputRig rig{320, 180};
    int inputAsked = 0;
};

// 1.0, 0.97, 0.94 … with the picture, 0 in the step that stops the loop.
void expectFullFade(const std::vector<float>& volumes) {
    // Steps 0 to 33 give 1.0 down to 0.01; one more 0.03 would pass below zero, so the 35th value
    // is 0. A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(volumes.size(), 35u);
    for (std::size_t i = 0; i + 1 < volumes.size(); ++i) {
        EXPECT_NEAR(volumes[i], 1.0 - 0.03 * static_cast<double>(i), 1e-5) << "step " << i;
    }
    EXPECT_EQ(volumes.back(), 0.0f);
}

TEST_F(VideoTest, EscapeFadesPictureAndVolumeThenStopsTheLoop) {
    auto video = makeVideo();
    // 1280 / 640 and 720 / 360 are both 2.
    EXPECT_DOUBLE_EQ(video->videoScale, 2.0) << "the clip fits the canvas";
    EXPECT_FALSE(video->fading);
    EXPECT_EQ(video->fade, 1.0f);
    EXPECT_EQ(video->overlayAlpha(), 0);

    video->step();
    EXPECT_FALSE(video->fading);
    EXPECT_EQ(inputAsked, 1) << "no skip: jump and bark were asked";
    // The clip fades in from black; it shows through the clear veil soon after.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Rgb centre{0, 0, 0};
    while (centre == Rgb{0, 0, 0} && std::chrono::steady_clock::now() < limit) {
        video->draw();
        // The middle of the 320 x 180 window, read before the swap because the back buffer's
        // content is undefined after it.
        centre = pixel(160, 90);
        vexl::swapBuffers();
    }
    ASSERT_NE(centre, (Rgb{0, 0, 0})) << "the clip never showed";
    // A clip that had already ended would start the fade itself, and Escape would prove nothing.
    ASSERT_FALSE(video->player.finished());

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    nextStep();
    video->step();
    EXPECT_TRUE(video->fading);
    EXPECT_EQ(inputAsked, 1) << "Escape skips before the player input is asked";
    EXPECT_EQ(vexl::getVolume(), 1.0f) << "nothing else happens in the skipping step";

    // Presses during the fade change nothing.
    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    nextStep();
    const std::vector<float> volumes = fadeOut(*video);
    expectFullFade(volumes);
    EXPECT_EQ(inputAsked, 1);
    EXPECT_EQ(video->overlayAlpha(), 255);
    video->draw();
    EXPECT_EQ(pixel(160, 90), (Rgb{0, 0, 0})) << "the veil covers the clip";
    // The fade left a request to quit; while it stands, running() is false and a later fadeOut
    // would collect no volumes.
    vexl::cancelQuit();
}

TEST_F(VideoTest, EverySkipSourceStartsTheFade) {
    const struct {
        const char* name;
        std::function<void()> press;
        // The mouse button is seen before the player input is asked, hence 0; jump and bark come
        // through that input, hence 1.
        int inputAsked;
    } sources[] = {
        {"first mouse button",
         [] {
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_LEFT;
             SDL_PushEvent(&e);
         },
         0},
        {"jump", [] { pushKey(SDL_KEYDOWN, SDLK_SPACE); }, 1},
        {"bark", [] { pushKey(SDL_KEYDOWN, SDLK_LSHIFT); }, 1},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.name);
        auto video = makeVideo();
        inputAsked = 0;
        s.press();
        nextStep();
        video->step();
        EXPECT_TRUE(video->fading);
        EXPECT_EQ(inputAsked, s.inputAsked);
        // The releases follow so that no button or key stays held into the next row, where it
        // could start the fade in place of that row's own source.
        video.reset();
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&up);
        pushKey(SDL_KEYUP, SDLK_SPACE);
        pushKey(SDL_KEYUP, SDLK_LSHIFT);
        nextStep();
    }
}

TEST_F(VideoTest, AClipThatEndsFadesOutLikeASkippedOne) {
    auto video = makeVideo();
    const auto start = std::chrono::steady_clock::now();
    // Generous: the clip plays on the wall clock, but a loaded machine decodes slowly.
    const auto limit = start + std::chrono::seconds(120);
    while (!video->fading && std::chrono::steady_clock::now() < limit) {
        nextStep();
        video->step();
        video->draw();
        vexl::swapBuffers();
    }
    ASSERT_TRUE(video->fading) << "the four-second clip never finished";
    EXPECT_TRUE(video->player.finished());
    // A clip that failed at once would also count as finished; the lower bound shows that it
    // really played.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    expectFullFade(fadeOut(*video));
    vexl::cancelQuit();
}

TEST_F(VideoTest, AsTheCurrentWorkItEndsTheMainLoopAndIsReleased) {
    vexl::App app("Zandrelo video test");
    std::weak_ptr<zr::Video> watched;
    {
        // The local pointer dies with this scope, leaving the engine as owner, so the weak pointer
        // can tell whether the main loop let the video go.
        std::shared_ptr<zr::Video> video = makeVideo();
        watched = video;
        vexl::setWork(video);
    }
    // Queued without nextStep, since the main loop itself has to take in the event.
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    app.mainLoop();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(vexl::getVolume(), 0.0f);
    EXPECT_FALSE(vexl::running());
    vexl::cancelQuit();
}

} // namespace
