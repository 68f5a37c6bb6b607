/*
 * Binary-searches ascending key times for the last key at or before a time.
 */
#include "zrspine/timeline.h"

#include <algorithm>

namespace zrspine {

std::size_t Timeline::frameAt(float time) const
{
    const auto it = std::upper_bound(times_.begin(), times_.end(), time);
    // A time before the first key also gives 0.
    return it == times_.begin() ? 0 : static_cast<std::size_t>(it - times_.begin()) - 1;
}

} // namespace zrspine
