#include "fuzz_targets.h"

#include <vexl/sound_file.h>

#include <cstddef>
#include <stdexcept>

namespace zr_fuzz {

namespace {

// The game lets a file decode to a minute of sound, and more by its size: 20 minutes of music
// are some 210 MB, seconds of work under the sanitizers. An input here has shown what it can
// long before: the same rule with room for some 5 seconds of 48 kHz stereo, whatever the
// input's size, keeps the costliest sound (8 channels of noise, mixed) well under a second.
vexl::SoundLimits fuzzLimits()
{
    vexl::SoundLimits limits;
    limits.freeBytes = std::size_t(1) << 20;
    limits.bytesPerFileByte = 0;
    return limits;
}

} // namespace

// A sound file, decoded whole as the game decodes its sound effects and music, within a
// smaller budget.
bool runSound(std::string_view input)
{
    const std::filesystem::path path = scratch() / "sound/fuzz.ogg";
    writeFile(path, input);
    try {
        const vexl::SoundFile sound(path.string(), fuzzLimits());
    } catch (const std::runtime_error&) {
        return false; // the reader's refusal, naming the file
    }
    return true;
}

} // namespace zr_fuzz
