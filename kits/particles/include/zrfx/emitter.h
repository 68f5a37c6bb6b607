#pragma once

#include <zrfx/curve.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zrfx {

class AnimImage;
class Effect;
class ParticleManager;
struct Particle;

// How a particle's rotation is chosen when it spawns.
namespace AngleType {
inline constexpr int Align = 0;   // along its direction of travel (kept so with lockAngle)
inline constexpr int Random = 1;  // at random between 0 and angleOffset degrees
inline constexpr int Specify = 2; // angleOffset degrees
} // namespace AngleType

// Settings of an emitter as the effects file gives them.
struct EmitterSettings {
    int handleX = 0; // point of the shape placed on the particle's position, in pixels
    int handleY = 0;
    int blendMode = 0;         // handed to the drawing hook unchanged
    bool relative = false;     // particles move with the effect instead of staying where spawned
    bool randomColor = false;  // each particle keeps the colour at a random point of the colour curves
    int layer = 0;
    bool singleParticle = false; // one particle that lives as long as the effect
    std::string name;
    bool animate = false;      // frames advance at the frame rate curve
    bool animateOnce = false;  // frames stop at the last one
    float frame = 0.0f;        // start frame
    bool randomStartFrame = false;
    int animationDirection = 1; // 1 forwards, -1 backwards
    bool uniform = false;      // height follows the width curves
    int angleType = AngleType::Align;
    int angleOffset = 0;       // degrees
    bool lockAngle = false;    // aligned particles keep facing their direction of travel
    bool angleRelative = false; // rotation adds the effect's angle
    bool useEffectEmission = false; // emission angle and range come from the effect
    int colorRepeat = 0;       // colour curves run this many times over a life (0 and 1: once)
    int alphaRepeat = 0;       // the same for the alpha curve
    bool oneShot = false;      // all particles at once, once
    bool handleCentered = false; // the handle is the shape's centre
    bool groupParticles = false;
};

// The emitter's curves. "Over life" curves run over 0..1 of a particle's life; the others over
// the effect's time in milliseconds. Sizes and distances are in units, angles in degrees,
// speeds per second.
enum class EmitterCurve : std::size_t {
    Life,                     // ms (default 1000)
    Amount,                   // particles per second, or per burst for one-shot emitters
    BaseSpeed,                // units per second
    BaseWeight,               // downward acceleration, units per second squared
    BaseSizeX,                // width in units (default: the shape's width)
    BaseSizeY,                // height in units (default: the shape's height)
    BaseSpin,                 // degrees per second
    Splatter,                 // radius of random spawn offset
    LifeVariation,            // + 0..value ms
    AmountVariation,          // + 0..value
    VelocityVariation,        // + 0..value
    WeightVariation,          // + 0..value
    SizeXVariation,           // + 0..value
    SizeYVariation,           // + 0..value
    SpinVariation,            // + -value..value
    DirectionVariation,       // degrees of random wander per second
    AlphaOvertime,            // over life, 0..1 (default 1)
    VelocityOvertime,         // over life, x speed (default 1)
    WeightOvertime,           // over life, x weight (default 1)
    ScaleXOvertime,           // over life, x width (default 1)
    ScaleYOvertime,           // over life, x height (default 1)
    SpinOvertime,             // over life, x spin (default 1)
    Direction,                // over life, degrees added to the direction (default 0)
    DirectionVariationOvertime, // over life, x wander (default 1)
    FramerateOvertime,        // over life, frames per second
    StretchOvertime,          // over life, x stretch along the direction of travel
    RedOvertime,              // over life, 0..255 (default 255)
    GreenOvertime,            // over life, 0..255 (default 255)
    BlueOvertime,             // over life, 0..255 (default 255)
    GlobalVelocity,           // x speed (default 1)
    EmissionAngle,            // degrees: 0 up, 90 right
    EmissionRange,            // degrees of spread around the angle
    Count
};

// Whether a curve runs over a particle's life (rather than over the effect's time).
bool isOverLife(EmitterCurve curve);
// The curve's element name in an effects file ("BASE_SPEED").
const char* curveName(EmitterCurve curve);

// One emitter of an effect: its settings, curves, shape and the effects its particles carry,
// and in a live effect its particles.
class Emitter {
public:
    Emitter();
    // A live copy for a live effect; curves and sub-effect templates are shared.
    Emitter(const Emitter& source, Effect& parent);
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    EmitterSettings& settings() { return *settings_; }
    const EmitterSettings& settings() const { return *settings_; }
    Curve& curve(EmitterCurve which) { return (*curves_)[static_cast<std::size_t>(which)]; }
    const Curve& curve(EmitterCurve which) const { return (*curves_)[static_cast<std::size_t>(which)]; }

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    Effect* parentEffect() const { return parentEffect_; }
    void setParentEffect(Effect* effect) { parentEffect_ = effect; }
    // The picture its particles are drawn with; null draws nothing. Owned by the library.
    AnimImage* shape() const { return shape_; }
    void setShape(AnimImage* shape) { shape_ = shape; }

    // Adds an effect that every particle of this emitter carries along.
    void addSubEffect(std::unique_ptr<Effect> effect);
    const std::vector<std::shared_ptr<Effect>>& subEffects() const { return subEffects_; }

    // Tabulates the curves: time curves at `lookupFrequency` samples per second, over-life
    // curves in 1/256 steps of a life. False when a curve is malformed (Curve::compile).
    bool compile(float lookupFrequency);

    // Live particles of this emitter (not counting those of carried effects).
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // No more particles will come: a one-shot or single-particle emitter that has spawned.
    bool doneSpawning() const;

private:
    friend class Effect;

    struct EffectValues;
    void update(ParticleManager& manager, const EffectValues& effect, bool spawning);
    void spawn(ParticleManager& manager, const EffectValues& effect, int count);
    // Moves the particle on by dt seconds; returns false once its life is over.
    bool advance(ParticleManager& manager, Particle& particle, const EffectValues& effect, float dt) const;
    void draw(ParticleManager& manager, float tween) const;
    // Gives every particle back (or, when detaching from a dying manager, only forgets them).
    void releaseAll(ParticleManager& manager, bool detach);
    int carriedParticleCount(const ParticleManager& manager) const;

    std::shared_ptr<EmitterSettings> settings_;
    std::shared_ptr<std::array<Curve, static_cast<std::size_t>(EmitterCurve::Count)>> curves_;
    std::string path_;
    Effect* parentEffect_ = nullptr;
    AnimImage* shape_ = nullptr;
    std::vector<std::shared_ptr<Effect>> subEffects_;

    std::vector<int> particles_; // indices into the manager's pool, oldest first
    double spawnCarry_ = 0.0;
    bool spawnedOnce_ = false;
    int gridIndex_ = 0;
};

} // namespace zrfx
