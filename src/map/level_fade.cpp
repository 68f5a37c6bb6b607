#include "map/level_fade.h"

#include <vexl/clock.h>
#include <vexl/color.h>
#include <vexl/drawing_state.h>
#include <vexl/input.h>
#include <vexl/loop.h>
#include <vexl/opengl.h>
#include <vexl/primitives.h>
#include <vexl/sprite.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace {
constexpr const char* picturePath = "intro/load_level";
constexpr int frames = 20;
constexpr double alphaStep = 0.05;
constexpr double frameSeconds = 1.0 / 60.0;
} // namespace

void showLevelFade() {
    // Only a picture: without it the level starts unfaded.
    std::unique_ptr<vexl::Sprite> loaded;
    try {
        loaded = std::make_unique<vexl::Sprite>(picturePath);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "No level fade: %s\n", error.what());
        return;
    }
    vexl::Sprite& picture = *loaded;
    const vexl::Rgba spriteColor = vexl::getSpriteColor();
    const vexl::Vec2 screen = vexl::getScreenSize();
    picture.setPos(-screen.x / 2, -screen.y / 2);
    const float scaleX = static_cast<float>(screen.x / picture.getWidth());
    const float scaleY = static_cast<float>(screen.y / picture.getHeight());
    // A quit asked for meanwhile ends the fade at its next frame. The main
    // menu's Start then starts no level (MainMenu::onStart asks
    // vexl::quitPending); the level menus go on as after a whole fade.
    for (int frame = 0; frame < frames && !vexl::quitPending(); ++frame) {
        const double start = vexl::getTime();
        const int alpha = std::clamp(static_cast<int>(frame * alphaStep * 255), 0, 255);
        vexl::setColor(0, 0, 0, 255);
        vexl::drawRect(-screen.x / 2, -screen.y / 2, screen.x, screen.y);
        vexl::setSpriteColor(255, 255, 255, static_cast<unsigned char>(alpha));
        picture.drawScaled(scaleX, scaleY, nullptr);
        vexl::swapBuffers();
        vexl::updateInput();
        const double left = frameSeconds - (vexl::getTime() - start);
        if (left > 0) {
            vexl::sleep(static_cast<int>(left * 1000));
        }
    }
    vexl::setSpriteColor(spriteColor.red, spriteColor.green, spriteColor.blue, spriteColor.alpha);
}
