/*
 * Runs an effect over its emitters: each update reads the effect's curves at its current time,
 * puts the overrides in their place and hands the result to the emitters, which work on the
 * manager's particles. An effect without a manager acts as a template, and update and draw do
 * nothing on it; the copy made for a manager shares its settings and curves but has its own
 * emitters and parts. Setters and stops are passed on to the parts, and a super effect answers
 * questions about its state from them.
 */
#include <zrfx/effect.h>

#include <zrfx/emitter.h>
#include <zrfx/particle_manager.h>

#include "effect_values.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zrfx {
namespace {

using EffectCurves = std::array<Curve, static_cast<std::size_t>(EffectCurve::Count)>;

// A curve without keys returns the default set here: 0 for the angles, the range and the area
// sizes, 1 for the others.
std::shared_ptr<EffectCurves> makeCurves()
{
    auto curves = std::make_shared<EffectCurves>();
    for (std::size_t i = 0; i < curves->size(); ++i) {
        switch (static_cast<EffectCurve>(i)) {
        case EffectCurve::EmissionAngle:
        case EffectCurve::EmissionRange:
        case EffectCurve::AreaWidth:
        case EffectCurve::AreaHeight:
        case EffectCurve::Angle:
            (*curves)[i] = Curve(0.0f);
            break;
        default:
            (*curves)[i] = Curve(1.0f);
            break;
        }
    }
    return curves;
}

} // namespace

const char* curveName(EffectCurve curve)
{
    // Indexed by enumerator value, so the strings must stay in the order of EffectCurve. Passing
    // Count makes at throw std::out_of_range.
    static constexpr std::array<const char*, static_cast<std::size_t>(EffectCurve::Count)> names{
        "AMOUNT", "LIFE", "SIZEX", "SIZEY", "VELOCITY", "WEIGHT", "SPIN", "ALPHA",
        "EMISSIONANGLE", "EMISSIONRANGE", "AREA_WIDTH", "AREA_HEIGHT", "ANGLE", "STRETCH", "GLOBAL_ZOOM"};
    return names.at(static_cast<std::size_t>(curve));
}

Effect::Effect() : settings_(std::make_shared<EffectSettings>()), curves_(makeCurves()) {}

// Settings and curves are shared pointers, so a change made through one copy shows in the others.
// Position, age and overrides are not taken over from the source.
Effect::Effect(const Effect& source, ParticleManager& manager)
    : settings_(source.settings_),
      curves_(source.curves_),
      path_(source.path_),
      parentEmitter_(source.parentEmitter_),
      updateFrequency_(source.updateFrequency_),
      manager_(&manager),
      scaleX_(source.scaleX_),
      scaleY_(source.scaleY_),
      layer_(source.layer_),
      doNotTimeout_(source.doNotTimeout_)
{
    for (const auto& emitter : source.emitters_) {
        emitters_.push_back(std::make_unique<Emitter>(*emitter, *this));
    }
    for (const auto& part : source.parts_) {
        parts_.push_back(std::make_shared<Effect>(*part, manager));
    }
}

Effect::~Effect()
{
    // The manager must still exist at this point, unless detachFromManager has cleared the pointer
    // first.
    if (manager_ != nullptr) {
        for (auto& emitter : emitters_) {
            emitter->releaseAll(*manager_, false);
        }
    }
}

Emitter& Effect::addEmitter(std::unique_ptr<Emitter> emitter)
{
    emitter->setParentEffect(this);
    emitters_.push_back(std::move(emitter));
    return *emitters_.back();
}

void Effect::addPart(std::unique_ptr<Effect> part)
{
    parts_.push_back(std::shared_ptr<Effect>(std::move(part)));
}

bool Effect::compile(float lookupFrequency)
{
    if (!(lookupFrequency > 0.0f)) {
        return true; // nothing to tabulate at: exact lookups
    }
    // The compile call stands left of && in each loop, so one failure does not keep the remaining
    // curves from being tabulated. A frequency of 50 gives a step of 20 ms.
    bool good = true;
    for (Curve& curve : *curves_) {
        good = curve.compile(1000.0f / lookupFrequency) && good;
    }
    for (auto& emitter : emitters_) {
        good = emitter->compile(lookupFrequency) && good;
    }
    for (auto& part : parts_) {
        good = part->compile(lookupFrequency) && good;
    }
    return good;
}

void Effect::setUpdateFrequency(float frequency)
{
    // Zero, negative and NaN become 60, which keeps the divisor in update positive. The nested
    // effects get the raw value and apply the same fallback.
    updateFrequency_ = frequency > 0.0f ? frequency : 60.0f;
    for (auto& emitter : emitters_) {
        for (const auto& sub : emitter->subEffects()) {
            sub->setUpdateFrequency(frequency);
        }
    }
    for (auto& part : parts_) {
        part->setUpdateFrequency(frequency);
    }
}

void Effect::setPosition(float x, float y)
{
    x_ = x;
    y_ = y;
    for (auto& part : parts_) {
        part->setPosition(x, y);
    }
}

void Effect::setScaleX(float scale)
{
    scaleX_ = scale;
    for (auto& part : parts_) {
        part->setScaleX(scale);
    }
}

void Effect::setScaleY(float scale)
{
    scaleY_ = scale;
    for (auto& part : parts_) {
        part->setScaleY(scale);
    }
}

void Effect::setLayer(int layer)
{
    layer_ = layer;
    for (auto& part : parts_) {
        part->setLayer(layer);
    }
}

void Effect::setDoNotTimeout(bool doNotTimeout)
{
    doNotTimeout_ = doNotTimeout;
    for (auto& part : parts_) {
        part->setDoNotTimeout(doNotTimeout);
    }
}

void Effect::overrideAmount(float amount)
{
    // A value that is not finite leaves an earlier override in force, while a negative one becomes
    // 0.
    if (!std::isfinite(amount)) {
        return;
    }
    amountOverride_ = std::max(amount, 0.0f);
    for (auto& part : parts_) {
        part->overrideAmount(amount);
    }
}

void Effect::overrideEmissionAngle(float degrees)
{
    if (!std::isfinite(degrees)) {
        return;
    }
    // The sign is kept: 450 becomes 90, but -90 stays -90.
    emissionAngleOverride_ = std::fmod(degrees, 360.0f);
    for (auto& part : parts_) {
        part->overrideEmissionAngle(degrees);
    }
}

void Effect::overrideAlpha(float alpha)
{
    if (!std::isfinite(alpha)) {
        return;
    }
    alphaOverride_ = std::clamp(alpha, 0.0f, 1.0f);
    for (auto& part : parts_) {
        part->overrideAlpha(alpha);
    }
}

int Effect::particleCount() const
{
    int count = 0;
    for (const auto& part : parts_) {
        count += part->particleCount();
    }
    if (manager_ != nullptr) {
        for (const auto& emitter : emitters_) {
            // Particles of carried effects count too, so an effect does not time out as finished
            // while they live.
            count += emitter->particleCount() + emitter->carriedParticleCount(*manager_);
        }
    }
    return count;
}

bool Effect::isDying() const
{
    if (isSuperEffect()) {
        return std::all_of(parts_.begin(), parts_.end(), [](const auto& part) { return part->isDying(); });
    }
    return dying_ || spawnsDone_ || destroyed_;
}

bool Effect::hasTimedOut() const
{
    if (isSuperEffect()) {
        // A destroyed part reports false for hasTimedOut, so without the second test it would keep
        // the whole super effect from timing out.
        return std::all_of(parts_.begin(), parts_.end(),
                           [](const auto& part) { return part->hasTimedOut() || part->isDestroyed(); });
    }
    if (doNotTimeout_ || destroyed_) {
        return false;
    }
    // The idle limit also ends an effect that could still spawn but has had no particles for that
    // many updates in a row.
    return (isDying() && particleCount() == 0) || idleUpdates_ >= kIdleUpdatesLimit;
}

void Effect::destroy()
{
    for (auto& part : parts_) {
        part->destroy();
    }
    if (manager_ != nullptr) {
        for (auto& emitter : emitters_) {
            emitter->releaseAll(*manager_, false);
        }
    }
    destroyed_ = true;
    dying_ = true;
}

bool Effect::isDestroyed() const
{
    if (isSuperEffect()) {
        return std::all_of(parts_.begin(), parts_.end(), [](const auto& part) { return part->isDestroyed(); });
    }
    return destroyed_;
}

void Effect::stopSpawning()
{
    // Particles already alive carry on: update still runs the emitters, only with spawning off.
    dying_ = true;
    for (auto& part : parts_) {
        part->stopSpawning();
    }
}

void Effect::detachFromManager()
{
    // Releasing needs the manager, so it comes before the pointer is cleared. Afterwards the
    // destructor leaves the pool alone.
    if (manager_ != nullptr) {
        for (auto& emitter : emitters_) {
            emitter->releaseAll(*manager_, true);
        }
    }
    manager_ = nullptr;
    for (auto& part : parts_) {
        part->detachFromManager();
    }
}

float Effect::curveTime() const
{
    const auto length = static_cast<double>(settings_->effectLength);
    if (length <= 0.0) {
        return static_cast<float>(age_);
    }
    // With a length of 1000 and an age of 2500, a looping effect reads its curves at 500 and the
    // others stay at 1000.
    if (settings_->endBehaviour == EndBehaviour::Loop) {
        return static_cast<float>(std::fmod(age_, length));
    }
    return static_cast<float>(std::min(age_, length));
}

void Effect::update()
{
    if (destroyed_ || manager_ == nullptr) {
        return;
    }
    const auto length = static_cast<double>(settings_->effectLength);
    // Tested before the emitters run, so the update that finds the length reached already spawns
    // nothing.
    if (length > 0.0 && settings_->endBehaviour == EndBehaviour::Kill && age_ >= length) {
        dying_ = true;
    }

    Emitter::EffectValues values;
    values.effect = this;
    values.time = curveTime();
    values.dt = 1.0f / updateFrequency_;
    values.dying = dying_;
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        values.values[i] = (*curves_)[i].lookup(values.time);
    }
    // Overrides come after the curve lookups because they replace the value and do not scale it.
    if (amountOverride_) {
        values.values[static_cast<std::size_t>(EffectCurve::Amount)] = *amountOverride_;
    }
    if (emissionAngleOverride_) {
        values.values[static_cast<std::size_t>(EffectCurve::EmissionAngle)] = *emissionAngleOverride_;
    }
    if (alphaOverride_) {
        values.values[static_cast<std::size_t>(EffectCurve::Alpha)] = *alphaOverride_;
    }

    for (auto& emitter : emitters_) {
        emitter->update(*manager_, values, !dying_);
    }
    // Asked after the emitters have updated. An effect with no emitters counts as done at once,
    // since all_of is true for an empty range.
    spawnsDone_ = std::all_of(emitters_.begin(), emitters_.end(),
                              [](const auto& emitter) { return emitter->doneSpawning(); });

    ++updates_;
    // Computed from the update count so that rounding does not add up: 90 updates at 60 per second
    // give 1500 ms. Changing the frequency midway therefore rescales the whole age.
    age_ = static_cast<double>(updates_) * 1000.0 / static_cast<double>(updateFrequency_);
    idleUpdates_ = particleCount() == 0 ? idleUpdates_ + 1 : 0;
}

void Effect::draw(float tween)
{
    if (destroyed_ || manager_ == nullptr) {
        return;
    }
    for (const auto& emitter : emitters_) {
        emitter->draw(*manager_, tween);
    }
}

} // namespace zrfx
