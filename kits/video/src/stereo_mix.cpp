/*
 * Folds sound of several channels, one array each, into interleaved stereo. A table picked by
 * channel count gives each channel's share of both sides, and the shares are scaled down before
 * the samples are summed.
 */
#include <zrvideo/stereo_mix.h>

#include <array>
#include <cassert>

namespace zrvideo {

namespace {

struct Gains {
    float left;
    float right;
};

constexpr float h = 0.70710678f;  // -3 dB

// Each channel's share of the left and right output, by channel count.
constexpr std::array<Gains, maxMixedChannels> layout(int channels) {
    switch (channels) {
    case 3:
        return {{{1, 0}, {h, h}, {0, 1}}};
    case 4:
        return {{{1, 0}, {0, 1}, {h, 0}, {0, h}}};
    case 5:
        return {{{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}}};
    case 6:
        // The sixth channel has no share in either side, so it is not heard; entries beyond the
        // channel count are zero as well.
        return {{{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}}};
    case 7:
        return {{{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h * h, h * h}, {0, 0}}};
    default:
        return {{{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}}};
    }
}

}  // namespace

void mixToStereo(const float* const* planes, int channels, int frames, float* out) {
    assert(channels >= 3 && channels <= maxMixedChannels);
    std::array<Gains, maxMixedChannels> gains = layout(channels);
    // Both sides get the same total, so one scale serves both.
    float total = 0;
    for (int channel = 0; channel < channels; ++channel) {
        total += gains[std::size_t(channel)].left;
    }
    // Dividing by the total makes each side's shares add up to 1, so input within -1 to 1 stays
    // there, rounding aside. For three channels the total is about 1.707, giving shares of about
    // 0.586 and 0.414.
    for (Gains& gain : gains) {
        gain.left /= total;
        gain.right /= total;
    }
    for (int i = 0; i < frames; ++i) {
        float left = 0;
        float right = 0;
        for (int channel = 0; channel < channels; ++channel) {
            const float sample = planes[channel][i];
            left += gains[std::size_t(channel)].left * sample;
            right += gains[std::size_t(channel)].right * sample;
        }
        *out++ = left;
        *out++ = right;
    }
}

}  // namespace zrvideo
