#include "fuzz_targets.h"

#include <vexl/sound_file.h>

#include <stdexcept>

namespace zr_fuzz {

// A sound file, decoded whole as the game decodes its sound effects and music.
bool runSound(std::string_view input)
{
    const std::filesystem::path path = scratch() / "sound/fuzz.ogg";
    writeFile(path, input);
    try {
        const vexl::SoundFile sound(path.string());
    } catch (const std::runtime_error&) {
        return false; // the reader's refusal, naming the file
    }
    return true;
}

} // namespace zr_fuzz
