#pragma once

#include <vexl/video_player.h>
#include <vexl/work.h>

#include <cstdint>
#include <functional>
#include <string>

class PlayerInput;

namespace zr {

// The intro clip as the framework's current work. It plays until it ends or the
// player skips it (Escape, the first mouse button, jump or bark); then picture
// and master volume fade out together by 0.03 a step, and the step after the
// picture is black stops the framework's loop (vexl::quit). Main thread only.
class Video : public vexl::Work {
public:
    // Opens the clip (the video player's errors) and fits it to the canvas.
    // Jump and bark are asked of the game's player input; the first ask builds
    // the game (Game::instance).
    explicit Video(const std::string& fileName);
    // The same with the player input that playerInput reaches, called only
    // when the skip test gets that far.
    Video(const std::string& fileName, std::function<PlayerInput&()> playerInput);

    // The skip test while playing; one fade step while fading; nothing once a
    // quit is signalled.
    void step() override;
    // The clip under a black veil of the overlay alpha.
    void draw() override;

    // The veil's alpha: 0 while fade is 1, 255 only once it is 0.
    std::uint8_t overlayAlpha() const;

    vexl::VideoPlayer player;
    // Uniform drawing scale that fits the clip into the canvas.
    double videoScale = 1.0;
    bool fading = false;
    // 1 at the start, 0 at the end of the fade.
    float fade = 1.0f;

private:
    bool skipRequested();

    std::function<PlayerInput&()> playerInput;
};

} // namespace zr
