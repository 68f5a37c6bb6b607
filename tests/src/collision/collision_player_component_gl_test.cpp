/*
 * Runs the creature's body component inside the real engine, with physics, input and a window, and
 * checks what it builds and what it hands on. Properties on an entity describe a body, the
 * component makes a Box2D body from them, and stepping the physics produces contacts that come
 * back as messages and as flags on the entity. At a contact begin the player's key state goes into
 * the engine's input, where the engine's own component reads it to choose the friction. A second
 * listener on the same entity records the outcome.
 */
#include "collision/collision_player_component.h"

#include "game/game.h"
#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "scoped_user_home.h"

#include <vexl/app.h>
#include <vexl/input.h>
#include <vexl/window.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Hears the creature's contact begins after its body component did, and notes
// what that component left: the contact's friction and the engine's right
// d-pad value of player 0.
class AfterBody : public zr_Component {
public:
    std::string getType() override { return "AfterBody"; }
    void update() override {}
    void registerListeners() override { entity->listen(ZR_MESSAGE_CONTACT_BEGIN, this); }
    void unregisterListeners() override { entity->unlisten(ZR_MESSAGE_CONTACT_BEGIN, this); }
    void registerComponent() override {}
    void unregisterComponent() override {}
    void init() override {}
    // The engine passes the fixture and the contact as untyped pointers, so the casts must match
    // what it sent. A later contact overwrites the values of an earlier one; only the count adds
    // up.
    void onMessage(const zr_Message& message) override {
        const zr_MessageArgument* self = message.findArgument("self");
        const zr_MessageArgument* contact = message.findArgument("contact");
        auto* fixture = static_cast<zr_FixtureData*>(self->value.getValue<void*>());
        if (fixture->tag != static_cast<std::int32_t>(zr_StringHash("player").GetHash())) {
            return; // the foot sensor's contacts carry no friction
        }
        ++contacts;
        friction = static_cast<b2Contact*>(contact->value.getValue<void*>())->GetFriction();
        steering = zr_Input::instance->current[0][zr_DPadRight];
    }

    int contacts = 0;
    // Start values that no case expects, so a contact that was never heard cannot pass for a
    // correct one.
    float friction = -1.0f;
    double steering = -9.0;
};

// The game in the shipped data folder with the engine modules around it: the
// physics world, the engine input and the game's player input.
class PlayerBodyGl : public ::testing::Test {
protected:
    // The members are built before this body runs, so the user folder and the application exist by
    // the time the window opens. The working folder changes before the modules and the game start,
    // and the old one is kept for the destructor.
    PlayerBodyGl() {
        vexl::showWindow("player body", 640, 360, false, {16, 9}, {16, 9});
        previous = std::filesystem::current_path();
        std::filesystem::current_path(ZR_TEST_DATA_DIR);
        zr_Game::initModules();
        Game::instance(); // with its player input
    }
    // Takes things down in the reverse order of the constructor: the game before the modules it
    // uses, and the window last. The application and the user folder are members and outlive all
    // of this.
    ~PlayerBodyGl() override {
        Game::destroyInstance();
        zr_Game::shutdownModules();
        std::filesystem::current_path(previous);
        vexl::destroyWindow();
    }

    // The order matters: give sets the properties before the component is attached, because the
    // component builds its body from them. Only then does the entity join the scene under the
    // root.
    static zr_Entity* add(zr_Component* component, zr_Vector3 position, const std::function<void(zr_Entity&)>& give) {
        auto* entity = new zr_Entity("body");
        entity->setProperty("position", zr_PropertyValue(position));
        give(*entity);
        entity->addComponent(component);
        zr_EntityManager::instance->getRoot()->addChild(entity);
        return entity;
    }
    // Static ground from x -1000 to 1000 whose top is y 200.
    static zr_Entity* addFloor(double walkFriction) {
        return add(new zr_CollisionChainComponent, {0, 0, 0}, [&](zr_Entity& e) {
            e.setProperty("b2body_type", zr_PropertyValue(std::int32_t{0}));
            // The y axis points down, so 300 is the underside. The walking surface is the edge
            // that closes the chain, from the last vertex (1000, 200) back to the first (-1000,
            // 200).
            e.setProperty("vertices", zr_PropertyValue(zr_Vector2List{{-1000, 200}, {-1000, 300}, {1000, 300}, {1000, 200}}));
            e.setProperty("walk_friction", zr_PropertyValue(walkFriction));
        });
    }
    // A creature's body as the creature gives it its properties.
    static zr_Entity* addCreature(float x, float y) {
        return add(new CollisionPlayerComponent, {x, y, 0}, [](zr_Entity& e) {
            e.setProperty("collision_size", zr_PropertyValue(0.25));
            e.setProperty("collision_mask", zr_PropertyValue(std::uint32_t{0x00ff}));
            e.setProperty("collision_category", zr_PropertyValue(std::uint32_t{0x0004}));
            e.setProperty("b2fixture_friction", zr_PropertyValue(0.3));
            e.setProperty("b2fixture_restitution", zr_PropertyValue(0.1));
            e.setProperty("b2fixture_density", zr_PropertyValue(7.0));
        });
    }
    static b2Body* body(zr_Entity* entity) {
        return static_cast<b2Body*>(entity->getProperty("b2body").getValue<void*>());
    }
    // A property that has not been set reads as false, so a false result does not tell whether the
    // component ever wrote the flag.
    static bool flag(zr_Entity* entity, const char* name) {
        return entity->hasProperty(name) && entity->getProperty(name).getValue<bool>();
    }
    // Physics and the entity manager, as the engine step runs them.
    static void steps(int count) {
        for (int i = 0; i < count; ++i) {
            zr_Collision::instance->update();
            zr_EntityManager::instance->update();
        }
    }
    static void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        // The event goes through SDL's queue and updateInput then takes it in, the way a real key
        // press arrives. A failing ASSERT leaves only this helper, and the test goes on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        vexl::updateInput();
    }

    ScopedUserHome userHome{"player_body_gl"}; // before the application, which takes its per-user folder
    vexl::App app{"Zandrelo"};
    std::filesystem::path previous;
};

TEST_F(PlayerBodyGl, BodyFromTheCreaturePropertiesReportsGroundedAndCrushed) {
    addFloor(0.01);
    zr_Entity* creature = addCreature(0, 100);
    b2Body* b = body(creature);
    ASSERT_NE(b, nullptr);
    int fixtures = 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext(), ++fixtures) {
        // The body has two circles. The solid one, radius 0.25, is shifted up by 0.25, so its
        // lowest point is at the body's position; the sensor, radius 0.1, is centred there and so
        // reaches a little below the feet, where it can feel the ground.
        const auto& circle = *static_cast<const b2CircleShape*>(f->GetShape());
        EXPECT_FLOAT_EQ(circle.m_radius, f->IsSensor() ? 0.1f : 0.25f);
        EXPECT_FLOAT_EQ(circle.m_p.y, f->IsSensor() ? 0.0f : -0.25f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.3f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 7.0f);
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0004);
        EXPECT_EQ(f->GetFilterData().maskBits, 0x00ff);
    }
    EXPECT_EQ(fixtures, 2);

    // Time enough to fall from y 100 to the floor at 200 and come to rest.
    steps(90);
    EXPECT_TRUE(flag(creature, "grounded"));
    EXPECT_FALSE(flag(creature, "crushed"));

    // 25 kg at 20 m/s lands on it.
    zr_Entity* crate = add(new zr_CollisionPolygonComponent, {0, -300, 0}, [](zr_Entity& e) {
        e.setProperty("vertices", zr_PropertyValue(zr_Vector2List{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}));
        e.setProperty("b2fixture_density", zr_PropertyValue(100.0));
    });
    steps(1);
    body(crate)->SetLinearVelocity(b2Vec2(0, 20));
    // The 25 kg at density 100 mean 0.25 square metres, so 100 units are 0.5 m. From the crate's
    // underside at -250 to the creature's top near 100 is 350 units or 1.75 m, which takes about
    // 0.09 s at 20 m/s.
    steps(10);
    EXPECT_TRUE(flag(creature, "crushed"));
}

// The player's steering reaches the engine's component at every contact begin,
// which then gives a floor contact the floor's walk friction while steering and
// leaves Box2D's mixed friction otherwise.
TEST_F(PlayerBodyGl, ContactBeginHandsTheSteeringToTheEngine) {
    struct Case {
        SDL_Keycode held; // 0: none
        double steering;
        float friction;
    };
    // Box2D mixes two frictions as the root of their product, here about 0.548. The walk friction
    // of 0.25 is well away from it, so the result shows which of the two was used.
    const float mixed = std::sqrt(1.0f * 0.3f); // the floor's chain friction and the creature's
    const Case cases[] = {{'a', -1.0, 0.25f}, {'d', 1.0, 0.25f}, {0, 0.0, mixed}};
    addFloor(0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        if (c.held) {
            // The key goes down before the creature is made, so it is already held when the first
            // contact begins.
            key(c.held, true);
        }
        zr_Input::instance->current[0][zr_DPadRight] = 0.5; // stale: overwritten at the contact
        zr_Entity* creature = addCreature(0, 150);
        auto* after = new AfterBody;
        // Added after the body component, and therefore told second. Listening first, it would see
        // the stale 0.5 and a friction not yet adjusted.
        creature->addComponent(after);
        steps(60);
        ASSERT_GE(after->contacts, 1);
        EXPECT_EQ(after->steering, c.steering);
        EXPECT_FLOAT_EQ(after->friction, c.friction);
        EXPECT_EQ(zr_Input::instance->current[0][zr_DPadRight], c.steering) << "kept until the next contact";
        if (c.held) {
            key(c.held, false);
        }
        // Removes the creature, and the listener with it, before the next case; the step lets the
        // manager carry the deletion out. The listener's pointer must not be used after this.
        zr_EntityManager::instance->deleteEntity(creature);
        steps(1);
    }
}

TEST_F(PlayerBodyGl, OtherMessagesWriteNothing) {
    zr_Entity* creature = addCreature(0, 0);
    // With this key held, a write would put -1 in place of the 0.5. There is no floor in this
    // test, so no contact begins on its own.
    key('a', true);
    zr_Input::instance->current[0][zr_DPadRight] = 0.5;
    zr_Message push(ZR_MESSAGE_APPLY_IMPULSE, false);
    push.addArgument("impulse", zr_PropertyValue(zr_Vector2{1, 0}));
    creature->sendMessage(push);
    zr_Message ended(ZR_MESSAGE_CONTACT_END, false);
    creature->sendMessage(ended);
    EXPECT_EQ(zr_Input::instance->current[0][zr_DPadRight], 0.5);
    EXPECT_GT(body(creature)->GetLinearVelocity().x, 0.0f) << "the engine's component still handles them";
    key('a', false);
}

} // namespace
