/*
 * Turns the box gathered from the level's active constraints into a target centre and zoom, moves
 * the view part of the way there and hands the result to the engine camera. The view is held as a
 * top-left corner plus a size. update recomputes that size before it eases the zoom, so within a
 * step the size still belongs to the previous zoom. Level, herd and screen dimensions are read
 * through unowned pointers, which must stay valid while the camera uses them.
 */
#include "camera/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/game.h"
#include "map/map.h"
#include "zr_camera/zr_camera.h"

namespace {

// A creature's collision size: the box holds creature positions (top-left corners).
constexpr double creatureWidth = 32.0;
constexpr double creatureHeight = 64.0;
// The view's bottom stays this far above the level bottom.
constexpr double floorClearance = 900.0;

} // namespace

Camera::Camera() {
    if (Game::exists()) {
        Game& game = Game::instance();
        bindScreen(&game.screenMax, &game.screenMin);
    } else {
        bindScreen(&ownScreenMax, &ownScreenMin);
    }
    // The factor 2 is 1 / 0.5, the starting zoom: a 1280 by 720 screen shows 2560 by 1440 world
    // units.
    viewWidth = 2.0 * *screenMax;
    viewHeight = 2.0 * *screenMin;
}

Camera::~Camera() {
    if (Game::exists()) {
        drawScale = Game::instance().scale;
    }
}

void Camera::setHerd(const std::list<Quenvik*>* creatures) {
    herd = creatures;
}

void Camera::setLevel(const Map* map) {
    level = map;
}

void Camera::bindScreen(const std::int32_t* larger, const std::int32_t* smaller) {
    screenMax = larger;
    screenMin = smaller;
}

void Camera::update() {
    updateViewSize();
    frameHerd();
    applyShake();

    // With zoom 0.5, target 0.9 and easing 0.025, dz is 0.01, and a 2560 wide view shifts by 12.8.
    const double dz = (targetZoom - zoom) * zoomEasing;
    viewPosition.x += viewWidth * 0.5 * dz;
    viewPosition.y += viewHeight * 0.5 * dz;
    zoom += dz;
    drawScale = zoom;

    // Measured after the shake and zoom shifts, so both carry into the easing. At 0.1, a centre at
    // 0 with its target at 100 goes to 10, then 19.
    const Vector2d centre = getCenter();
    const Vector2d next = centre + (targetCentre - centre) * centreEasing;
    viewPosition = next - Vector2d(viewWidth / 2.0, viewHeight / 2.0);

    // Comes after all easing and shaking, so neither can undo the floor limit before the engine
    // camera gets the position.
    keepAboveLevelBottom();

    if (zr_Camera::instance) {
        // The engine takes the negated centre and the reciprocal zoom: 0.5 here becomes 2 there.
        zr_Camera::instance->setPosition(static_cast<float>(-(viewPosition.x + viewWidth / 2.0)),
                                         static_cast<float>(-(viewPosition.y + viewHeight / 2.0)));
        const auto engineZoom = static_cast<float>(1.0 / zoom);
        zr_Camera::instance->setZoom(engineZoom, engineZoom);
    }
}

void Camera::frameHerd() {
    if (herd == nullptr || herd->empty()) {
        // Targets equal to the current state leave the easing nothing to cover; shake and floor
        // limit still apply.
        targetCentre = getCenter();
        targetZoom = zoom;
        return;
    }
    if (level != nullptr) {
        // A copy: a constraint may not change the list, but the level might.
        const std::vector<CameraConstraint*> constraints = level->constraints;
        // Starts from the last step's box, which stays in force when no constraint is active and
        // supplies the heights for an airborne first target.
        FramingBox box = constraintBox;
        bool first = true;
        for (CameraConstraint* constraint : constraints) {
            if (!constraint->active) {
                continue;
            }
            // Restarting from the first active constraint lets the box shrink again; extending
            // alone could only grow it.
            if (first) {
                box = constraint->getBox(box);
                first = false;
            }
            box = constraint->extendBox(box);
        }
        constraintBox = box;
    }

    const double w = constraintBox.maxX + creatureWidth - constraintBox.minX;
    const double h = constraintBox.maxY + creatureHeight - constraintBox.minY;
    // A box 500 wide and 64 high gives 1280 / 1000 = 1.28 and 720 / 464 = 1.55; the smaller, times
    // 0.4, makes the zoom 0.512.
    const double zx = *screenMax / (std::fabs(std::trunc(w)) + marginX);
    const double zy = *screenMin / (std::fabs(std::trunc(h)) + marginY);
    targetZoom = std::min(1.0, 0.4 * std::min(zx, zy));
    targetCentre = Vector2d(constraintBox.minX + w / 2.0, constraintBox.minY + h / 2.0);
}

void Camera::shake(double amplitude, double seconds) {
    shakeAmplitude = amplitude;
    // One second sets 60, which applyShake uses up in 30 steps.
    shakeFrames = seconds * 60.0;
}

void Camera::applyShake() {
    if (shakeFrames > 0.0) {
        const double s = std::sin(shakeFrames);
        viewPosition.x += s * shakeAmplitude;
        viewPosition.y -= s * shakeAmplitude;
        shakeFrames -= 2.0;
    }
}

void Camera::keepAboveLevelBottom() {
    if (level == nullptr || !level->shape) {
        return;
    }
    const CollisionBody& bounds = *level->shape;
    const auto levelBottom = static_cast<float>(bounds.getPosition().y + bounds.getSize().y);
    if (viewPosition.y + viewHeight >= levelBottom - floorClearance) {
        // Y grows downward: with the level bottom at 3000 and a view 1440 high, the corner stops
        // at 660.
        viewPosition.y = levelBottom - viewHeight - floorClearance;
    }
}

void Camera::updateViewSize() {
    viewWidth = *screenMax / zoom;
    viewHeight = *screenMin / zoom;
}

// Uses the current zoom, so right after update it can differ from viewWidth and viewHeight.
Vector2d Camera::getViewSize() const {
    return {*screenMax / zoom, *screenMin / zoom};
}

Vector2d Camera::getBottomRight() const {
    return viewPosition + Vector2d(viewWidth, viewHeight);
}

Vector2d Camera::getCenter() const {
    return viewPosition + Vector2d(viewWidth / 2.0, viewHeight / 2.0);
}

void Camera::centerOn(double x, double y) {
    viewPosition = Vector2d(x - viewWidth / 2.0, y - viewHeight / 2.0);
}

// The next update's frameHerd sets the centre anew, while the easing stays.
void Camera::setTarget(std::int32_t x, std::int32_t y, double easing) {
    targetCentre = Vector2d(x, y);
    centreEasing = easing;
}

void Camera::setTargetZoom(double zoomValue, double easing) {
    targetZoom = zoomValue;
    zoomEasing = easing;
}

// Has neither the 0.4 factor nor the cap of 1 used in frameHerd.
double Camera::zoomToFit(float width, float height) const {
    return std::min(*screenMax / (marginX + width), *screenMin / (marginY + height));
}
