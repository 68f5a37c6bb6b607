/*
 * Turns keys, touches and controllers into steering, jump, bark, pause and menu queries. The
 * screen size must be bound and update called before the queries of a step, because the regions of
 * input method 4 are tested against the positions copied there; the other methods read touches
 * from the engine input module directly. Steering, jumping and barking try their sources in a
 * fixed order, and the first that answers wins. Drags and latches keep state between calls, so
 * asking such a query can change its next answer.
 */
#include "game/player_input.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_input/src/zr_input.h"

#include <vexl/controller.h>
#include <vexl/input.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using vexl::controller::Button;

const char* const settingsGroup = "zr_input";
const char* const defaultKeymap = "zr_persistence/default_keymap.xml";

// A drag of touch 0: armed while the touch is up, its start taken at the press.
// One of each for the whole process, as the mouse is.
struct Drag {
    bool armed = true;
    std::int32_t start = 0;
};
// Kept apart because steering stores an x and jumping a y, and each query arms its own drag.
Drag steeringDrag;
Drag jumpDrag;

// A steering drag must leave this much room before it steers, in units.
constexpr std::int32_t dragDeadZone = 30;
// Beyond this a steering drag steers fully.
constexpr std::int32_t dragFull = 100;
// A drag upward longer than this jumps.
constexpr std::int32_t jumpDragLength = 50;
// A steering drag that starts this close to the reference steers nothing at all.
constexpr std::int32_t dragReference = 0;

// Arms the drag while touch 0 is up; takes its start at the first active call.
// False while the touch is up.
bool followDrag(Drag& drag, bool active, std::int32_t position) {
    // Arming needs a call that sees the touch up: a release and new press between two calls go
    // unnoticed, and the old start stays.
    if (!active) {
        drag.armed = true;
        return false;
    }
    if (drag.armed) {
        drag.start = position;
        drag.armed = false;
    }
    return true;
}

// The edge latch shared by the select and stick queries.
bool pollLatch(bool& latch, bool condition) {
    // Only a call that sees the condition false, or resetLatches, clears the latch, so a menu has
    // to keep polling after the release to notice the next press.
    if (!condition) {
        latch = false;
        return false;
    }
    const bool answer = latch;
    latch = true;
    return answer;
}

} // namespace

PlayerInput::PlayerInput() : input(zr_Input::instance) {
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(settingsGroup);
    const std::string keymap = settings.loadValue(settingsGroup, "keymap", defaultKeymap);
    if (input) {
        input->loadKeymap(keymap);
    }
    settings.freeGroup(settingsGroup);
}

// Stores addresses, not values, so a later change of the game's screen size reaches the regions
// without another call.
void PlayerInput::bindScreen(std::int32_t& max, std::int32_t& min, double& s) {
    screenMax = &max;
    screenMin = &min;
    scale = &s;
}

void PlayerInput::update() { touchPositions = vexl::getTouchPositions(); }

void PlayerInput::resetLatches() {
    selectLatch = false;
    stickLatch = false;
}

bool PlayerInput::touchActive(int i) { return input->getTouch(i).state != 0; }

double PlayerInput::steering() {
    if (vexl::keyDown('a') || vexl::keyDown('A')) {
        return -1.0;
    }
    if (vexl::keyDown('d')) {
        return 1.0;
    }
    // Width is 0 until bindScreen has run, which leaves the regions below without a usable size.
    const std::int32_t w = width();
    if (inputMethod == 3) {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            if (!touchActive(i)) {
                continue;
            }
            const auto x = static_cast<std::int32_t>(input->getTouch(i).x);
            // With a width of 480, x below 160 steers left and x above 320 right. A touch in the
            // middle third decides nothing and the next one is tried.
            if (x < w / 3) {
                return -1.0;
            }
            if (x > w / 1.5) {
                return 1.0;
            }
        }
    }
    if (inputMethod == 1) {
        const auto x = static_cast<std::int32_t>(input->getTouch(0).x);
        if (followDrag(steeringDrag, touchActive(0), x)) {
            const std::int32_t start = steeringDrag.start;
            // A start below 30 answers 0 at once, so the controllers further down are not asked
            // either.
            if (std::abs(start - dragReference) < dragDeadZone) {
                return 0.0;
            }
            // For a start of 200, x = 169 gives -1/30, x = 140 gives -1 and x = 100 gives -7/3;
            // from x = 99 on it is exactly -1. Within 30 units of the start neither branch applies
            // and the controllers decide.
            if (start > x + dragDeadZone) {
                return start - x > dragFull ? -1.0 : (x - start + dragDeadZone) / static_cast<double>(dragDeadZone);
            }
            if (start < x - dragDeadZone) {
                return x - start > dragFull ? 1.0 : (x - start - dragDeadZone) / static_cast<double>(dragDeadZone);
            }
        }
    }
    if (inputMethod == 4 && !touchPositions.empty()) {
        // The leftmost sixth of the canvas steers left, the sixth beside it right.
        const double edge = -w * 0.5 / 3;
        // With a width of 480 edge is -80: x below -160 steers left, x from -160 up to -80 right.
        // The test for the outer sixth must come first, since its touches pass the second test as
        // well.
        for (const vexl::Vec2& p : touchPositions) {
            if (p.x < 2 * edge) {
                return -1.0;
            }
            if (p.x < edge) {
                return 1.0;
            }
        }
    }
    const auto controllers = input->getControllers();
    double direction = 0.0;
    for (const auto& c : controllers) {
        // With conflicting buttons the last controller in the list wins, and on a single
        // controller right beats left.
        if (c->down(Button::DPadLeft)) {
            direction = -1.0;
        }
        if (c->down(Button::DPadRight)) {
            direction = 1.0;
        }
    }
    if (direction != 0.0) {
        return direction;
    }
    double stick = 0.0;
    for (const auto& c : controllers) {
        // The sum is not clamped, so two sticks pushed the same way can exceed the range of one.
        stick += c->state(Button::LeftStickX);
    }
    return stick;
}

bool PlayerInput::jumpKeyPressed() {
    // A key answers before the controllers are asked.
    if (input->getDown(zr_DPadUp, 0) != 0.0 || input->getDown(zr_Key1, 0) != 0.0 ||
        vexl::keyPressed(vexl::keyboard::Space)) {
        return true;
    }
    // Every controller is asked for both buttons, so each one's press is reported in this step.
    bool pressed = false;
    for (const auto& c : input->getControllers()) {
        const bool a = c->pressed(Button::A);
        const bool x = c->pressed(Button::X);
        pressed = pressed || a || x;
    }
    return pressed;
}

bool PlayerInput::jumpPressed() {
    // A height of 320 gives 213 in integer arithmetic.
    const std::int32_t upperTwoThirds = height() * 2 / 3;
    if (inputMethod == 3) {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            if (touchActive(i) && static_cast<std::int32_t>(input->getTouch(i).y) < upperTwoThirds) {
                return true;
            }
        }
    }
    if (jumpKeyPressed()) {
        return true;
    }
    if (inputMethod == 1) {
        const auto y = static_cast<std::int32_t>(input->getTouch(0).y);
        // followDrag stands first so that it sees the touch go up and down. From a start of 200, y
        // = 149 jumps and y = 150 does not; the answer stays true while the touch is held up
        // there.
        if (followDrag(jumpDrag, touchActive(0), y) && y + jumpDragLength < jumpDrag.start) {
            return true;
        }
    }
    if (inputMethod == 2) {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            if (touchActive(i)) {
                return true;
            }
        }
    }
    if (inputMethod == 4) {
        // For a height of 320 the band ends at 53.25 below the canvas centre. Touches under it in
        // the right sixth jump; barkPressed takes the strip above it.
        const double band = upperTwoThirds * 0.25;
        const double right = width() / 3.0;
        for (const vexl::Vec2& p : touchPositions) {
            if (p.y > band && p.x > right) {
                return true;
            }
        }
    }
    for (const auto& c : input->getControllers()) {
        // Reads the button's state, not its press, so a held A keeps answering true here, unlike
        // in jumpKeyPressed.
        if (c->state(Button::A) != 0.0f) {
            return true;
        }
    }
    return false;
}

bool PlayerInput::barkKeyPressed() {
    if (vexl::keyPressed(vexl::keyboard::ShiftL) || input->getDown(zr_Key3, 0) != 0.0) {
        return true;
    }
    bool held = false;
    for (const auto& c : input->getControllers()) {
        const bool b = c->down(Button::B);
        const bool y = c->down(Button::Y);
        held = held || b || y;
    }
    return held;
}

bool PlayerInput::barkPressed() {
    if (barkKeyPressed()) {
        return true;
    }
    if (inputMethod == 4) {
        const double band = (height() * 2 / 3) * 0.25;
        const double right = width() / 3.0;
        for (const vexl::Vec2& p : touchPositions) {
            // The same column as the jump region, from the centre line down to the band. Both
            // comparisons with the band are strict, so no touch can jump and bark at once.
            if (p.y > 0.0 && p.y < band && p.x > right) {
                return true;
            }
        }
    }
    return false;
}

bool PlayerInput::pausePressed() {
    if (vexl::keyPressed(vexl::keyboard::Escape)) {
        return true;
    }
    for (const auto& c : input->getControllers()) {
        if (c->pressed(Button::Back) || c->pressed(Button::Start)) {
            return true;
        }
    }
    return false;
}

double PlayerInput::horizontalAxis() {
    const double v = (input->getDown(zr_DPadRight, 0) - input->getDown(zr_DPadLeft, 0)) +
                     (input->getDown(zr_sThumbLRight, 0) - input->getDown(zr_sThumbLLeft, 0));
    // Direction pad and stick add up, so both pushed the same way would give 2 without the clamp.
    return std::clamp(v, -1.0, 1.0);
}

double PlayerInput::verticalAxis() {
    const double v = (input->getDown(zr_DPadUp, 0) - input->getDown(zr_DPadDown, 0)) +
                     (input->getDown(zr_sThumbLUp, 0) - input->getDown(zr_sThumbLDown, 0));
    return std::clamp(v, -1.0, 1.0);
}

bool PlayerInput::pollSelectButton() { return pollLatch(selectLatch, input->getPressed(zr_Key1, 0) != 0.0); }

bool PlayerInput::pollStick() {
    return pollLatch(stickLatch, std::abs(horizontalAxis()) > 0.9 || std::abs(verticalAxis()) > 0.9);
}

bool PlayerInput::arcadeQuitPressed() {
    // The order counts: the first button must already be down when the second reports its press.
    return input->getDown(zr_ShoulderLUp, 0) != 0.0 && input->getPressed(zr_ShoulderLDown, 0) != 0.0;
}
