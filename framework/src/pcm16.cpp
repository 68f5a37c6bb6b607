/*
 * Converts float samples one by one, keeping their order and count.
 */
#include "pcm16.h"

#include <cmath>

namespace vexl {

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (float sample : samples) {
        // Tested first: NaN fails both range comparisons and would reach the integer cast, which
        // is undefined for it.
        if (std::isnan(sample)) {
            out.push_back(0);
        } else if (sample < -1.0f) {
            out.push_back(-32767);
        } else if (sample > 1.0f) {
            out.push_back(32767);
        } else {
            out.push_back(static_cast<std::int16_t>(sample * 32767.0f));
        }
    }
    return out;
}

} // namespace vexl
