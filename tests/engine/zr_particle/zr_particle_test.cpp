/*
 * Tests the particle module from its settings and effects file through to the entities that play
 * effects in the scene. The fixture writes both files into a temporary directory and then builds
 * the module, and tests spawn entities through the factory and advance the scene and the module
 * together. Results are read back from the particle manager, the component's effect or captured
 * stderr. The module is reached through one global instance, so whoever replaces it has to delete
 * the old one first.
 */
#include "zr_particle/marmalade_effects_library.h"
#include "zr_particle/marmalade_particle_manager.h"
#include "zr_particle/zr_particle.h"
#include "zr_particle/zr_particle_component.h"
#include "zr_particle/zr_particle_creator.h"

#include "engine_fixture.h"
#include "render_test_support.h"

#include "zr_camera/zr_camera.h"
#include "zr_property/zr_property_map.h"
#include "zr_render/zr_render.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <zrfx/effect.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using zr_test::EngineFixture;

// "fx/glow" lasts (60 particles a second, half a second each); "fx/pop" is one burst of ten
// particles living 100 ms. No shapes: nothing needs the resource manager.
const char* const kEffects = R"(<EFFECTS><FOLDER NAME="fx">
  <EFFECT NAME="glow"><PARTICLE NAME="p"><AMOUNT FRAME="0" VALUE="60"/><LIFE FRAME="0" VALUE="500"/></PARTICLE></EFFECT>
  <EFFECT NAME="pop"><PARTICLE NAME="p" ONE_SHOT="1"><AMOUNT FRAME="0" VALUE="10"/><LIFE FRAME="0" VALUE="100"/></PARTICLE></EFFECT>
</FOLDER></EFFECTS>)";

// Nothing is running after construction: a test calls start() before it uses particles() or
// step(), as both go through the global instance.
class ParticleModuleTest : public EngineFixture {
protected:
    ParticleModuleTest() { factory().registerCreator(new zr_ParticleCreator); }
    ~ParticleModuleTest() override
    {
        // This body runs before the members and the base are destroyed, so the module goes while
        // the renderer, the camera and the scene still exist. A test that has already deleted the
        // module leaves null here, which delete accepts.
        delete zr_Particle::instance;
        zr_Particle::instance = nullptr;
    }

    // Settings, renderer and camera, then the particle module over the effects file.
    void start(const std::string& effects = kEffects, const std::string& settings = "")
    {
        // Both files have to be on disk before the module is constructed, because its constructor
        // reads them.
        if (!settings.empty()) {
            dir.write("zr_persistence/zr_particle.xml", "<Persistence>" + settings + "</Persistence>");
        }
        dir.write("particles/data.xml", effects);
        modules.emplace(std::make_unique<zr_test::RecordingSink>());
        zr_Particle::instance = new zr_Particle;
    }

    zr_Particle& particles() { return *zr_Particle::instance; }
    MarmaladeParticleManager& particleManager() { return particles().getManager(); }

    // A "zr_particle" entity in the scene tree.
    zr_Entity* spawn(const zr_PropertyMap& properties)
    {
        zr_Entity* entity = factory().create("zr_particle", properties);
        root()->addChild(entity);
        return entity;
    }
    static zr_ParticleComponent& componentOf(zr_Entity* entity)
    {
        // Takes the first entry of the component map, so the entity's first component must be the
        // particle one; the cast result is dereferenced unchecked.
        return *dynamic_cast<zr_ParticleComponent*>(entity->getComponents().begin()->second);
    }

    // One engine step of the two modules, in the engine's order.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // The scene goes first, so an entity deleted in this step has let go of its effect
            // before the particles advance.
            manager().update();
            particles().update();
        }
    }

    zr_test::TempWorkingDir dir;
    // Optional because start() builds it, not the fixture's constructor, and a test may reset it
    // and start again. Declared after dir, it is destroyed while the directory still exists.
    std::optional<zr_test::RenderModules> modules;
};

// Properties with only the effect's name set; the component's defaults then apply, which are layer
// 1 and an effect that does not time out.
zr_PropertyMap named(const std::string& name)
{
    return zr_PropertyMap("zr_particle.name", zr_PropertyValue(name));
}

// The first case passes its values through and gets the default frequency of 60. In the second,
// 2147483647 becomes 100000, 1e300 becomes 100 and -4 becomes 1. The layer count stays 4 in both.
TEST_F(ParticleModuleTest, SettingsSizeTheManager)
{
    struct Case {
        const char* settings;
        int capacity;
        float amountScale;
        float updateFrequency;
    };
    const Case cases[] = {
        {"<max_particles>50</max_particles><global_amount_scale>2</global_amount_scale>", 50, 2.0f, 60.0f},
        // Held within their ranges: the pool is allocated whole at start.
        {"<max_particles>2147483647</max_particles><global_amount_scale>1e300</global_amount_scale>"
         "<update_frequency>-4</update_frequency>",
         100000, 100.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        start(kEffects, c.settings);
        EXPECT_EQ(particleManager().capacity(), c.capacity);
        EXPECT_EQ(particleManager().layerCount(), 4);
        EXPECT_FLOAT_EQ(particleManager().globalAmountScale(), c.amountScale);
        EXPECT_EQ(particles().getLibrary().updateFrequency(), c.updateFrequency);
        // start() overwrites the instance pointer, so each case deletes its module, and then the
        // renderer and camera under it, before the next begins.
        delete zr_Particle::instance;
        zr_Particle::instance = nullptr;
        modules.reset();
    }
}

TEST_F(ParticleModuleTest, AnUnknownEffectIsReportedOnceAndNotPlayed)
{
    start();
    EXPECT_NE(particles().createEffect("fx/glow"), nullptr);
    testing::internal::CaptureStderr();
    // Both lookups fall inside one capture and the text is compared whole, so a second report
    // would fail the test.
    EXPECT_EQ(particles().createEffect("glow"), nullptr); // not outside its folder
    EXPECT_EQ(particles().createEffect("glow"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Effect 'glow' could not be found.\n");

    // An entity of an unknown effect plays nothing; one that may time out goes at once,
    // a lasting one stays.
    zr_PropertyMap once = named("glow");
    // Lasting is the default, so timing out has to be asked for.
    once["zr_particle.do_not_timeout"] = zr_PropertyValue(false);
    spawn(once);
    zr_Entity* lasting = spawn(named("glow"));
    EXPECT_EQ(componentOf(lasting).effect(), nullptr);
    step(3);
    EXPECT_EQ(particleManager().effectCount(1), 0);
    ASSERT_EQ(root()->getChildren().size(), 1u);
    EXPECT_EQ(root()->getChildren().front(), lasting);
}

TEST_F(ParticleModuleTest, AMissingOrTooDeepEffectsFileIsNamedAndLeavesNoEffects)
{
    std::string deep; // well formed, only too deep
    for (int i = 0; i < 300; ++i) {
        deep = "<EFFECTS>" + deep + "</EFFECTS>";
    }
    start();
    for (const std::string& effects : {std::string(), deep}) {
        // The pointer dangles from here until the new module is assigned below; nothing in between
        // may use particles().
        delete zr_Particle::instance;
        if (effects.empty()) {
            // Removes the file that start() wrote, so the new module finds none.
            std::filesystem::remove(dir.path() / "particles/data.xml");
        } else {
            dir.write("particles/data.xml", effects);
        }
        testing::internal::CaptureStderr();
        zr_Particle::instance = new zr_Particle;
        // The capture ends before createEffect(), whose own report would otherwise mix with the
        // one from loading.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("particles/data.xml"), std::string::npos) << said;
        EXPECT_EQ(particles().createEffect("fx/glow"), nullptr);
    }
}

// The origin is the camera position negated, and the manager's zoom is the reciprocal of the
// renderer's: 2 gives 0.5. One module update is enough to pick up both.
TEST_F(ParticleModuleTest, TheCameraGivesTheOriginAndTheZoom)
{
    start();
    zr_Camera::instance->setPosition(100, 50);
    zr_Render::instance->zoom = {2.0f, 2.0f};
    particles().update();
    EXPECT_FLOAT_EQ(particleManager().originX(), -100.0f);
    EXPECT_FLOAT_EQ(particleManager().originY(), -50.0f);
    EXPECT_FLOAT_EQ(particleManager().zoom(), 0.5f);
}

// The effect sits at the entity's position plus the component's own offset: 10 + 1 gives 11 and 20
// + 2 gives 22. Layer and timeout are set as soon as the entity is spawned, while the position is
// checked after a step.
TEST_F(ParticleModuleTest, AnEntityPlaysItsEffectWhereItIsAndKeepsIt)
{
    start();
    zr_PropertyMap properties = named("fx/glow");
    properties["position"] = zr_PropertyValue(zr_Vector3{10, 20, 50});
    zr_Entity* entity = spawn(properties);
    zr_ParticleComponent& component = componentOf(entity);
    ASSERT_NE(component.effect(), nullptr);
    EXPECT_EQ(component.effect()->layer(), 1);
    EXPECT_TRUE(component.effect()->doNotTimeout());
    step();
    EXPECT_FLOAT_EQ(component.effect()->x(), 10.0f);
    EXPECT_FLOAT_EQ(component.effect()->y(), 20.0f);
    EXPECT_FLOAT_EQ(component.effect()->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(component.effect()->scaleY(), 1.0f);
    EXPECT_EQ(particleManager().effectCount(1), 1);

    entity->setProperty("zr_particle.scale", zr_PropertyValue(zr_Vector2{500, 500}));
    entity->setProperty("zr_particle.position", zr_PropertyValue(zr_Vector3{1, 2, 0}));
    // At 60 updates a second this is about five seconds, many times the half-second life of a
    // particle.
    step(300);
    EXPECT_EQ(root()->getChildren().size(), 1u) << "a lasting effect never deletes its entity";
    EXPECT_FLOAT_EQ(component.effect()->scaleX(), 500.0f);
    EXPECT_FLOAT_EQ(component.effect()->x(), 11.0f);
    EXPECT_FLOAT_EQ(component.effect()->y(), 22.0f);
}

// With four layers the valid indices are 0 to 3, so 4 and 7 join 0 there, giving three effects on
// layer 0 and one on layer 3.
TEST_F(ParticleModuleTest, LayersPastTheLastDrawOnLayerZero)
{
    start();
    for (const std::uint32_t layer : {0u, 3u, 4u, 7u}) {
        zr_PropertyMap properties = named("fx/glow");
        properties["zr_particle.layer"] = zr_PropertyValue(layer);
        spawn(properties);
    }
    EXPECT_EQ(particleManager().effectCount(0), 3);
    EXPECT_EQ(particleManager().effectCount(3), 1);
}

// The three overrides are independent: an argument that is absent or not finite leaves its
// override as it was.
TEST_F(ParticleModuleTest, AmountMessagesOverrideWhatTheyNameAndIgnoreWhatIsNotFinite)
{
    start();
    zr_Entity* entity = spawn(named("fx/glow"));
    const auto& effect = componentOf(entity).effect();
    entity->sendMessage(zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false));
    EXPECT_FALSE(effect->amountOverride() || effect->emissionAngleOverride() || effect->alphaOverride())
        << "no arguments, no change";

    entity->sendMessage(zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false).addArgument("angle", zr_PropertyValue(90.0)));
    EXPECT_EQ(effect->emissionAngleOverride(), 90.0f);
    EXPECT_FALSE(effect->amountOverride());

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {inf, -inf, nan}) {
        entity->sendMessage(zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false)
                                .addArgument("amount", zr_PropertyValue(bad))
                                .addArgument("angle", zr_PropertyValue(bad))
                                .addArgument("alpha", zr_PropertyValue(bad)));
    }
    EXPECT_FALSE(effect->amountOverride());
    // The 90 set earlier survives, so a bad value neither replaces nor clears an override.
    EXPECT_EQ(effect->emissionAngleOverride(), 90.0f);
    EXPECT_FALSE(effect->alphaOverride());

    entity->sendMessage(zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false)
                            .addArgument("amount", zr_PropertyValue(1e300))
                            .addArgument("alpha", zr_PropertyValue(0.25)));
    // 1e300 is finite as a double but beyond float, so it is clamped to the largest float instead
    // of turning into infinity.
    EXPECT_EQ(effect->amountOverride(), std::numeric_limits<float>::max()) << "kept within single precision";
    EXPECT_EQ(effect->alphaOverride(), 0.25f);
    // Even that amount may not push the live particles past the pool's capacity.
    step(2);
    EXPECT_LE(particleManager().particlesInUse(), particleManager().capacity());
}

TEST_F(ParticleModuleTest, AnEffectThatMayTimeOutDeletesItsEntityAndFinishesAlone)
{
    start();
    zr_PropertyMap properties = named("fx/pop");
    properties["zr_particle.do_not_timeout"] = zr_PropertyValue(false);
    zr_Entity* entity = spawn(properties);
    // A weak pointer keeps the test from holding the effect alive, so the last check can see it
    // freed.
    std::weak_ptr<zrfx::Effect> effect = componentOf(entity).effect();
    step(); // the burst
    EXPECT_EQ(effect.lock()->particleCount(), 10);
    step(2); // the component sees its effect is over and the entity goes
    EXPECT_TRUE(root()->getChildren().empty());
    EXPECT_TRUE(particles().getComponents().empty());
    EXPECT_GT(particleManager().particlesInUse(), 0) << "the burst plays on";
    // A life of 100 ms is about six steps at 60 a second: after three the burst still lives, after
    // these ten more it is gone.
    step(10);
    EXPECT_EQ(particleManager().particlesInUse(), 0);
    EXPECT_EQ(particleManager().effectCount(1), 0);
    EXPECT_TRUE(effect.expired()) << "the finished effect is freed";
}

// Unlike an effect that may time out, a lasting one would emit for ever without its entity, so its
// particles go with the entity.
TEST_F(ParticleModuleTest, DetachingALastingEffectEndsItsParticlesAtOnce)
{
    start();
    zr_Entity* lasting = spawn(named("fx/glow"));
    step(10);
    EXPECT_GT(particleManager().particlesInUse(), 0);
    lasting->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // The two updates are called apart to show what each does: the scene update ends the
    // particles, and the module update then drops the effect from its layer.
    manager().update();
    EXPECT_EQ(particleManager().particlesInUse(), 0);
    particles().update();
    EXPECT_EQ(particleManager().effectCount(1), 0);
}

// There is nothing to compare at the end; the test passes if the entities, one lasting and one
// timing out, can leave without a crash once the instance is null.
TEST_F(ParticleModuleTest, ShuttingDownWithLiveEffectsLeavesNothingBehind)
{
    start();
    spawn(named("fx/glow"));
    zr_PropertyMap properties = named("fx/pop");
    properties["zr_particle.do_not_timeout"] = zr_PropertyValue(false);
    spawn(properties);
    step(3);
    // The module goes before the scene, as at shut-down; the entities leave afterwards.
    delete zr_Particle::instance;
    zr_Particle::instance = nullptr;
    root()->deleteChildren();
    manager().update();
}

} // namespace
