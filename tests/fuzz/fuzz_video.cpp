#include "fuzz_targets.h"

#include "ogg_av_reader.h"

#include <sstream>
#include <string>

namespace zr_fuzz {

// The intro clip, read as the decoder's worker reads it: headers, then every picture and
// sound packet to the end of the stream. The seeds are tiny clips of the kit tests' clip
// writer (tests/kits/video/test_clip.h): picture and sound, picture only with a repeated
// picture, sound only.
bool runVideoClip(std::string_view input)
{
    std::istringstream in{std::string(input)};
    zrvideo::OggAvReader reader(in);
    if (!reader.readHeaders()) {
        return false;
    }
    do {
        while (reader.nextPacket()) {
        }
        while (reader.nextFrame()) {
        }
    } while (reader.feed());
    return true;
}

} // namespace zr_fuzz
