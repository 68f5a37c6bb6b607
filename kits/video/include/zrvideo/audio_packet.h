#pragma once

#include <vector>

namespace zrvideo {

// A run of decoded sound.
struct AudioPacket {
    int channels = 0;            // channel count
    int rate = 0;                // sample rate in Hz; a header's claim beyond an int reads as one below 1
    int frames = 0;              // samples per channel
    std::vector<float> samples;  // frames x channels values, channels interleaved, nominally -1 .. 1

    // How long it plays; 0 without a rate.
    double seconds() const { return rate > 0 ? double(frames) / rate : 0.0; }
};

}  // namespace zrvideo
