#include "fuzz_targets.h"

#include "ogg_av_reader.h"
#include "video_player_probe.h"

#include <vexl/assets.h>
#include <vexl/video_player.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace zr_fuzz {

// A repeat of the previous picture costs one byte of the file and a whole picture of
// decoding, so a few kilobytes can hold minutes of full-HD pictures, each some
// milliseconds' work under the sanitizers: past this many bytes of decoded pictures an
// input has shown what it can, and its reading ends there. Every freed picture stays in the
// sanitizer's quarantine, so the budget is what an input adds to the process: some five
// full-HD pictures keep a kept input under a second and 100 MB under the sanitizers.
constexpr std::size_t pictureBudget = std::size_t(16) << 20;
// A minute of silent sound takes a few kilobytes of the file, and up to 8 channels are decoded
// for each stereo frame they mix to: past this many bytes of decoded sound (some 5 seconds of
// 48 kHz stereo) an input has shown what it can as well.
constexpr std::size_t soundBudget = std::size_t(2) << 20;

// The intro clip, read as the decoder's worker reads it: headers, then every picture and
// sound packet to the end of the stream (or of the picture or sound budget). The seeds are
// tiny clips of the kit tests' clip writer (tests/kits/video/test_clip.h): picture and sound,
// picture only with a repeated picture, sound only.
bool runVideoClip(std::string_view input)
{
    std::istringstream in{std::string(input)};
    zrvideo::OggAvReader reader(in);
    if (!reader.readHeaders()) {
        return false;
    }
    std::size_t pictureBytes = 0;
    std::size_t soundBytes = 0;
    do {
        while (soundBytes < soundBudget) {
            const auto packet = reader.nextPacket();
            if (!packet) {
                break;
            }
            soundBytes += packet->samples.size() * sizeof(float);
        }
        while (pictureBytes < pictureBudget) {
            const auto frame = reader.nextFrame();
            if (!frame) {
                break;
            }
            pictureBytes += frame->pixels.size();
        }
    } while (pictureBytes < pictureBudget && soundBytes < soundBudget && reader.feed());
    return true;
}

// The intro clip played as the intro plays it, without a window: the player is made over
// the clip (the decoder's worker starts, the first picture and sound are awaited, the
// sound source opens on OpenAL's null output), then each drawn frame's playback runs on a
// clock of its own (the start rule, the choice of due pictures, which are dropped instead of
// uploaded, and the sound fed to OpenAL) until the player reports the end or a bounded
// number of frames has passed; the player then goes, stopping a worker that may still be
// decoding or waiting with a full queue. Only the GL upload and drawing are left out. The
// seeds are those of video_clip that have a picture (a clip without one cannot start).
bool runVideoPlayer(std::string_view input)
{
    // OpenAL's null output needs no sound card; a setting of the caller's own stays.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path folder = scratch() / "video";
    writeFile(folder / "clip.ogv", input);
    vexl::setPrefix(folder.string() + "/");

    double now = 0;
    std::optional<vexl::VideoPlayer> player;
    try {
        player.emplace("clip.ogv", [&now] { return now; });
    } catch (const std::runtime_error&) {
        return false; // a clip that cannot start, or sound of more than 8 channels
    }

    using Probe = vexl::detail::VideoPlayerProbe;
    // Seconds between drawn frames: steady frames, a repeat at the same instant, and stalls
    // long enough to drop late pictures.
    constexpr double steps[] = {1.0 / 60, 1.0 / 60, 0.0, 0.5, 1.0 / 30, 3.0};
    // The worker decodes as fast as pictures are taken, up to a full queue, and a clip of
    // repeated full-HD pictures takes some milliseconds a picture: play ends once the
    // pictures taken and queued reach the budget. The clock is a backstop for a worker that
    // neither decodes nor ends.
    const std::size_t picture = std::size_t(player->getWidth()) * std::size_t(player->getHeight()) * 3 / 2;
    std::size_t taken = 0;
    const auto decoded = [&] { return (taken + Probe::queuedFrames(*player)) * picture; };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (std::size_t frame = 0; frame < 600 && !player->finished() && decoded() < pictureBudget &&
                                std::chrono::steady_clock::now() < end;
         ++frame) {
        // The worker runs on its own; waiting for its next picture (or its end, or its wait for
        // sound to be taken) keeps what a step sees from depending on how fast the machine decodes.
        while (Probe::queuedFrames(*player) == 0 && !Probe::decoderDone(*player) && !Probe::decoderWaiting(*player) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::yield();
        }
        const std::size_t queued = Probe::queuedFrames(*player);
        try {
            Probe::advanceWithoutDrawing(*player);
        } catch (const std::runtime_error&) {
            return false; // sound that comes only after the start, refused as the constructor refuses it
        }
        // Pictures shown or dropped; one the worker added meanwhile makes this a little short.
        taken += queued - std::min(queued, Probe::queuedFrames(*player));
        now += steps[frame % std::size(steps)];
    }
    return true;
}

} // namespace zr_fuzz
