/*
 * Steps a particle manager by hand and checks the particles, effects and sprites that result. The
 * usual path is a template from pointEffect, changed through its settings and curves, then a live
 * Effect built from it for one manager, added, advanced with update or run, and read back through
 * particleCount, effectCount and drawLayer. Changes to a template must come before the live effect
 * is built. An update is 1/60 s, or 16.67 ms; a particle is drawn unmoved in the update that
 * spawns it and is gone once its age reaches its life. Sprites are indexed oldest first, effect
 * after effect in the order added.
 */
#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/emitter.h>
#include <zrfx/particle_manager.h>

#include "recording_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace zrfx {
namespace {

using test::pointEffect;
using test::RecordingManager;
using test::testShape;

TEST(ParticleCounts, FirstSecondFollowsAmountAndLife)
{
    // 60 updates per second; a particle spawned in an update is gone after life / 16.67 ms
    // further updates.
    struct Case {
        float amount;
        float life;
        float globalScale;
        int spawned;
        int alive;
    };
    const auto shape = testShape();
    // A life of 510 ms keeps ages 0 to 30 updates (500 ms), so 60 a second leaves 31. At 30 a
    // second one is born every second update, and those of updates 30, 32 and so on to 60 are
    // alive: 16. A life of 250 ms is exactly 15 updates and a particle dies on reaching it, so 15
    // batches of two remain: 30.
    for (const Case c : {Case{60, 510, 1, 60, 31}, Case{60, 2000, 1, 60, 60}, Case{30, 510, 1, 30, 16},
                         Case{120, 250, 1, 120, 30}, Case{60, 510, 0.5f, 30, 16}, Case{0, 510, 1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " life " << c.life << " scale " << c.globalScale);
        RecordingManager manager(5000, 1);
        manager.setGlobalAmountScale(c.globalScale);
        const auto templ = pointEffect(*shape, c.amount, c.life);
        auto effect = std::make_shared<Effect>(*templ, manager);
        // In the amount 0 case nothing ever spawns; this keeps an idle timeout from having any
        // part in the result.
        effect->setDoNotTimeout(true);
        manager.addEffect(effect);
        int spawned = 0;
        for (int i = 0; i < 60; ++i) {
            const int before = effect->particleCount();
            manager.update();
            // Nothing dies in the update that spawns: count births as growth plus deaths.
            spawned += std::max(0, effect->particleCount() - before);
        }
        EXPECT_EQ(effect->particleCount(), c.alive);
        EXPECT_EQ(manager.particlesInUse(), c.alive);
        EXPECT_EQ(static_cast<int>(manager.drawLayer(0).size()), c.alive);
        // Growth equals births only while nothing dies. With a life of 510 ms, an update that
        // loses one particle and spawns one shows no growth, so the sum is compared only where
        // lives outlast the 60 updates, which are one second.
        if (c.life >= 1000) {
            EXPECT_EQ(spawned, c.spawned);
        }
    }
}

TEST(EffectEnd, OneShotEffectDiesAndTimesOutOnceItsParticlesAreGone)
{
    const auto shape = testShape();
    RecordingManager manager(100, 1);
    auto templ = pointEffect(*shape, 10, 100);
    // With oneShot the amount is the size of the burst, not a rate: 10 come in the first update,
    // where 10 a second would give one every six updates.
    templ->emitters().front()->settings().oneShot = true;
    auto effect = std::make_shared<Effect>(*templ, manager);
    manager.addEffect(effect);

    manager.update();
    EXPECT_EQ(effect->particleCount(), 10) << "the whole burst at once";
    EXPECT_TRUE(effect->isDying());
    EXPECT_FALSE(effect->hasTimedOut());
    manager.run(4);
    EXPECT_EQ(effect->particleCount(), 10) << "no second burst";
    EXPECT_EQ(manager.effectCount(0), 1);
    // The count reaching 0, the timeout and the removal from the layer are all expected by the end
    // of these two updates, without a further one to clean up.
    manager.run(2); // 100 ms of life: gone in the sixth update after spawning
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_TRUE(effect->hasTimedOut());
    EXPECT_EQ(manager.effectCount(0), 0) << "discarded";
    EXPECT_EQ(manager.particlesInUse(), 0);
}

TEST(EffectEnd, IdleEffectTimesOutUnlessItMustNot)
{
    const auto shape = testShape();
    RecordingManager manager(100, 1);
    const auto templ = pointEffect(*shape, 0, 100);
    auto idle = std::make_shared<Effect>(*templ, manager);
    auto lasting = std::make_shared<Effect>(*templ, manager);
    lasting->setDoNotTimeout(true);
    manager.addEffect(idle);
    manager.addEffect(lasting);
    // Pins the limit exactly: one update short of it the effect is still listed, and the next
    // update both marks it as timed out and drops it.
    manager.run(Effect::kIdleUpdatesLimit - 1);
    EXPECT_FALSE(idle->hasTimedOut());
    EXPECT_EQ(manager.effectCount(0), 2);
    manager.update();
    EXPECT_TRUE(idle->hasTimedOut());
    EXPECT_FALSE(lasting->hasTimedOut());
    EXPECT_EQ(manager.effectCount(0), 1);
    manager.run(500);
    EXPECT_EQ(manager.effectCount(0), 1) << "do-not-timeout keeps it";

    // A lasting one-shot effect stays after its particles are gone until destroyed.
    auto burstTemplate = pointEffect(*shape, 5, 50);
    burstTemplate->emitters().front()->settings().oneShot = true;
    auto burst = std::make_shared<Effect>(*burstTemplate, manager);
    burst->setDoNotTimeout(true);
    manager.addEffect(burst);
    // The burst's 50 ms are three updates, so 20 leave it long without particles; the two effects
    // counted below are this one and lasting.
    manager.run(20);
    EXPECT_TRUE(burst->isDying());
    EXPECT_FALSE(burst->hasTimedOut());
    EXPECT_EQ(manager.effectCount(0), 2);
    burst->destroy();
    lasting->destroy();
    // Destroying marks an effect, but the manager takes it off its layer in the next update.
    manager.update();
    EXPECT_EQ(manager.effectCount(0), 0);
}

TEST(EffectEnd, KillBehaviourEndsSpawningAtTheEffectLength)
{
    const auto shape = testShape();
    RecordingManager manager(1000, 1);
    auto templ = pointEffect(*shape, 60, 100);
    templ->settings().effectLength = 500;
    templ->settings().endBehaviour = EndBehaviour::Kill;
    auto effect = std::make_shared<Effect>(*templ, manager);
    manager.addEffect(effect);
    // The length is passed, not merely reached, before spawning ends: 30 updates are exactly the
    // 500 ms and the effect still runs, and the 31st makes it dying.
    manager.run(30); // 500 ms
    EXPECT_FALSE(effect->isDying());
    manager.update();
    EXPECT_TRUE(effect->isDying());
    const int left = effect->particleCount();
    EXPECT_GT(left, 0);
    // A life of 100 ms is six updates, so even a particle born in the 31st update is gone by the
    // 37th. With the last one gone the effect leaves its layer too.
    manager.run(6);
    EXPECT_EQ(effect->particleCount(), 0);
    EXPECT_EQ(manager.effectCount(0), 0);
}

TEST(Destroy, RemovesParticlesAtOnceAndCarriedEffectsWithThem)
{
    const auto shape = testShape();
    RecordingManager manager(1000, 1);
    auto templ = pointEffect(*shape, 60, 1000);
    // The emitter's particles each carry an effect of their own from this template. The particles
    // of carried effects count towards the outer effect's particleCount, which is why it reaches
    // 10 + 45 = 55 below.
    templ->emitters().front()->addSubEffect(pointEffect(*shape, 60, 1000));
    auto effect = std::make_shared<Effect>(*templ, manager);
    effect->setDoNotTimeout(true);
    manager.addEffect(effect);
    manager.run(10);
    // 10 particles, each carrying an effect that spawned one particle per update it was carried.
    EXPECT_EQ(effect->particleCount(), 10 + (9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1 + 0));
    EXPECT_EQ(manager.particlesInUse(), effect->particleCount());
    // The particles go back to the pool within this call, carried ones included, and nothing is
    // drawn any more; only the entry in the manager's list waits for the next update.
    effect->destroy();
    EXPECT_EQ(manager.particlesInUse(), 0);
    EXPECT_TRUE(manager.drawLayer(0).empty());
    manager.update();
    EXPECT_EQ(manager.effectCount(0), 0);
}

TEST(CarriedEffects, FinishOnTheirOwnWhereTheirParticleDied)
{
    const auto shape = testShape();
    RecordingManager manager(1000, 2);
    auto templ = pointEffect(*shape, 1, 100);
    templ->emitters().front()->settings().oneShot = true;
    auto sub = pointEffect(*shape, 60, 50);
    templ->emitters().front()->addSubEffect(std::move(sub));
    auto effect = std::make_shared<Effect>(*templ, manager);
    // Set on the outer effect only, so the counts on layer 1 also show that the carried effect
    // takes over this layer when it is set free.
    effect->setLayer(1);
    manager.addEffect(effect);
    manager.run(6); // the carrying particle lives 100 ms
    EXPECT_EQ(manager.effectCount(1), 1);
    manager.update(); // it dies: its effect is over, the carried one runs on by itself
    // The count stays at 1 but stands for another effect: until now the carrier was listed and the
    // carried effect was not, and in this update they change places.
    EXPECT_EQ(manager.effectCount(1), 1);
    EXPECT_GT(manager.particlesInUse(), 0);
    // The carried effect's particles live 50 ms, three updates, so five are enough for the last of
    // them to die and for the effect to be discarded.
    manager.run(5);
    EXPECT_EQ(manager.particlesInUse(), 0);
    EXPECT_EQ(manager.effectCount(1), 0) << "both finished and discarded";
}

TEST(Overrides, ReplaceAmountEmissionAngleAndAlpha)
{
    const auto shape = testShape();
    RecordingManager manager(5000, 1);
    auto templ = pointEffect(*shape, 60, 5000);
    Emitter& emitter = *templ->emitters().front();
    // The emitter takes its direction from the effect's EmissionAngle curve, which is what
    // overrideEmissionAngle replaces.
    emitter.settings().useEffectEmission = true;
    // 60 units a second are one unit an update, so positions below can be read as numbers of
    // updates moved.
    emitter.curve(EmitterCurve::BaseSpeed).addNode(0, 60);
    templ->curve(EffectCurve::Amount).addNode(0, 1);
    templ->curve(EffectCurve::EmissionAngle).addNode(0, 0);
    templ->curve(EffectCurve::Alpha).addNode(0, 1);
    auto effect = std::make_shared<Effect>(*templ, manager);
    effect->setPosition(100, 100);
    manager.addEffect(effect);

    manager.update();
    auto sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_FLOAT_EQ(sprites[0].alpha, 1.0f);
    manager.update();
    sprites = manager.drawLayer(0);
    EXPECT_NEAR(sprites[0].x, 100.0f, 1e-3) << "angle 0 is straight up";
    EXPECT_NEAR(sprites[0].y, 99.0f, 1e-3);

    // Replaces the 1 of the effect's Amount curve, which scales the emitter's 60 a second: 120 a
    // second are two an update, so the two particles there are become four, then six.
    effect->overrideAmount(2.0f);
    effect->overrideEmissionAngle(90.0f);
    effect->overrideAlpha(0.25f);
    manager.update();
    sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 4u) << "two per update now";
    // The alpha override reaches the two particles that were already alive as well as the new
    // ones, since it applies to the effect as a whole.
    for (const auto& sprite : sprites) {
        EXPECT_FLOAT_EQ(sprite.alpha, 0.25f);
    }
    manager.update();
    sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 6u);
    // Sprites 0 and 1 were born before the override; 2 is the first born with it, and has moved
    // once.
    EXPECT_NEAR(sprites[2].x, 101.0f, 1e-3) << "spawned at 90 degrees: to the right";
    EXPECT_NEAR(sprites[2].y, 100.0f, 1e-3);

    effect->overrideAmount(0.0f);
    manager.run(10);
    EXPECT_EQ(effect->particleCount(), 6) << "amount 0 spawns nothing";
}

// Overrides that are not finite are ignored; huge ones are kept within what can be drawn.
// Under the sanitizers, a value that slipped through would show as undefined behaviour.
TEST(Overrides, NonFiniteAndHugeValuesNeverReachSpawningOrDrawing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto shape = testShape();
    for (const float bad : {inf, -inf, nan, 1e30f, -1e30f}) {
        SCOPED_TRACE(bad);
        RecordingManager manager(200, 1);
        auto templ = pointEffect(*shape, 60, 5000);
        Emitter& emitter = *templ->emitters().front();
        emitter.settings().useEffectEmission = true;
        emitter.curve(EmitterCurve::BaseSpeed).addNode(0, 60);
        auto effect = std::make_shared<Effect>(*templ, manager);
        manager.addEffect(effect);
        // One particle is born under normal values first, so that the counts below tell the cases
        // apart: 1 if spawning stops, 4 if it goes on at one an update, 200 if it fills the pool.
        // A life of 5000 ms lets none die meanwhile.
        manager.update();
        effect->overrideAmount(bad);
        effect->overrideEmissionAngle(bad);
        effect->overrideAlpha(bad);
        manager.run(3);
        const auto sprites = manager.drawLayer(0);
        EXPECT_LE(manager.particlesInUse(), manager.capacity());
        // Finiteness is tested along with the sign because positive infinity is above 0 too, yet
        // must be ignored rather than fill the pool.
        if (std::isfinite(bad) && bad > 0) {
            EXPECT_EQ(manager.particlesInUse(), 200) << "a huge amount fills the pool, no more";
        } else if (std::isfinite(bad)) {
            EXPECT_EQ(manager.particlesInUse(), 1) << "a negative amount spawns nothing";
        } else {
            EXPECT_EQ(manager.particlesInUse(), 4) << "ignored: one a update as before";
        }
        for (const auto& sprite : sprites) {
            EXPECT_TRUE(std::isfinite(sprite.x) && std::isfinite(sprite.y) && std::isfinite(sprite.rotation));
            EXPECT_GE(sprite.alpha, 0.0f);
            EXPECT_LE(sprite.alpha, 1.0f);
        }
    }
}

// Values far beyond what an effects file may hold (its reader refuses them), set through the
// kit itself, and what a particle accumulates over a long life: every sprite stays finite, its
// angles within a turn, its position and scale within bounds far beyond any screen.
TEST(Bounds, HugeValuesAndLongLivesGiveFiniteSprites)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything; what
        // they need comes in as arguments.
        void (*set)(Effect& effect, Emitter& emitter, AnimImage& shape);
    };
    const Case cases[] = {
        {"shape width 1e-37", [](Effect&, Emitter& e, AnimImage& shape) {
             // A sprite's scale is the particle's size divided by the shape's: 80 / 1e-37 is 8e38,
             // past the largest float of about 3.4e38, so an unbounded division would give
             // infinity.
             shape.setWidth(1e-37f);
             e.curve(EmitterCurve::BaseSizeX).addNode(0, 80);
         }},
        {"SPIN 1e38", [](Effect& fx, Emitter& e, AnimImage&) {
             fx.curve(EffectCurve::Spin).addNode(0, 1e38f);
             e.curve(EmitterCurve::BaseSpin).addNode(0, 100);
         }},
        {"VELOCITY_OVERTIME -1e38", [](Effect&, Emitter& e, AnimImage&) {
             e.curve(EmitterCurve::BaseSpeed).addNode(0, 60);
             e.curve(EmitterCurve::VelocityOvertime).addNode(0.5f, -1e38f);
         }},
        {"GLOBAL_ZOOM 1e38", [](Effect& fx, Emitter& e, AnimImage&) {
             fx.curve(EffectCurve::GlobalZoom).addNode(0, 1e38f);
             e.curve(EmitterCurve::BaseSpeed).addNode(0, 60);
         }},
        {"SIZEX 3.4e38", [](Effect& fx, Emitter&, AnimImage&) { fx.curve(EffectCurve::SizeX).addNode(0, 3.4e38f); }},
        {"BASE_SPEED -3.4e38 with stretch", [](Effect& fx, Emitter& e, AnimImage&) {
             e.curve(EmitterCurve::BaseSpeed).addNode(0, -3.4e38f);
             e.curve(EmitterCurve::StretchOvertime).addNode(0, 1);
             fx.curve(EffectCurve::Stretch).addNode(0, 1);
         }},
        {"SCALE_X_OVERTIME 3.4e38", [](Effect&, Emitter& e, AnimImage&) {
             e.curve(EmitterCurve::ScaleXOvertime).addNode(0, 3.4e38f);
         }},
        // Within the file's bounds, but falling and spinning for a long life.
        {"weight and spin at the bounds", [](Effect& fx, Emitter& e, AnimImage&) {
             for (const EmitterCurve c : {EmitterCurve::BaseWeight, EmitterCurve::WeightOvertime,
                                          EmitterCurve::BaseSpin, EmitterCurve::SpinOvertime}) {
                 e.curve(c).addNode(0, 1e6f);
             }
             fx.curve(EffectCurve::Weight).addNode(0, 1e6f);
             fx.curve(EffectCurve::GlobalZoom).addNode(0, 1e6f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shape for each case, since a case may change it: the tiny width of the first would
        // otherwise carry over into the rest.
        const auto shape = testShape();
        RecordingManager manager(100, 1);
        // 1e6 ms is about 17 minutes, so no particle dies during the 20 seconds played. At 10 a
        // second the pool of 100 is full after ten seconds, and from then on the same particles
        // keep accumulating motion and spin.
        auto templ = pointEffect(*shape, 10, 1e6f);
        c.set(*templ, *templ->emitters().front(), *shape);
        manager.addEffect(std::make_shared<Effect>(*templ, manager));
        // Without this count the test would pass if nothing were drawn at all, as the loop over
        // the sprites would check nothing.
        std::size_t drawn = 0;
        for (int second = 0; second < 20; ++second) {
            manager.run(60);
            for (const SpriteDraw& sprite : manager.drawLayer(0)) {
                ++drawn;
                for (const float value : {sprite.x, sprite.y, sprite.scaleX, sprite.scaleY, sprite.handleX,
                                          sprite.handleY, sprite.frame}) {
                    // ASSERT leaves the whole test at the first bad value, so later cases do not
                    // run after a failure; the trace and the second tell which one it was.
                    ASSERT_TRUE(std::isfinite(value)) << "after " << second << " s";
                }
                ASSERT_LT(std::abs(sprite.rotation), 360.0f);
                ASSERT_LE(std::abs(sprite.scaleX), 1e4f);
                ASSERT_LE(std::abs(sprite.scaleY), 1e4f);
            }
        }
        EXPECT_GT(drawn, 0u);
    }
}

TEST(Layers, EffectsDrawOnTheirLayerAndOutOfRangeMeansZero)
{
    const auto shape = testShape();
    RecordingManager manager(5000, 4);
    const auto templ = pointEffect(*shape, 60, 1000);
    // The manager has layers 0 to 3, so 7 falls back to layer 0, which then holds two effects. The
    // layer also serves as the x position, so a sprite shows which effect it came from.
    for (const int layer : {0, 1, 3, 7}) {
        auto effect = std::make_shared<Effect>(*templ, manager);
        effect->setLayer(layer);
        effect->setPosition(static_cast<float>(layer), 0);
        manager.addEffect(effect);
    }
    EXPECT_EQ(manager.effectCount(0), 2);
    EXPECT_EQ(manager.effectCount(1), 1);
    EXPECT_EQ(manager.effectCount(2), 0);
    EXPECT_EQ(manager.effectCount(3), 1);
    manager.update();
    EXPECT_EQ(manager.drawLayer(0).size(), 2u);
    EXPECT_EQ(manager.drawLayer(1).size(), 1u);
    EXPECT_TRUE(manager.drawLayer(2).empty());
    ASSERT_EQ(manager.drawLayer(3).size(), 1u);
    EXPECT_FLOAT_EQ(manager.drawLayer(3)[0].x, 3.0f);
    // Reading is not forgiving in the same way: a layer out of range draws nothing instead of
    // standing for layer 0.
    EXPECT_TRUE(manager.drawLayer(4).empty());
}

TEST(Capacity, SpawningStopsWhenThePoolIsFullAndResumesAsParticlesDie)
{
    const auto shape = testShape();
    RecordingManager manager(50, 1);
    const auto templ = pointEffect(*shape, 600, 100); // 10 per update, 6 updates of life
    auto effect = std::make_shared<Effect>(*templ, manager);
    manager.addEffect(effect);
    manager.run(5);
    EXPECT_EQ(manager.particlesInUse(), 50);
    // The first ten are only 83 ms old here, so nothing has died and ten more would make 60; the
    // full pool holds the count at 50.
    manager.update();
    EXPECT_EQ(manager.particlesInUse(), 50);
    EXPECT_EQ(effect->particleCount(), 50);
    // Deaths have to free their places before the same update spawns: in the other order the count
    // would drop to 40 here.
    manager.update(); // the first ten die and ten new ones take their place
    EXPECT_EQ(manager.particlesInUse(), 50);
    EXPECT_EQ(manager.drawLayer(0).size(), 50u);
}

TEST(SuperEffects, PartsAreAddedSeparatelyAndFollowTheSuperEffect)
{
    const auto shape = testShape();
    RecordingManager manager(5000, 4);
    Effect super;
    super.setPath("fx/portal");
    super.addPart(pointEffect(*shape, 60, 1000));
    super.addPart(pointEffect(*shape, 120, 1000));
    ASSERT_TRUE(super.isSuperEffect());
    auto live = std::make_shared<Effect>(super, manager);
    live->setLayer(2);
    live->setDoNotTimeout(true);
    manager.addEffect(live);
    // Two parts, not three effects: the super effect is no entry of its own, but passes its layer
    // on to its parts.
    EXPECT_EQ(manager.effectCount(2), 2);

    // Moved and scaled after being added, so this checks that the parts follow the live super
    // effect and not just its state at the start. One sprite comes from the part at 60 a second
    // and two from the one at 120.
    live->setPosition(40, 50);
    live->setScaleX(2);
    manager.update();
    const auto sprites = manager.drawLayer(2);
    ASSERT_EQ(sprites.size(), 3u);
    for (const auto& sprite : sprites) {
        EXPECT_FLOAT_EQ(sprite.x, 40.0f);
        EXPECT_FLOAT_EQ(sprite.y, 50.0f);
        EXPECT_FLOAT_EQ(sprite.scaleX, 2.0f);
        EXPECT_FLOAT_EQ(sprite.scaleY, 1.0f);
    }
    EXPECT_EQ(live->particleCount(), 3);
    live->destroy();
    EXPECT_TRUE(live->isDestroyed());
    manager.update();
    EXPECT_EQ(manager.effectCount(2), 0);
}

TEST(Drawing, HookGetsScreenPlacementAndTheParticlesLook)
{
    auto shape = testShape();
    RecordingManager manager(100, 1);
    auto templ = pointEffect(*shape, 60, 1000);
    Emitter& emitter = *templ->emitters().front();
    // The shape is 32 by 16, so its centred handle is (16, 8). It stays in the shape's own units:
    // neither the particle's size nor the zoom changes it below.
    emitter.settings().handleCentered = true;
    emitter.settings().blendMode = 4;
    emitter.settings().angleType = AngleType::Specify;
    emitter.settings().angleOffset = 30;
    emitter.curve(EmitterCurve::BaseSizeX).addNode(0, 64); // twice the shape's width
    emitter.curve(EmitterCurve::BaseSizeY).addNode(0, 8);  // half its height
    emitter.curve(EmitterCurve::AlphaOvertime).addNode(0, 1);
    emitter.curve(EmitterCurve::AlphaOvertime).addNode(1, 0);
    emitter.curve(EmitterCurve::GreenOvertime).addNode(0, 0);
    emitter.curve(EmitterCurve::GreenOvertime).addNode(1, 200);
    auto effect = std::make_shared<Effect>(*templ, manager);
    effect->setPosition(-90, -40);
    manager.addEffect(effect);
    manager.setScreenSize(800, 600);
    // The world point (-100, -50) at the centre, zoomed out to half size: 10 units right of
    // and below it are 5 on screen.
    manager.setOrigin(-100, -50, 0.5f);

    manager.update();
    auto sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 1u);
    // Refers into sprites, which is assigned anew further down; it must not be used after that.
    const SpriteDraw& s = sprites[0];
    EXPECT_EQ(s.image, shape.get());
    EXPECT_FLOAT_EQ(s.x, 400.0f + 10.0f * 0.5f);
    EXPECT_FLOAT_EQ(s.y, 300.0f + 10.0f * 0.5f);
    EXPECT_FLOAT_EQ(s.handleX, 16.0f);
    EXPECT_FLOAT_EQ(s.handleY, 8.0f);
    EXPECT_FLOAT_EQ(s.rotation, 30.0f);
    // The size of 64 on a shape 32 wide gives 2, and the zoom halves it to 1. Vertically 8 on 16
    // gives 0.5, halved to 0.25.
    EXPECT_FLOAT_EQ(s.scaleX, 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(s.scaleY, 0.5f * 0.5f);
    EXPECT_EQ(s.blendMode, 4);
    EXPECT_FLOAT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.green, 0);

    // The particle is now 30 updates, or 500 ms, into its 1000 ms, so alpha falling from 1 to 0
    // and green rising from 0 to 200 are both half way.
    manager.run(30); // half its life
    sprites = manager.drawLayer(0);
    EXPECT_NEAR(sprites[0].alpha, 0.5f, 0.02f);
    EXPECT_NEAR(sprites[0].green, 100, 3);
    EXPECT_EQ(sprites[0].red, 255) << "an empty colour curve is full";
}

// Area, line and ellipse spawning with the handle centred, and relative particles.
TEST(Emission, ShapesPlaceParticlesWhereTheyBelong)
{
    const auto shape = testShape();
    struct Case {
        int type;
        const char* name;
    };
    for (const Case c : {Case{EffectType::Area, "area"}, Case{EffectType::Line, "line"}, Case{EffectType::Ellipse, "ellipse"}}) {
        SCOPED_TRACE(c.name);
        RecordingManager manager(1000, 1);
        auto templ = pointEffect(*shape, 6000, 1000); // 100 per update
        templ->settings().type = c.type;
        // Centres the 200 by 100 area on the effect's position, giving offsets of up to 100 across
        // and 50 down on either side.
        templ->settings().handleCenter = true;
        templ->curve(EffectCurve::AreaWidth).addNode(0, 200);
        templ->curve(EffectCurve::AreaHeight).addNode(0, 100);
        auto effect = std::make_shared<Effect>(*templ, manager);
        effect->setPosition(1000, 1000);
        manager.addEffect(effect);
        // A single update, so the particles are seen exactly where they were placed.
        manager.update();
        const auto sprites = manager.drawLayer(0);
        ASSERT_EQ(sprites.size(), 100u);
        float minX = 1e9f, maxX = -1e9f;
        for (const auto& s : sprites) {
            const float dx = s.x - 1000.0f;
            const float dy = s.y - 1000.0f;
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            switch (c.type) {
            case EffectType::Area:
                EXPECT_TRUE(dx >= -100 && dx <= 100 && dy >= -50 && dy <= 50) << dx << ", " << dy;
                break;
            case EffectType::Line:
                EXPECT_TRUE(dx >= -100 && dx <= 100) << dx;
                EXPECT_FLOAT_EQ(dy, 0.0f);
                break;
            default:
                // The sum is 1 on the edge of an ellipse with half axes 100 and 50: the offset
                // (60, 40) gives 0.36 + 0.64. A point inside would give less.
                EXPECT_NEAR(dx * dx / (100.0f * 100.0f) + dy * dy / (50.0f * 50.0f), 1.0f, 1e-3) << "on the edge";
                break;
            }
        }
        // A hundred particles piled up at the centre would pass the area and line bounds above, so
        // the spread is checked as well.
        EXPECT_LT(minX, -50.0f) << "spread over the shape";
        EXPECT_GT(maxX, 50.0f);
    }
}

// The effect's scale zooms the effect alone: its area, its particles' sizes and their motion.
// The game plays some effects at a fixed scale (500 for the bark) that are designed that much
// smaller.
TEST(Emission, EffectScaleZoomsAreaSizeAndMotion)
{
    const auto shape = testShape();
    RecordingManager manager(1000, 1);
    auto templ = pointEffect(*shape, 6000, 1000); // 100 per update
    templ->settings().type = EffectType::Area;
    templ->settings().handleCenter = true;
    templ->settings().emissionType = EmissionType::Specified;
    // At a scale of 500 the area is 100 by 50 units, hence the limits of 50 and 25 either side of
    // the centre below.
    templ->curve(EffectCurve::AreaWidth).addNode(0, 0.2f);
    templ->curve(EffectCurve::AreaHeight).addNode(0, 0.1f);
    Emitter& emitter = *templ->emitters().front();
    emitter.curve(EmitterCurve::BaseSpeed).addNode(0, 0.12f);
    emitter.curve(EmitterCurve::EmissionAngle).addNode(0, 180); // straight down
    emitter.curve(EmitterCurve::BaseSizeX).addNode(0, 0.064f);
    emitter.curve(EmitterCurve::BaseSizeY).addNode(0, 0.016f);
    auto effect = std::make_shared<Effect>(*templ, manager);
    effect->setPosition(1000, 1000);
    effect->setScaleX(500);
    effect->setScaleY(500);
    manager.addEffect(effect);
    manager.update();
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& s : manager.drawLayer(0)) {
        minX = std::min(minX, s.x - 1000.0f);
        maxX = std::max(maxX, s.x - 1000.0f);
        EXPECT_LE(std::abs(s.y - 1000.0f), 25.0f + 1e-3f);
        EXPECT_NEAR(s.scaleX, 1.0f, 1e-4) << "0.064 units at 500: the 32-unit shape at full size";
        // 0.016 units at 500 are 8, half of the shape's height of 16.
        EXPECT_NEAR(s.scaleY, 0.5f, 1e-4);
    }
    EXPECT_LT(minX, -25.0f) << "spread over 100 units";
    EXPECT_GT(maxX, 25.0f);
    EXPECT_GE(minX, -50.0f);
    EXPECT_LE(maxX, 50.0f);

    // Copies the sprite, so that it can be compared after the update. Both fronts are the same
    // particle: it is the oldest and lives 60 updates.
    const auto before = manager.drawLayer(0).front();
    manager.update();
    const auto after = manager.drawLayer(0).front();
    EXPECT_NEAR(after.y - before.y, 1.0f, 1e-3) << "0.12 units a second at 500: one unit an update";
}

TEST(Emission, RelativeParticlesMoveWithTheEffect)
{
    const auto shape = testShape();
    RecordingManager manager(100, 1);
    const auto still = pointEffect(*shape, 60, 1000);
    const auto relative = pointEffect(*shape, 60, 1000);
    relative->emitters().front()->settings().relative = true;
    auto stays = std::make_shared<Effect>(*still, manager);
    auto follows = std::make_shared<Effect>(*relative, manager);
    manager.addEffect(stays);
    manager.addEffect(follows);
    manager.update();
    stays->setPosition(50, 0);
    follows->setPosition(50, 0);
    manager.update();
    // Two sprites of the effect that stays come first, then two of the one that follows, older
    // before newer: 0 and 2 are the ones born before the move. Neither has a speed, so any change
    // in x comes from the effect.
    const auto sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_FLOAT_EQ(sprites[0].x, 0.0f) << "spawned before the move, left behind";
    EXPECT_FLOAT_EQ(sprites[2].x, 50.0f) << "spawned before the move, carried along";
}

TEST(Determinism, SameSeedGivesTheSameParticles)
{
    const auto shape = testShape();
    auto templ = pointEffect(*shape, 600, 500);
    templ->settings().type = EffectType::Area;
    templ->curve(EffectCurve::AreaWidth).addNode(0, 300);
    templ->curve(EffectCurve::AreaHeight).addNode(0, 300);
    templ->emitters().front()->curve(EmitterCurve::BaseSpeed).addNode(0, 50);
    templ->emitters().front()->curve(EmitterCurve::EmissionRange).addNode(0, 360);
    templ->emitters().front()->curve(EmitterCurve::LifeVariation).addNode(0, 300);
    // Each run gets a new manager, seeded before any effect is added, so that no random number is
    // drawn from another state. The template is shared, so equal results also show that playing
    // leaves it unchanged.
    const auto runWithSeed = [&](std::uint32_t seed) {
        RecordingManager manager(5000, 1);
        manager.setSeed(seed);
        manager.addEffect(std::make_shared<Effect>(*templ, manager));
        // 40 updates are 667 ms, longer than the base life of 500 ms, so the comparison takes in
        // more than the first spawns.
        manager.run(40);
        std::vector<std::pair<float, float>> places;
        for (const auto& s : manager.drawLayer(0)) {
            places.emplace_back(s.x, s.y);
        }
        return places;
    };
    const auto first = runWithSeed(11);
    EXPECT_FALSE(first.empty());
    // Compared exactly, in drawing order and without a tolerance: the same seed must repeat the
    // same arithmetic.
    EXPECT_EQ(first, runWithSeed(11));
    EXPECT_NE(first, runWithSeed(12));
}

// One particle of each emitter below, followed over its life.
TEST(Motion, WeightSpinScaleStretchAndFramesOverLife)
{
    auto shape = testShape();
    shape->setFramesCount(4);
    RecordingManager manager(100, 1);
    // Adds an effect with one particle, set up by the given function. The template ends with the
    // call while its effect plays on, so a live effect must not need it. The callers drop the
    // returned pointer, which leaves the manager to keep the effect alive. The order of the calls
    // gives the sprite indices 0 to 5 used below.
    const auto single = [&](auto configure) {
        auto templ = pointEffect(*shape, 1, 1000);
        Emitter& emitter = *templ->emitters().front();
        emitter.settings().oneShot = true;
        emitter.settings().angleType = AngleType::Specify;
        configure(emitter);
        auto effect = std::make_shared<Effect>(*templ, manager);
        effect->setDoNotTimeout(true);
        manager.addEffect(effect);
        return effect;
    };
    single([](Emitter& e) { e.curve(EmitterCurve::BaseWeight).addNode(0, 60); });
    single([](Emitter& e) { e.curve(EmitterCurve::BaseSpin).addNode(0, 90); });
    single([](Emitter& e) {
        e.curve(EmitterCurve::ScaleXOvertime).addNode(0, 1);
        e.curve(EmitterCurve::ScaleXOvertime).addNode(0.5f, 3);
    });
    single([](Emitter& e) {
        e.curve(EmitterCurve::BaseSpeed).addNode(0, 60);
        e.curve(EmitterCurve::StretchOvertime).addNode(0, 1);
    });
    single([](Emitter& e) {
        e.settings().animate = true;
        e.curve(EmitterCurve::FramerateOvertime).addNode(0, 6);
    });
    single([](Emitter& e) {
        e.settings().animate = true;
        e.settings().animateOnce = true;
        e.curve(EmitterCurve::FramerateOvertime).addNode(0, 6);
    });

    manager.update();
    manager.run(6);
    auto sprites = manager.drawLayer(0);
    ASSERT_EQ(sprites.size(), 6u);
    // A weight of 60 adds one unit a second to the fall in each update, and an update moves by a
    // sixtieth of the speed: (1 + 2 + ... + 6) / 60 = 21 / 60 = 0.35.
    EXPECT_NEAR(sprites[0].y, 6.0f * 7.0f / 120.0f, 1e-4) << "falls faster every update";
    // A speed of 60 is one unit an update, and one unit on a shape 16 high adds 1/16 to the scale.
    EXPECT_NEAR(sprites[3].scaleY, 1.0f + 1.0f / 16.0f, 1e-4) << "stretched by a unit an update";

    manager.run(24); // half a second of life
    sprites = manager.drawLayer(0);
    // Half a second after birth: 90 degrees a second have turned it by 45, the scale has reached
    // its key at 0.5, and 6 frames a second have come to frame 3.
    EXPECT_NEAR(sprites[1].rotation, 45.0f, 1e-3);
    EXPECT_NEAR(sprites[2].scaleX, 3.0f, 1e-4);
    EXPECT_NEAR(sprites[4].frame, 3.0f, 1e-3);

    manager.run(15);
    sprites = manager.drawLayer(0);
    // At 0.75 s the animation has advanced 4.5 frames; with four frames that wraps to 0.5, while
    // the one playing once is held at frame 3.
    EXPECT_NEAR(sprites[4].frame, 0.5f, 1e-3) << "wraps after the last frame";
    EXPECT_NEAR(sprites[5].frame, 3.0f, 1e-3) << "stays on the last frame";
}

TEST(Emission, SingleParticleLivesUntilTheEffectEnds)
{
    const auto shape = testShape();
    RecordingManager manager(100, 1);
    auto templ = pointEffect(*shape, 10, 100);
    templ->emitters().front()->settings().singleParticle = true;
    auto effect = std::make_shared<Effect>(*templ, manager);
    manager.addEffect(effect);
    // Far past the 100 ms, or six updates, that the particle's life would allow. The effect is
    // dying, yet the living particle keeps it from timing out, so it takes destroy to end it.
    manager.run(200);
    EXPECT_EQ(effect->particleCount(), 1) << "one, and it does not age out";
    EXPECT_TRUE(effect->isDying()) << "it spawns nothing more";
    EXPECT_FALSE(effect->hasTimedOut());
    effect->destroy();
    manager.update();
    EXPECT_EQ(manager.effectCount(0), 0);
    EXPECT_EQ(manager.particlesInUse(), 0);
}

TEST(Lifetime, EffectsOutlivingTheirManagerAreSafe)
{
    const auto shape = testShape();
    const auto templ = pointEffect(*shape, 60, 1000);
    std::shared_ptr<Effect> kept;
    {
        RecordingManager manager(100, 1);
        kept = std::make_shared<Effect>(*templ, manager);
        manager.addEffect(kept);
        // Five particles of the manager's pool belong to the effect when the manager goes at the
        // end of this block. The manager has to take them back and part from the effect, or the
        // count and destroy below would reach into freed memory.
        manager.run(5);
    }
    EXPECT_EQ(kept->particleCount(), 0);
    kept->destroy();
    EXPECT_TRUE(kept->isDestroyed());
}

} // namespace
} // namespace zrfx
