/*
 * Runs a clip as a work that ends itself. step first waits for a reason to stop and sets fading;
 * from then on it lowers fade. The master volume and the veil's alpha both come from fade, so
 * sound and picture go down together, and draw only reads that state.
 */
#include "game/video.h"

#include "game/game.h"
#include "game/player_input.h"

#include <vexl/app.h>
#include <vexl/audio.h>
#include <vexl/color.h>
#include <vexl/drawing_state.h>
#include <vexl/input.h>
#include <vexl/loop.h>
#include <vexl/opengl.h>
#include <vexl/primitives.h>

#include <algorithm>
#include <utility>

namespace zr {

namespace {
constexpr float fadeStep = 0.03f;
}

Video::Video(const std::string& fileName)
    : Video(fileName, []() -> PlayerInput& { return *Game::instance().playerInput; }) {}

Video::Video(const std::string& fileName, std::function<PlayerInput&()> input)
    : player(fileName), playerInput(std::move(input)) {
    // A quit while the clip started leaves it without a picture to fit.
    if (player.getWidth() > 0 && player.getHeight() > 0) {
        const vexl::Vec2 canvas = vexl::getScreenSize();
        // The smaller ratio keeps the whole clip visible: 640 by 480 on a 1280 by 720 canvas gives
        // min(1.5, 2) = 1.5.
        videoScale = std::min(canvas.y / player.getHeight(), canvas.x / player.getWidth());
    }
}

bool Video::skipRequested() {
    // Tested before playerInput() is called, since that call can build the game.
    if (player.finished() || vexl::keyPressed(vexl::keyboard::Escape) || vexl::mousePressed(vexl::mouse::Left)) {
        return true;
    }
    PlayerInput& input = playerInput();
    return input.jumpPressed() || input.barkPressed();
}

void Video::step() {
    // The loop ends with this frame; asking for jump would build the game first.
    if (vexl::App::quitSignalled()) {
        return;
    }
    if (!fading) {
        fading = skipRequested();
        return;
    }
    vexl::setVolume(fade);
    // Tested before fade drops: 34 steps take fade from 1 to 0, so the 35th sets volume 0, sees
    // 255 and quits.
    if (overlayAlpha() == 255) {
        vexl::quit();
    }
    fade = std::max(0.0f, fade - fadeStep);
}

std::uint8_t Video::overlayAlpha() const { return static_cast<std::uint8_t>(static_cast<int>((1.0f - fade) * 255)); }

void Video::draw() {
    const vexl::Color black = vexl::colorFromHex(0);
    vexl::setBackgroundColor(black);
    vexl::pushMatrix();
    vexl::scale(videoScale);
    player.draw();
    vexl::setColor(black);
    vexl::pushAlpha(overlayAlpha());
    const vexl::Vec2 canvas = vexl::getScreenSize();
    vexl::drawRect({-canvas.x, -canvas.y}, {2 * canvas.x, 2 * canvas.y});
    vexl::popAlpha();
    vexl::popMatrix();
}

} // namespace zr
