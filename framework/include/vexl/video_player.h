#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vexl {

namespace detail {
struct VideoPlayerProbe;
} // namespace detail

// Plays an Ogg Theora clip with its Vorbis sound. The picture is a quad of the
// clip's size (times the scale factor) centred at the current modelview
// origin; the sound goes through one OpenAL source at the master volume.
// Picture and sound start together, once the decoder has had 2.5 seconds, has
// filled its queue or has finished; until then the first picture shows and
// nothing sounds. Main thread only.
class VideoPlayer {
public:
    // Reads the asset prefix + filename and waits for the first picture and
    // the first sound. A quit pending (vexl::quitPending: a signal, or the
    // window's close, left queued for the window) ends the waits: without a
    // picture yet the player is finished at once, has size 0 x 0 and draws
    // nothing. Throws std::runtime_error "Failed to start decoding "
    // + filename + "!" when the file cannot be read or holds no picture,
    // "Unsupported number of channels (" + filename + ")." for sound of more
    // than 8 channels (3 to 8 play mixed to stereo), "Unsupported sample rate
    // (" + filename + ")." for one OpenAL cannot play, and the audio device's
    // errors.
    explicit VideoPlayer(const std::string& filename);
    // The same with clock (seconds) in place of vexl::getTime.
    VideoPlayer(const std::string& filename, std::function<double()> clock);
    // Stops the decoder and frees its frames, the sound buffers and source and
    // the GL objects.
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Picture size in pixels, as the clip declares it.
    int getWidth() const;
    int getHeight() const;

    // Advances playback (start, picture, sound) and draws the current picture.
    // Call once per drawn frame with the window's GL context current. Sound
    // that comes only after the start is refused here as in the constructor.
    void draw();

    // True once the decoder has finished and nothing decoded is left for the
    // player to take (a picture already taken may not have shown yet).
    bool finished() const;

    struct Impl;

private:
    friend struct detail::VideoPlayerProbe;
    std::unique_ptr<Impl> impl_;
};

} // namespace vexl
