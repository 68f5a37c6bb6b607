/*
 * Builds the scenery behind a level out of entities: four wide picture strips and a set of
 * drifting clouds. create makes them for the level given by setLevel, update places the strips and
 * moves the clouds at each step, and destroyLayers removes them all. The entities are added to the
 * root of the entity manager, and this class keeps plain pointers to them, which are nulled or
 * dropped when it asks for their deletion.
 */
#include "camera/background.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/game.h"
#include "game/global_random.h"
#include "map/map.h"
#include "zr_property/zr_property_map.h"
#include "zr_property/zr_vector.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resource.h"

namespace {

constexpr int cloudCount = 15;
// Every step writes x = -50000: the callers' strips are 100000 wide.
constexpr float stripLeft = -50000.0f;

// The defaults stand in for a level that is missing or has no shape. Y grows downwards, so top is
// the smaller value.
struct LevelBounds {
    float left = -3500.0f;
    float top = 3500.0f;
    float right = 3500.0f;
    float bottom = 10500.0f;
};

LevelBounds boundsOf(const Map* level) {
    LevelBounds b;
    if (level != nullptr && level->shape) {
        const Vector2d position = level->shape->getPosition();
        const Vector2d size = level->shape->getSize();
        b.left = static_cast<float>(position.x);
        b.top = static_cast<float>(position.y);
        b.right = static_cast<float>(position.x + size.x);
        b.bottom = static_cast<float>(position.y + size.y);
    }
    return b;
}

// Asks for the deletion by message and nulls the caller's pointer, so a second call does nothing.
void deleteEntity(zr_Entity*& entity) {
    if (entity != nullptr) {
        entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        entity = nullptr;
    }
}

// Returns a reference into the entity's own property, so writing to it moves the entity.
zr_Vector3& positionOf(zr_Entity& entity) {
    return *entity.bindProperty("position", zr_Vector3{});
}

} // namespace

Background::~Background() {
    destroyLayers();
}

// Only the pointer is kept, and create and update read the shape through it, so the map must
// outlive its use here or be replaced first.
void Background::setLevel(const Map* map) {
    level = map;
}

void Background::destroyLayers() {
    for (zr_Entity** layer : {&frontLayer, &nearLayer, &farLayer, &cloudLayer}) {
        deleteEntity(*layer);
    }
    for (zr_Entity*& cloud : clouds) {
        deleteEntity(cloud);
    }
    clouds.clear();
}

// Makes a textured rectangle that is centred on x = 0 and hangs from y = 0: a width of 100000 puts
// its left edge at -50000. The picture must load, since its height sets the lower edge.
zr_Entity* Background::createStrip(const char* image, float verticesTop, float heightFactor, float z, float scaleY,
                                   std::int32_t width) {
    zr_GfxResource* picture = nullptr;
    zr_Resource::instance->getGfx(image, picture);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(picture->h) * heightFactor;
    const std::string none;
    zr_PropertyMap properties;
    properties["polygon.texture.fill"] = zr_PropertyValue(std::string(image));
    // The border textures are set to empty names, leaving the fill as the only picture.
    for (const char* border : {"top", "bottom", "left", "right", "topLeft", "topRight", "bottomLeft", "bottomRight"}) {
        properties[std::string("polygon.texture.") + border] = zr_PropertyValue(none);
    }
    properties["zr_polygon.fixed_texture"] = zr_PropertyValue(true);
    properties["no_collision"] = zr_PropertyValue(true);
    properties["position"] = zr_PropertyValue(zr_Vector3{-static_cast<float>(width / 2), 0.0f, z});
    properties["scale"] = zr_PropertyValue(zr_Vector2{1.0f, scaleY});
    properties["vertices"] = zr_PropertyValue(zr_Vector2List{{0.0f, verticesTop}, {w, verticesTop}, {w, h}, {0.0f, h}});
    zr_Entity* strip = zr_EntityFactory::instance->create("zr_polygon", properties);
    zr_EntityManager::instance->getRoot()->addChild(strip);
    return strip;
}

// Picks a random size, place, speed and skin. The random draws come in a fixed order, so moving
// one changes the clouds that a given random sequence produces.
zr_Entity* Background::createCloud(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const double scale = 1.0 + globalRandomValue() / 10000.0;
    std::int32_t y = top;
    // A remainder by zero is undefined, so a level without height keeps its clouds at the top; the
    // width is treated alike below.
    if (bottom - top != 0) {
        y += globalRandomValue() % (bottom - top);
    }
    std::int32_t x = left;
    if (right - left != 0) {
        x += globalRandomValue() % (right - left);
    }
    const double velocity = globalRandomValue() / 10000.0 + 0.1;
    // Gives one of the skin names 001 to 004 for a random value that is not negative.
    const std::string skin = "00" + std::to_string(1 + globalRandomValue() % 4);

    zr_PropertyMap properties;
    properties["spine"] = zr_PropertyValue(std::string("clouds001"));
    properties["position"] = zr_PropertyValue(zr_Vector3{static_cast<float>(x), static_cast<float>(y), 110.0f});
    properties["velocity"] = zr_PropertyValue(velocity);
    properties["scale"] = zr_PropertyValue(zr_Vector2{static_cast<float>(scale), static_cast<float>(scale)});
    properties["spine_skin"] = zr_PropertyValue(skin);
    zr_Entity* cloud = zr_EntityFactory::instance->create("zr_spine", properties);
    zr_EntityManager::instance->getRoot()->addChild(cloud);
    return cloud;
}

void Background::create(std::int32_t width) {
    // Removes the earlier set first, so create can be called again for another level without
    // leaving its entities behind.
    destroyLayers();
    if (Game::exists()) {
        screenMin = Game::instance().screenMin;
    }
    frontLayer = createStrip("bg001.png", 0.0f, 1.0f, 1.0f, 1.0f, width);
    nearLayer = createStrip("bg002.png", 1.0f, 1.0f, 1000.0f, 1.0f, width);
    cloudLayer = createStrip("bg_clouds.png", 0.0f, 1.0f, 1001.0f, 1.0f, width);
    static const char* const farPictures[] = {"bg003.png", "bg004.png", "bg005.png"};
    // The far strip is one of three pictures, chosen anew at each call, with its rectangle two
    // picture heights tall and then scaled by two.
    farLayer = createStrip(farPictures[std::rand() % 3], 0.0f, 2.0f, 1002.0f, 2.0f, width);
    // The front strip starts out of sight until the first step places it.
    positionOf(*frontLayer).y = 10000.0f;

    const LevelBounds b = boundsOf(level);
    const auto truncated = [](float v) { return static_cast<std::int32_t>(std::trunc(v)); };
    for (int i = 0; i < cloudCount; ++i) {
        clouds.push_back(createCloud(truncated(b.left), truncated(b.top), truncated(b.right), truncated(b.bottom)));
    }
}

void Background::update(bool levelEndShown) {
    const LevelBounds b = boundsOf(level);
    const double left = b.left;
    const double right = b.right;

    if (frontLayer != nullptr) {
        zr_Vector3& front = positionOf(*frontLayer);
        // While the level end is shown, the front strip slides right by 1 per step from wherever
        // it was. Otherwise its height follows the level's bottom: 10500 gives (10500 - 1810) /
        // 1.4, about 6207.
        if (levelEndShown) {
            front.y = static_cast<float>(screenMin - 200);
            front.x += 1.0f;
        } else {
            front = {stripLeft, (b.bottom - 1810.0f) / 1.4f, 1.0f};
        }
    }
    if (cloudLayer != nullptr) {
        // These depths replace the ones given in create: the cloud strip goes from 1001 to 1500
        // and the far strip from 1002 to 2000, in the same order.
        positionOf(*cloudLayer) = {stripLeft, -1300.0f, 1500.0f};
    }
    if (nearLayer != nullptr) {
        positionOf(*nearLayer) = {stripLeft, -600.0f, 1000.0f};
    }
    if (farLayer != nullptr) {
        positionOf(*farLayer) = {stripLeft, -3600.0f, 2000.0f};
    }

    for (zr_Entity* cloud : clouds) {
        zr_Vector3& position = positionOf(*cloud);
        // A cloud more than 1000 outside the level on either side comes back
        // on the left. (Comparing |x| with the right edge alone would catch
        // clouds put back left of a level that reaches further left than
        // right of x = 0, and hold them there.)
        const double x = position.x;
        const double outside = x > right ? x - right : (x < left ? left - x : 0.0);
        if (outside > 1000.0) {
            // With edges at -3500 and 3500, a cloud at 4501 is 1001 outside and returns to -4300.
            // That is only 800 outside, so the next step does not catch it again.
            position.x = static_cast<float>(left - 800.0);
        }
        // The speed is a distance per call, not per second, so clouds drift faster if update runs
        // more often.
        position.x = static_cast<float>(position.x + *cloud->bindProperty("velocity", 1.0));
    }
}

// Nothing is drawn here, because the strips and clouds are entities under the root.
void Background::draw(double /*scale*/, double /*viewLeft*/, double /*viewBottom*/) {}
