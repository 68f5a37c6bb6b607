/*
 * Maps a track's running time into the animation's range, wrapping when looping and otherwise
 * holding at the end.
 */
#include "zrspine/track_entry.h"

#include <algorithm>
#include <cmath>

namespace zrspine {

float TrackEntry::animationTime() const
{
    if (loop) {
        const float duration = animationEnd - animationStart;
        // fmod by zero would give NaN.
        if (duration == 0.0f)
            return animationStart;
        return std::fmod(trackTime, duration) + animationStart;
    }
    return std::min(trackTime + animationStart, animationEnd);
}

} // namespace zrspine
