#pragma once

#include <zrfx/curve.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zrfx {

class Emitter;
class ParticleManager;

// Shape of the area an effect spawns its particles in.
namespace EffectType {
inline constexpr int Point = 0;   // at the effect's position
inline constexpr int Area = 1;    // anywhere in a rectangle AreaWidth x AreaHeight
inline constexpr int Line = 2;    // along a horizontal line AreaWidth long
inline constexpr int Ellipse = 3; // on the edge of an ellipse AreaWidth x AreaHeight
} // namespace EffectType

// Direction particles leave an area, line or ellipse in (point effects always use the angle).
namespace EmissionType {
inline constexpr int Inwards = 0;   // towards the centre of the shape
inline constexpr int Outwards = 1;  // away from the centre
inline constexpr int Specified = 2; // the emission angle
inline constexpr int InAndOut = 3;  // towards or away from the centre, at random
} // namespace EmissionType

// What an effect does when its time reaches its length (a length of 0 means no end).
namespace EndBehaviour {
inline constexpr int Loop = 0;    // its curves start over
inline constexpr int Kill = 1;    // it stops spawning and dies once its particles are gone
inline constexpr int LetFree = 2; // its curves keep their last values
} // namespace EndBehaviour

// Settings of an effect as the effects file gives them; copies of the effect share them.
struct EffectSettings {
    int type = EffectType::Point;
    std::string name;
    bool emitAtPoints = false; // spawn on a grid of maxGX x maxGY points instead of at random
    bool handleCenter = false; // the area is centred on the effect's position
    int maxGX = 0;
    int maxGY = 0;
    int handleX = 0; // offset of the area from the effect's position, in units
    int handleY = 0;
    int emissionType = EmissionType::Inwards;
    bool traverseEdge = false;
    float ellipseArc = 0.0f; // degrees of the ellipse edge used; 0 means the whole edge
    int endBehaviour = EndBehaviour::Loop;
    int effectLength = 0; // milliseconds
    bool distanceSetByLife = false;
    bool uniform = false;
    bool reverseSpawnDirection = false;
    // Animation properties (kept for the editor's frame export; the kit does not use them).
    int frames = 0;
    int width = 0;
    int height = 0;
    int animationX = 0;
    int animationY = 0;
    int seed = 0;
    bool looped = false;
    float zoom = 0.0f;
    int nextAnimation = 0;
};

// The effect's curves, over the effect's time in milliseconds. Most scale the matching values
// of every emitter of the effect.
enum class EffectCurve : std::size_t {
    Amount,        // x emitters' amount (default 1)
    Life,          // x particles' life (default 1)
    SizeX,         // x particles' width (default 1)
    SizeY,         // x particles' height (default 1)
    Velocity,      // x particles' speed (default 1)
    Weight,        // x particles' weight (default 1)
    Spin,          // x particles' spin (default 1)
    Alpha,         // x particles' alpha (default 1)
    EmissionAngle, // degrees, for emitters that use the effect's emission (default 0)
    EmissionRange, // degrees (default 0)
    AreaWidth,     // units (default 0)
    AreaHeight,    // units (default 0)
    Angle,         // rotation of the effect in degrees (default 0)
    Stretch,       // x particles' stretch (default 1)
    GlobalZoom,    // x every size and distance (default 1)
    Count
};

// The curve's element name in an effects file ("SIZEX").
const char* curveName(EffectCurve curve);

// A particle effect: a template filled by the effects file reader, or a live copy of one that
// a ParticleManager runs. An effect made only of parts (other effects) is a super effect.
class Effect {
public:
    // An empty template.
    Effect();
    // A live copy of a template (and of its emitters, parts and their settings), run by the
    // manager once handed to it. Curves and sub-effect templates are shared with the template.
    Effect(const Effect& source, ParticleManager& manager);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    EffectSettings& settings() { return *settings_; }
    const EffectSettings& settings() const { return *settings_; }
    Curve& curve(EffectCurve which) { return (*curves_)[static_cast<std::size_t>(which)]; }
    const Curve& curve(EffectCurve which) const { return (*curves_)[static_cast<std::size_t>(which)]; }

    // Where the library files the effect ("folder/name", "emitter path/name").
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // The emitter whose particles carry this effect; null for top-level effects.
    Emitter* parentEmitter() const { return parentEmitter_; }
    void setParentEmitter(Emitter* emitter) { parentEmitter_ = emitter; }

    // Adds an emitter, which becomes this effect's.
    Emitter& addEmitter(std::unique_ptr<Emitter> emitter);
    const std::vector<std::unique_ptr<Emitter>>& emitters() const { return emitters_; }
    // Adds a part; an effect with parts is a super effect.
    void addPart(std::unique_ptr<Effect> part);
    const std::vector<std::shared_ptr<Effect>>& parts() const { return parts_; }
    bool isSuperEffect() const { return !parts_.empty(); }

    // Tabulates every curve of the effect, its emitters, parts and sub-effects: time curves
    // at `lookupFrequency` samples per second. False when a curve is malformed (Curve::compile).
    bool compile(float lookupFrequency);

    // Update frequency (updates per second) the effect's time advances with; set by the library.
    float updateFrequency() const { return updateFrequency_; }
    void setUpdateFrequency(float frequency);

    // --- Live effects; setters on a super effect apply to all its parts. ---

    // Position in the manager's world units.
    void setPosition(float x, float y);
    float x() const { return x_; }
    float y() const { return y_; }
    // Scale of the whole effect per axis (1 = as designed): its spawn area, particle sizes and
    // motion, as a zoom of the effect alone. An effect the game always plays at a scale is
    // designed that much smaller.
    void setScaleX(float scale);
    void setScaleY(float scale);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Drawing layer of the manager.
    void setLayer(int layer);
    int layer() const { return layer_; }
    // A do-not-timeout effect is never discarded by the manager until destroyed.
    void setDoNotTimeout(bool doNotTimeout);
    bool doNotTimeout() const { return doNotTimeout_; }
    // Replace the value of the effect's own amount, emission angle (degrees) or alpha curve
    // from now on. A value that is not finite is ignored; amount is kept at 0 or more, alpha
    // in 0..1 and the angle within one turn.
    void overrideAmount(float amount);
    void overrideEmissionAngle(float degrees);
    void overrideAlpha(float alpha);
    // The overrides in force (empty: the curve's value).
    const std::optional<float>& amountOverride() const { return amountOverride_; }
    const std::optional<float>& emissionAngleOverride() const { return emissionAngleOverride_; }
    const std::optional<float>& alphaOverride() const { return alphaOverride_; }

    // Time since the effect started, in milliseconds.
    double age() const { return age_; }
    // Live particles of the effect and of the effects its particles carry.
    int particleCount() const;
    // The effect spawns no more particles: it reached its length with the kill behaviour, all
    // its emitters are done (one-shot and single-particle emitters), or it was destroyed.
    bool isDying() const;
    // The effect is over and the manager discards it: it may time out and either is dying with
    // no particles left or has had no particles for the idle limit. Never for do-not-timeout.
    bool hasTimedOut() const;
    // Removes all the effect's particles now; the manager discards it at its next update.
    void destroy();
    bool isDestroyed() const;

    // Consecutive updates without particles after which an effect that may time out is over.
    static constexpr int kIdleUpdatesLimit = 100;

private:
    friend class Emitter;
    friend class ParticleManager;

    void update();
    void draw(float tween);
    void stopSpawning();
    void detachFromManager();
    float curveTime() const;

    std::shared_ptr<EffectSettings> settings_;
    std::shared_ptr<std::array<Curve, static_cast<std::size_t>(EffectCurve::Count)>> curves_;
    std::string path_;
    Emitter* parentEmitter_ = nullptr;
    std::vector<std::unique_ptr<Emitter>> emitters_;
    std::vector<std::shared_ptr<Effect>> parts_;
    float updateFrequency_ = 60.0f;

    ParticleManager* manager_ = nullptr;
    float x_ = 0.0f;
    float y_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int layer_ = 0;
    bool doNotTimeout_ = false;
    std::optional<float> amountOverride_;
    std::optional<float> emissionAngleOverride_;
    std::optional<float> alphaOverride_;
    double age_ = 0.0;
    long updates_ = 0;
    bool dying_ = false;      // ended from outside or by its length: single particles end too
    bool spawnsDone_ = false; // every emitter has spawned all it ever will
    bool destroyed_ = false;
    int idleUpdates_ = 0;
};

} // namespace zrfx
