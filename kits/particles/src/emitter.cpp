/*
 * Spawns particles from the manager's pool and moves them through their lives, reading their looks
 * and motion from curves. An update first advances the living particles and drops the dead, then
 * works out how many are due and spawns them; each new one gets a zero-length advance so that it
 * can be drawn at once. The emitter keeps pool indices, while the particles stay in the manager,
 * so releaseAll has to give them back. Settings and curves are shared between an emitter and its
 * copies. Effects carried by a particle follow it and pass to the manager when it dies.
 */
#include <zrfx/emitter.h>

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/particle.h>
#include <zrfx/particle_manager.h>

#include "effect_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zrfx {
namespace {

using EmitterCurves = std::array<Curve, static_cast<std::size_t>(EmitterCurve::Count)>;

// Multiply by this to turn degrees into radians, divide to go back.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// Starting values that leave a particle plain: a life of 1000 ms, factors of 1, full white, and 0
// for whatever is added on top.
std::shared_ptr<EmitterCurves> makeCurves()
{
    auto curves = std::make_shared<EmitterCurves>();
    for (std::size_t i = 0; i < curves->size(); ++i) {
        float value = 0.0f;
        switch (static_cast<EmitterCurve>(i)) {
        case EmitterCurve::Life:
            value = 1000.0f;
            break;
        case EmitterCurve::AlphaOvertime:
        case EmitterCurve::VelocityOvertime:
        case EmitterCurve::WeightOvertime:
        case EmitterCurve::ScaleXOvertime:
        case EmitterCurve::ScaleYOvertime:
        case EmitterCurve::SpinOvertime:
        case EmitterCurve::DirectionVariationOvertime:
        case EmitterCurve::GlobalVelocity:
            value = 1.0f;
            break;
        case EmitterCurve::RedOvertime:
        case EmitterCurve::GreenOvertime:
        case EmitterCurve::BlueOvertime:
            value = 255.0f;
            break;
        default:
            break;
        }
        (*curves)[i] = Curve(value);
    }
    return curves;
}

// Position in a life that runs the curve `times` times over (0 and 1: once).
float repeated(float lifeFraction, int times)
{
    // The end of life is returned as it is, since wrapping would take 1 back to the start of the
    // curve. Otherwise 0.6 of a life with 3 runs gives 1.8, so the curve is read at 0.8.
    if (times <= 1 || lifeFraction >= 1.0f) {
        return lifeFraction;
    }
    const float scaled = lifeFraction * static_cast<float>(times);
    return scaled - std::floor(scaled);
}

unsigned char colourByte(float value)
{
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined. Fractions are cut off: 254.9 becomes 254.
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
}

// Bounds of what a particle accumulates over its life, however long it lives: its position
// (world units), the speed its weight gave it, and its scales. Far beyond any screen and any
// sprite the game draws, and far below the float range, so that drawing stays finite.
constexpr float kFarthest = 1e9f;
constexpr float kLargestScale = 1e4f;

// The value within ±limit; 0 for a value that is not a number.
float bounded(float value, float limit)
{
    // NaN needs its own test, as clamp's comparisons all fail on it and would let it through.
    // Infinities end up at the limit.
    return std::isnan(value) ? 0.0f : std::clamp(value, -limit, limit);
}

// The angle within a turn of 0, the same angle on screen; 0 for one that is not finite.
float wrapped(float degrees)
{
    if (std::abs(degrees) < 360.0f) {
        return degrees; // the common case, and NaN fails the test
    }
    // fmod keeps the sign, so -370 becomes -10.
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
}

// Degrees of the direction (dx, dy): 0 up, 90 right (y grows downwards).
float headingOf(float dx, float dy)
{
    // With y growing downwards, (1, 0) gives 90 and (0, 1) gives 180. A zero vector has no
    // heading, so callers use the result only after checking for one.
    return std::atan2(dx, -dy) / kDegrees;
}

} // namespace

// Tells curves read at a fraction of the particle's life (0 to 1) from those read at the effect's
// time; compile picks its step by this. GlobalVelocity counts as the latter although advance reads
// it for living particles. A new curve falls into the second group unless it is listed here.
bool isOverLife(EmitterCurve curve)
{
    switch (curve) {
    case EmitterCurve::AlphaOvertime:
    case EmitterCurve::VelocityOvertime:
    case EmitterCurve::WeightOvertime:
    case EmitterCurve::ScaleXOvertime:
    case EmitterCurve::ScaleYOvertime:
    case EmitterCurve::SpinOvertime:
    case EmitterCurve::Direction:
    case EmitterCurve::DirectionVariationOvertime:
    case EmitterCurve::FramerateOvertime:
    case EmitterCurve::StretchOvertime:
    case EmitterCurve::RedOvertime:
    case EmitterCurve::GreenOvertime:
    case EmitterCurve::BlueOvertime:
        return true;
    default:
        return false;
    }
}

const char* curveName(EmitterCurve curve)
{
    // Indexed by the enum's value, so the order has to match EmitterCurve. A missing name would
    // leave a null pointer at the end of the array.
    static constexpr std::array<const char*, static_cast<std::size_t>(EmitterCurve::Count)> names{
        "LIFE", "AMOUNT", "BASE_SPEED", "BASE_WEIGHT", "BASE_SIZE_X", "BASE_SIZE_Y", "BASE_SPIN", "SPLATTER",
        "LIFE_VARIATION", "AMOUNT_VARIATION", "VELOCITY_VARIATION", "WEIGHT_VARIATION", "SIZE_X_VARIATION",
        "SIZE_Y_VARIATION", "SPIN_VARIATION", "DIRECTION_VARIATION", "ALPHA_OVERTIME", "VELOCITY_OVERTIME",
        "WEIGHT_OVERTIME", "SCALE_X_OVERTIME", "SCALE_Y_OVERTIME", "SPIN_OVERTIME", "DIRECTION",
        "DIRECTION_VARIATIONOT", "FRAMERATE_OVERTIME", "STRETCH_OVERTIME", "RED_OVERTIME", "GREEN_OVERTIME",
        "BLUE_OVERTIME", "GLOBAL_VELOCITY", "EMISSION_ANGLE", "EMISSION_RANGE"};
    // Passing Count itself throws std::out_of_range.
    return names.at(static_cast<std::size_t>(curve));
}

Emitter::Emitter() : settings_(std::make_shared<EmitterSettings>()), curves_(makeCurves()) {}

// Settings and curves are shared, not duplicated, so a change made through one copy shows in the
// others. The particle list, the spawn carry and the spawned-once flag are not taken from the
// source.
Emitter::Emitter(const Emitter& source, Effect& parent)
    : settings_(source.settings_),
      curves_(source.curves_),
      path_(source.path_),
      parentEffect_(&parent),
      shape_(source.shape_),
      subEffects_(source.subEffects_)
{
}

// Does not return particles to the pool; releaseAll does, and it needs the manager passed in.
Emitter::~Emitter() = default;

// The effect must not be null. It serves as a template: spawn gives each particle its own copy,
// and copies of this emitter share the template through the shared_ptr.
void Emitter::addSubEffect(std::unique_ptr<Effect> effect)
{
    effect->setParentEmitter(this);
    subEffects_.push_back(std::shared_ptr<Effect>(std::move(effect)));
}

// Prepares the curves and, recursively, the sub-effects. The frequency is a divisor and has to be
// above 0.
bool Emitter::compile(float lookupFrequency)
{
    bool good = true;
    for (std::size_t i = 0; i < curves_->size(); ++i) {
        // Curves over life get 256 steps across the range 0 to 1. The others step in effect time:
        // a frequency of 50 gives a step of 20.
        const float step = isOverLife(static_cast<EmitterCurve>(i)) ? 1.0f / 256.0f : 1000.0f / lookupFrequency;
        // compile stands left of && so that the remaining curves are still compiled after one has
        // failed.
        good = (*curves_)[i].compile(step) && good;
    }
    for (auto& sub : subEffects_) {
        good = sub->compile(lookupFrequency) && good;
    }
    return good;
}

// An emitter that spawns continuously is never done by this test; one-shot and single-particle
// emitters are done after their first spawning update.
bool Emitter::doneSpawning() const
{
    return (settings_->oneShot || settings_->singleParticle) && spawnedOnce_;
}

// Living particles move first and new ones spawn afterwards, so a new particle is not advanced by
// a full step in the update that created it.
void Emitter::update(ParticleManager& manager, const EffectValues& effect, bool spawning)
{
    // Survivors are moved to the front of the same list. With 4, 7, 9 and 7 dying, the list ends
    // as 4, 9. The write position never passes the read position, so no unread index is
    // overwritten.
    std::size_t kept = 0;
    for (const int index : particles_) {
        Particle& particle = manager.particle(index);
        if (advance(manager, particle, effect, effect.dt)) {
            particles_[kept++] = index;
            for (auto& carried : particle.carried) {
                // The position is set before the update so that the carried effect works from
                // where the particle is now.
                carried->setPosition(particle.x, particle.y);
                carried->update();
            }
            continue;
        }
        // Effects the particle carried finish on their own where it died.
        for (auto& carried : particle.carried) {
            // Clearing the flag that spawn set lets the effect time out. It must be handed over
            // before releaseParticle, which clears the carried list.
            carried->stopSpawning();
            carried->setDoNotTimeout(false);
            manager.adoptEffect(std::move(carried));
        }
        // The slot is free from here on and may be taken again by the spawn call below.
        manager.releaseParticle(index);
    }
    particles_.resize(kept);

    // Without spawning, the existing particles have still been moved above, so they live out their
    // time.
    if (!spawning) {
        return;
    }
    const EmitterSettings& s = *settings_;
    const float t = effect.time;
    // For a positive variation the random part only adds: 10 with a variation of 5 gives from 10
    // up to just under 15.
    float amount = curve(EmitterCurve::Amount).lookup(t) + manager.random(curve(EmitterCurve::AmountVariation).lookup(t));
    amount *= effect[EffectCurve::Amount] * manager.globalAmountScale();
    if (!(amount > 0.0f)) { // negative or not a number
        amount = 0.0f;
    }
    // Never more at once than the pool holds, however large the amount.
    const auto most = static_cast<double>(manager.capacity());
    int count = 0;
    if (s.singleParticle) {
        if (!spawnedOnce_) {
            count = 1;
            // Set before spawn runs, so a particle that finds no free slot is not tried again
            // later.
            spawnedOnce_ = true;
        }
    } else if (s.oneShot) {
        if (!spawnedOnce_) {
            // Limiting the amount before rounding keeps huge or infinite values within what the
            // integer can hold.
            count = static_cast<int>(std::lround(std::min(static_cast<double>(amount), most)));
            spawnedOnce_ = true;
        }
    } else {
        // The amount is per second, and fractions carry over between updates. At 20 per second and
        // a dt of 0.02, each update adds 0.4; the third reaches 1.2, spawns one and keeps 0.2.
        spawnCarry_ = std::min(spawnCarry_ + static_cast<double>(amount) * effect.dt, most);
        count = static_cast<int>(spawnCarry_);
        spawnCarry_ -= count;
    }
    spawn(manager, effect, count);
}

// Fills in count particles from the effect's shape, the curves at the effect's current time and
// the effect's own values.
void Emitter::spawn(ParticleManager& manager, const EffectValues& values, int count)
{
    const EmitterSettings& s = *settings_;
    const Effect& effect = *values.effect;
    const EffectSettings& es = effect.settings();
    const float t = values.time;
    const auto at = [&](EmitterCurve which) { return curve(which).lookup(t); };

    for (int n = 0; n < count; ++n) {
        const int index = manager.grabParticle();
        // With the pool used up, the rest of this batch is dropped and not made up for later.
        if (index < 0) {
            return;
        }
        Particle& p = manager.particle(index);
        // A reused slot still holds the last particle's values, so everything is reset first. The
        // manager's emitSprite finds shape and settings through the emitter pointer.
        p = Particle{};
        p.emitter = this;
        p.life = (at(EmitterCurve::Life) + manager.random(at(EmitterCurve::LifeVariation))) * values[EffectCurve::Life];

        // Spawn point in the effect's shape, relative to the effect's position.
        const float w = values[EffectCurve::AreaWidth];
        const float h = values[EffectCurve::AreaHeight];
        const bool grid = es.emitAtPoints && es.maxGX > 0;
        float ox = 0.0f;
        float oy = 0.0f;
        switch (es.type) {
        case EffectType::Area:
            if (grid && es.maxGY > 0) {
                // Points are filled row by row. With 3 columns, index 4 is column 1 of row 1.
                const int gx = gridIndex_ % es.maxGX;
                const int gy = (gridIndex_ / es.maxGX) % es.maxGY;
                ++gridIndex_;
                // The first and last columns lie on the edges: 3 columns over a width of 100 give
                // 0, 50 and 100. A single column sits in the middle, which also avoids dividing by
                // 0.
                ox = es.maxGX > 1 ? static_cast<float>(gx) * w / static_cast<float>(es.maxGX - 1) : w / 2.0f;
                oy = es.maxGY > 1 ? static_cast<float>(gy) * h / static_cast<float>(es.maxGY - 1) : h / 2.0f;
            } else {
                ox = manager.random(w);
                oy = manager.random(h);
            }
            break;
        case EffectType::Line:
            if (grid) {
                const int gx = gridIndex_++ % es.maxGX;
                ox = es.maxGX > 1 ? static_cast<float>(gx) * w / static_cast<float>(es.maxGX - 1) : w / 2.0f;
            } else {
                ox = manager.random(w);
            }
            break;
        case EffectType::Ellipse: {
            // An arc of 0 or less means the full ellipse.
            const float arc = es.ellipseArc > 0.0f ? es.ellipseArc : 360.0f;
            // Divides by the number of points, not one less, so that the first and last do not
            // coincide on a full ellipse: 4 points give 0, 90, 180 and 270 degrees.
            const float along = grid ? static_cast<float>(gridIndex_++ % es.maxGX) * arc / static_cast<float>(es.maxGX)
                                     : manager.random(arc);
            // Centres the arc on the top of the ellipse, where phi is 0. An arc of 180 runs from
            // -90 to 90 and covers the upper half.
            const float phi = (along - arc / 2.0f) * kDegrees;
            ox = w / 2.0f + w / 2.0f * std::sin(phi);
            oy = h / 2.0f - h / 2.0f * std::cos(phi);
            break;
        }
        default:
            break;
        }
        float centreX = 0.0f;
        float centreY = 0.0f;
        // The handle is the point of the shape that lies on the effect's position. The shape's
        // centre is shifted by it too, as outward directions start from there.
        if (es.type != EffectType::Point) {
            const float handleX = es.handleCenter ? w / 2.0f : static_cast<float>(es.handleX);
            const float handleY = es.handleCenter ? (es.type == EffectType::Line ? 0.0f : h / 2.0f)
                                                  : static_cast<float>(es.handleY);
            ox -= handleX;
            oy -= handleY;
            centreX = w / 2.0f - handleX;
            centreY = (es.type == EffectType::Line ? 0.0f : h / 2.0f) - handleY;
        }
        // Taken before splatter, scaling and turning, so inward and outward refer to the point on
        // the shape itself. A particle exactly at the centre has no outward direction and falls
        // back to the emission angle.
        const bool offCentre = ox != centreX || oy != centreY;
        const float outwards = headingOf(ox - centreX, oy - centreY);

        const float splatter = at(EmitterCurve::Splatter);
        if (splatter > 0.0f) {
            // The radius is drawn evenly, so splattered particles lie denser near their original
            // point.
            const float radius = manager.random(splatter);
            const float angle = manager.random(360.0f) * kDegrees;
            ox += radius * std::sin(angle);
            oy -= radius * std::cos(angle);
        }

        // Scale and turn the offset with the effect.
        const float zoom = values[EffectCurve::GlobalZoom];
        // Scaling comes before the turn, so that the shape is stretched along its own axes and not
        // the screen's.
        ox *= effect.scaleX() * zoom;
        oy *= effect.scaleY() * zoom;
        const float turn = values[EffectCurve::Angle] * kDegrees;
        // Turns clockwise on screen, since y grows downwards: (10, 0) turned by 90 degrees becomes
        // (0, 10).
        const float rx = ox * std::cos(turn) - oy * std::sin(turn);
        const float ry = ox * std::sin(turn) + oy * std::cos(turn);
        p.localX = rx;
        p.localY = ry;
        // Old and current position start equal, so that drawing between them does not streak in
        // from 0.
        p.x = p.oldX = effect.x() + rx;
        p.y = p.oldY = effect.y() + ry;

        // Direction of travel.
        const float base = s.useEffectEmission ? values[EffectCurve::EmissionAngle] : at(EmitterCurve::EmissionAngle);
        const float range = s.useEffectEmission ? values[EffectCurve::EmissionRange] : at(EmitterCurve::EmissionRange);
        // Centres the range on the direction: a range of 60 gives from -30 up to just under 30.
        const float spread = manager.random(range) - range / 2.0f;
        int mode = es.type == EffectType::Point ? EmissionType::Specified : es.emissionType;
        if (mode == EmissionType::InAndOut) {
            // Chooses inwards or outwards with equal chance for each particle.
            mode = manager.random(2.0f) < 1.0f ? EmissionType::Inwards : EmissionType::Outwards;
        }
        if (mode == EmissionType::Outwards && offCentre) {
            p.direction = outwards + spread;
        } else if (mode == EmissionType::Inwards && offCentre) {
            p.direction = outwards + 180.0f + spread;
        } else {
            p.direction = base + spread;
        }
        // The spawn offset was turned by the effect's angle, so the direction has to turn with it.
        p.direction += values[EffectCurve::Angle];
        p.wander = at(EmitterCurve::DirectionVariation);
        p.speed = at(EmitterCurve::BaseSpeed) + manager.random(at(EmitterCurve::VelocityVariation));
        p.weight = at(EmitterCurve::BaseWeight) + manager.random(at(EmitterCurve::WeightVariation));

        // Size as a scale of the shape.
        const float shapeWidth = shape_ != nullptr ? shape_->width() : 0.0f;
        const float shapeHeight = shape_ != nullptr ? shape_->height() : 0.0f;
        const float width = curve(EmitterCurve::BaseSizeX).empty()
                                ? shapeWidth
                                : at(EmitterCurve::BaseSizeX) + manager.random(at(EmitterCurve::SizeXVariation));
        // A size becomes a factor of the image: 32 on a shape 64 wide gives 0.5. An empty size
        // curve keeps the shape's own size, and a missing shape gives 1.
        p.baseScaleX = shapeWidth > 0.0f ? width / shapeWidth : 1.0f;
        if (s.uniform) {
            p.baseScaleY = p.baseScaleX;
        } else {
            const float height = curve(EmitterCurve::BaseSizeY).empty()
                                     ? shapeHeight
                                     : at(EmitterCurve::BaseSizeY) + manager.random(at(EmitterCurve::SizeYVariation));
            p.baseScaleY = shapeHeight > 0.0f ? height / shapeHeight : 1.0f;
        }
        const float spinVariation = at(EmitterCurve::SpinVariation);
        // Unlike the other variations, this one goes both ways: 10 with a variation of 5 gives
        // from 5 up to just under 15.
        p.spin = at(EmitterCurve::BaseSpin) + manager.random(2.0f * spinVariation) - spinVariation;

        switch (s.angleType) {
        case AngleType::Align:
            p.rotation = p.direction;
            break;
        case AngleType::Random:
            p.rotation = manager.random(static_cast<float>(s.angleOffset));
            break;
        default:
            p.rotation = static_cast<float>(s.angleOffset);
            break;
        }
        if (s.angleRelative) {
            p.rotation += values[EffectCurve::Angle];
        }

        const int frames = shape_ != nullptr ? std::max(shape_->framesCount(), 1) : 1;
        // random stays below its maximum, so the floor gives a whole frame from 0 to frames - 1.
        p.frame = s.randomStartFrame ? std::floor(manager.random(static_cast<float>(frames))) : s.frame;
        if (s.randomColor) {
            // One position serves all three curves, so the colour is one that occurs along them.
            // advance leaves it alone afterwards.
            const float at = manager.random(1.0f);
            p.red = colourByte(curve(EmitterCurve::RedOvertime).lookup(at));
            p.green = colourByte(curve(EmitterCurve::GreenOvertime).lookup(at));
            p.blue = colourByte(curve(EmitterCurve::BlueOvertime).lookup(at));
        }

        for (const auto& sub : subEffects_) {
            auto carried = std::make_shared<Effect>(*sub, manager);
            carried->setLayer(effect.layer());
            carried->setDoNotTimeout(true); // lives as long as the particle carries it
            carried->setPosition(p.x, p.y);
            p.carried.push_back(std::move(carried));
        }

        // A step of 0 neither ages nor moves the particle but sets its scale, alpha and colour.
        // The result can be ignored, as only a positive step can end a particle.
        advance(manager, p, values, 0.0f);
        particles_.push_back(index);
    }
}

// Moves one particle by dt seconds and works out what is drawn. Returns false when it has ended,
// before its position changes, so carried effects are left at its last place.
bool Emitter::advance(ParticleManager& manager, Particle& p, const EffectValues& values, float dt) const
{
    const EmitterSettings& s = *settings_;
    const Effect& effect = *values.effect;
    if (dt > 0.0f) {
        p.age += static_cast<double>(dt) * 1000.0;
        // A single particle lives until the effect is dying. For the rest, the small tolerance in
        // milliseconds keeps rounding in the summed steps from adding one more update.
        if (s.singleParticle ? values.dying : p.age >= static_cast<double>(p.life) - 1e-3) {
            return false;
        }
    }
    float life = 0.0f;
    // A life of 0 or less reads the curves at 0 instead of dividing by it. A single particle runs
    // its curves again and again: at age 2500 with a life of 1000 it reads them at 0.5.
    if (p.life > 0.0f) {
        const double age = s.singleParticle ? std::fmod(p.age, static_cast<double>(p.life)) : p.age;
        life = std::clamp(static_cast<float>(age / static_cast<double>(p.life)), 0.0f, 1.0f);
    }
    const auto over = [&](EmitterCurve which, float at) { return curve(which).lookup(at); };

    const float speed = p.speed * over(EmitterCurve::VelocityOvertime, life) * values[EffectCurve::Velocity] *
                        curve(EmitterCurve::GlobalVelocity).lookup(values.time);
    if (p.wander != 0.0f && dt > 0.0f) {
        p.direction = wrapped(p.direction + (manager.random(2.0f) - 1.0f) * p.wander *
                                                over(EmitterCurve::DirectionVariationOvertime, life) * dt);
    }
    const float heading = (p.direction + over(EmitterCurve::Direction, life)) * kDegrees;
    // Weight acts as an acceleration, downwards when positive: 100 for half a second adds 50 to
    // the falling speed, whatever the heading.
    p.fall = bounded(p.fall + p.weight * over(EmitterCurve::WeightOvertime, life) * values[EffectCurve::Weight] * dt,
                     kFarthest);

    const float zoom = values[EffectCurve::GlobalZoom];
    const float dx = std::sin(heading) * speed * dt * effect.scaleX() * zoom;
    const float dy = (-std::cos(heading) * speed + p.fall) * dt * effect.scaleY() * zoom;
    p.oldX = p.x;
    p.oldY = p.y;
    // A relative particle keeps its offset and is placed anew from the effect, so it moves along
    // with it. Others stay in the world when the effect moves on.
    if (s.relative) {
        p.localX = bounded(p.localX + dx, kFarthest);
        p.localY = bounded(p.localY + dy, kFarthest);
        p.x = effect.x() + p.localX;
        p.y = effect.y() + p.localY;
    } else {
        p.x = bounded(p.x + dx, kFarthest);
        p.y = bounded(p.y + dy, kFarthest);
    }

    if (s.angleType == AngleType::Align && s.lockAngle) {
        // Without movement the last angle stays, as there is no direction to take it from.
        if (dx != 0.0f || dy != 0.0f) {
            p.rotation = headingOf(dx, dy);
        }
    } else {
        p.rotation = wrapped(p.rotation + p.spin * over(EmitterCurve::SpinOvertime, life) * values[EffectCurve::Spin] * dt);
    }

    const float sizeX = values[EffectCurve::SizeX] * effect.scaleX() * zoom;
    p.scaleX = p.baseScaleX * over(EmitterCurve::ScaleXOvertime, life) * sizeX;
    // Uniform particles use the X curve and X size for both axes; only the effect's own Y scale
    // can still differ.
    if (s.uniform) {
        p.scaleY = p.baseScaleY * over(EmitterCurve::ScaleXOvertime, life) * values[EffectCurve::SizeX] * effect.scaleY() * zoom;
    } else {
        p.scaleY = p.baseScaleY * over(EmitterCurve::ScaleYOvertime, life) * values[EffectCurve::SizeY] * effect.scaleY() * zoom;
    }
    const float stretch = over(EmitterCurve::StretchOvertime, life) * values[EffectCurve::Stretch];
    // With a stretch of 0.5 and a shape 16 high, covering 8 units adds 0.25 to the scale.
    if (stretch > 0.0f && shape_ != nullptr && shape_->height() > 0.0f) {
        // Lengthen along the direction of travel by the distance covered this update.
        p.scaleY += std::hypot(dx, dy) * stretch / shape_->height();
    }
    // Bounded after the stretch, so that the distance covered counts towards the limit.
    p.scaleX = bounded(p.scaleX, kLargestScale);
    p.scaleY = bounded(p.scaleY, kLargestScale);

    p.alpha = std::clamp(over(EmitterCurve::AlphaOvertime, repeated(life, s.alphaRepeat)) * values[EffectCurve::Alpha],
                         0.0f, 1.0f);
    if (!s.randomColor) {
        const float at = repeated(life, s.colorRepeat);
        p.red = colourByte(over(EmitterCurve::RedOvertime, at));
        p.green = colourByte(over(EmitterCurve::GreenOvertime, at));
        p.blue = colourByte(over(EmitterCurve::BlueOvertime, at));
    }

    const int frames = shape_ != nullptr ? shape_->framesCount() : 1;
    // The zero-length step from spawn leaves the starting frame untouched.
    if (s.animate && frames > 1 && dt > 0.0f) {
        p.frame += over(EmitterCurve::FramerateOvertime, life) * dt * static_cast<float>(s.animationDirection);
        const auto last = static_cast<float>(frames - 1);
        if (s.animateOnce) {
            p.frame = std::clamp(p.frame, 0.0f, last);
        } else {
            p.frame = std::fmod(p.frame, static_cast<float>(frames));
            // fmod keeps the sign, so playing backwards needs this: with 4 frames, -0.5 becomes
            // 3.5.
            if (p.frame < 0.0f) {
                p.frame += static_cast<float>(frames);
            }
        }
    }
    return true;
}

void Emitter::draw(ParticleManager& manager, float tween) const
{
    for (const int index : particles_) {
        const Particle& particle = manager.particle(index);
        // emitSprite reads the shape without a null check. Without a shape, the carried effects
        // are still drawn.
        if (shape_ != nullptr) {
            manager.emitSprite(particle, tween);
        }
        for (const auto& carried : particle.carried) {
            carried->draw(tween);
        }
    }
}

// Empties the emitter in one of two ways. Normally carried effects are destroyed and the slots go
// back to the pool; with detach the effects are only cut loose from the manager and its free list
// stays untouched.
void Emitter::releaseAll(ParticleManager& manager, bool detach)
{
    for (const int index : particles_) {
        Particle& particle = manager.particle(index);
        for (auto& carried : particle.carried) {
            if (detach) {
                carried->detachFromManager();
            } else {
                carried->destroy();
            }
        }
        particle.carried.clear();
        if (!detach) {
            manager.releaseParticle(index);
        }
    }
    particles_.clear();
}

// Counts only the particles of carried effects, not the emitter's own.
int Emitter::carriedParticleCount(const ParticleManager& manager) const
{
    int count = 0;
    for (const int index : particles_) {
        for (const auto& carried : manager.particle(index).carried) {
            count += carried->particleCount();
        }
    }
    return count;
}

} // namespace zrfx
