#pragma once

#include <cstdint>
#include <list>

#include "camera/camera_constraint.h"
#include "math/vector2d.h"

class Map;
class Quenvik;

// The game camera of one running level: frames what the level's active camera
// constraints want shown (the leaders and the areas they enter), eases zoom
// and centre toward that framing, shakes on demand, keeps the level's floor
// out of view and hands the result to the engine camera. A zoom of z shows
// screen size / z world units.
class Camera {
public:
    // Bound to the game's screen dimensions when the game exists, else to a
    // 1280 by 720 screen of its own.
    Camera();
    // drawScale goes back to the game's base scale.
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // The level's creature list (not owned); an empty herd freezes the framing.
    void setHerd(const std::list<Quenvik*>* creatures);
    // The level whose constraints and bounds the camera reads (not owned).
    void setLevel(const Map* level);
    // The larger and smaller screen dimension in virtual units (not owned).
    void bindScreen(const std::int32_t* larger, const std::int32_t* smaller);

    // One step: view size, framing, shake, zoom and centre easing, floor, engine camera.
    void update();
    // targetZoom and targetCentre from the active constraints' box.
    void frameHerd();
    // Shakes with the amplitude (world units) for the seconds (at 60 steps a second, counted down by 2 a step).
    void shake(double amplitude, double seconds);
    // One shake step along the diagonal (right and up together).
    void applyShake();
    // Keeps the view's bottom 900 above the level bottom.
    void keepAboveLevelBottom();
    // The view size from the screen size and the zoom.
    void updateViewSize();

    Vector2d getViewSize() const;
    double getZoom() const { return zoom; }
    Vector2d getTopLeft() const { return viewPosition; }
    Vector2d getBottomRight() const;
    Vector2d getCenter() const;
    // Puts the view's centre at (x, y).
    void centerOn(double x, double y);
    void setTarget(std::int32_t x, std::int32_t y, double easing);
    void setTargetZoom(double zoomValue, double easing);
    // The zoom at which a width by height area and the margins fill the screen.
    double zoomToFit(float width, float height) const;

    const std::list<Quenvik*>* herd = nullptr;
    double zoom = 0.5;
    double targetZoom = 0.5;
    // Added to the framed size in the zoom computation.
    float marginX = 500.0f;
    float marginY = 400.0f;
    // Top-left corner of the view.
    Vector2d viewPosition;
    Vector2d targetCentre;
    // Fractions of the remaining distance and zoom difference covered per step.
    double centreEasing = 0.1;
    double zoomEasing = 0.025;
    const std::int32_t* screenMax = nullptr;
    const std::int32_t* screenMin = nullptr;
    // View size in world units.
    double viewWidth = 0.0;
    double viewHeight = 0.0;
    // The framed box, kept from step to step.
    FramingBox constraintBox;
    double shakeAmplitude = 0.0;
    // Remaining shake; a shake step takes 2.
    double shakeFrames = 0.0;

private:
    const Map* level = nullptr;
    std::int32_t ownScreenMax = 1280;
    std::int32_t ownScreenMin = 720;
};
