#pragma once

#include "zr_rocket/tween/tween.h"
#include "zr_rocket/tween/tween_argument.h"

#include <cstdint>
#include <utility>
#include <vector>

// Keeps tweens by value in creation order and advances them by the steps its
// owner passes.
class TweenManager {
public:
    // A new tween of the duration, configured by tags each followed by its
    // arguments and ended by TWEEN_END, for example
    //   create(0.5, TWEEN_FLOAT, &x, 10.0, TWEEN_EASING, easing::backInOut, TWEEN_END).
    // Property kinds take the variable's address and its end value (an integer,
    // or a number for TWEEN_FLOAT); TWEEN_DELAY and TWEEN_EASING_PARAM a number;
    // TWEEN_EASING an easing function; TWEEN_ON_START and TWEEN_ON_FINISH a
    // callback taking the tween. The address returned is valid until the list
    // changes. An unknown tag throws std::runtime_error "Unknown type"; the tween
    // stays with what came before it.
    template <class... Arguments>
    Tween* create(double duration, Arguments&&... arguments) {
        return build(duration, {TweenArgument(std::forward<Arguments>(arguments))...});
    }

    // Advances every tween that is neither finished nor paused, in creation
    // order, and removes each once tween as it finishes.
    void update(float step);
    // Empties the list without callbacks; ids keep counting.
    void clear();
    // The tween with the id, or null.
    Tween* find(std::int32_t id);

    const std::vector<Tween>& getTweens() const { return tweens; }

private:
    Tween* build(double duration, const std::vector<TweenArgument>& arguments);

    std::int32_t lastId = 0;
    std::vector<Tween> tweens;
};
