#pragma once

namespace zrvideo {

// Vorbis defines where the channels of 1 to 8 channel streams sound; beyond 8
// their order is the application's, so nothing can mix them.
inline constexpr int maxMixedChannels = 8;

// Mixes `frames` samples of each of `channels` (3 to maxMixedChannels) planes,
// in Vorbis's channel order, into 2 x frames interleaved stereo values at out:
// each front channel goes to its own side, each side or rear channel to its own
// side at -3 dB, the front centre to both at -3 dB, the rear centre (7
// channels) to both at -6 dB, the low-frequency channel to neither. Scaled so
// that channels at full scale give at most full scale.
//   3: L C R          4: FL FR RL RR          5: FL C FR RL RR
//   6: FL C FR RL RR LFE                      7: FL C FR SL SR RC LFE
//   8: FL C FR SL SR RL RR LFE
void mixToStereo(const float* const* planes, int channels, int frames, float* out);

}  // namespace zrvideo
