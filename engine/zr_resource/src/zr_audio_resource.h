#pragma once

#include <string>

// The resource record of one sound: what the audio module reads of it. The
// resource manager's full record (name, references, listeners, gain, pitch)
// extends this when it arrives.
struct zr_AudioResource {
    std::string fileName; // the Ogg Vorbis file, relative to the data folder
    bool loop = false;
};
