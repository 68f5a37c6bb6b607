/*
 * Runs one level: drops finished creatures, gives the others their turns against the level
 * objects, steps those objects and draws the result. During a step an object asks to go by setting
 * removeFlag; the next walk over the list frees it, after the constraints and objects have been
 * told to forget it. Once no leader is left, update halts the play and only counts down to the
 * level-end screen. Loading is the loader's work, after which the game's step clock is reset.
 */
#include "map/map.h"

#include <algorithm>
#include <optional>

#include <tinyxml.h>

#include "camera/camera_constraint.h"
#include "collision/collision_box.h"
#include "game/game.h"
#include "game/player_input.h"
#include "map/map_loader.h"
#include "menu/ingame_menu.h"
#include "menu/main_menu.h"
#include "menu/main_menu_component.h"
#include "progression/map_data.h"
#include "progression/statistics.h"
#include "object/entity.h"
#include "objects/drawable_image.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// Seconds from the last creature or leader gone to the level-end screen.
constexpr double endCountdown = 1.5;

void resetStepClock() {
    // Game::instance() builds a missing game, so a level used outside one must not reach it.
    if (Game::exists()) {
        Game::instance().resetStepClock();
    }
}

} // namespace

Map::Map() : loader(std::make_unique<MapLoader>(*this)) {
    camera.setHerd(&creatures);
    camera.setLevel(this);
    background.setLevel(this);
    setBody(std::make_unique<CollisionBox>(-3500, 3500, 7000, 7000, Vector2d()));
    if (Game::exists()) {
        Game& game = Game::instance();
        kinds = &game.quenvikTypes;
        statistics = game.statistics;
        sounds = game.soundmanager;
        input = game.playerInput;
    }
}

Map::~Map() {
    loader.reset();
    // Runs while the creatures still exist, because it clears the leaderConstraint of each.
    deleteConstraints();
    deleteImages();
    deleteObjects();
    destroyHud();
    background.destroyLayers();
    collectedTrophy.reset();
}

void Map::deleteObjects() {
    for (Quenvik* creature : creatures) {
        delete creature;
    }
    creatures.clear();
    deleteLevelObjects();
}

void Map::deleteConstraints() {
    for (Quenvik* creature : creatures) {
        creature->leaderConstraint = nullptr;
    }
    while (!constraints.empty()) {
        CameraConstraint* last = constraints.back();
        constraints.pop_back();
        delete last;
    }
}

void Map::deleteConstraint(CameraConstraint* constraint) {
    const auto it = std::find(constraints.begin(), constraints.end(), constraint);
    if (it != constraints.end()) {
        constraints.erase(it);
        delete constraint;
    }
}

void Map::forgetObject(const Entity* object) {
    for (CameraConstraint* constraint : constraints) {
        constraint->forget(object);
    }
    // Switches hold their targets.
    for (Entity* entity : entities) {
        // deleteEntity calls this before unlinking, so the object also gets the call about itself.
        entity->forget(object);
    }
}

void Map::deleteLevelObjects() {
    for (Entity* entity : entities) {
        delete entity;
    }
    entities.clear();
}

void Map::deleteImages() {
    for (std::list<DrawableImage*>* images : {&foregroundImages, &backgroundImages}) {
        for (DrawableImage* image : *images) {
            delete image;
        }
        images->clear();
    }
}

void Map::load(const std::string& mapPath) {
    path = mapPath;
    loader->loadFile(path);
    resetStepClock();
}

void Map::reload() {
    loader->loadFile(path);
    resetStepClock();
}

void Map::reloadObjects() {
    loader->reloadObjects(path);
    resetStepClock();
}

void Map::loadDocument(const TiXmlDocument& document) {
    // Gone when this returns, so the loader may keep no pointer into it.
    const TiXmlDocument copy(document);
    loader->loadDocument(copy);
    resetStepClock();
}

void Map::clear() {
    loader->clear();
}

std::list<Entity*>::iterator Map::deleteEntity(std::list<Entity*>::iterator it) {
    // Told while the object is still alive. Erasing from a std::list leaves the other iterators
    // valid, so a walk goes on from the returned one.
    forgetObject(*it);
    delete *it;
    return entities.erase(it);
}

std::vector<Quenvik*> Map::leaders() const {
    std::vector<Quenvik*> result;
    for (Quenvik* creature : creatures) {
        if (creature->leader) {
            result.push_back(creature);
        }
    }
    return result;
}

// Does not test creatureLimit: a caller that adds rather than replaces must ask roomForCreature
// first. Returns null while kinds is unset. When called during update's creature loop, the new
// creature lands at the list's end and still gets its turn in that step.
Quenvik* Map::addQuenvik(const std::string& kindName, std::int32_t x, std::int32_t y, bool leader) {
    if (kinds == nullptr) {
        return nullptr;
    }
    // A missing name gets a kind of default values under it.
    QuenvikType& kind = (*kinds)[kindName];
    auto* creature = new Quenvik(kind, this, statistics, sounds);
    creature->setLeader(leader);
    creature->setPosition(x, y);
    creatures.push_back(creature);
    loader->addLeaderConstraint(creature);
    return creature;
}

void Map::update() {
    // The rest of the step still runs; the state stops stepping the level from the next one.
    if (IngameMenu* menu = currentIngameMenu(); menu && input && input->pausePressed() && !menu->isVisible()) {
        menu->showPause();
    }
    background.update();
    // update itself frees creatures only here, ahead of leaders(), so the pointers in
    // currentLeaders hold for the turns below.
    for (auto it = creatures.begin(); it != creatures.end();) {
        if ((*it)->isFinished()) {
            delete *it;
            it = creatures.erase(it);
        } else {
            ++it;
        }
    }
    const std::vector<Quenvik*> currentLeaders = leaders();
    // Without a leader the play stands still: camera, creatures and objects get no step, even if
    // other creatures remain, while the background still updates.
    if (creatures.empty() || currentLeaders.empty()) {
        runEndCountdown();
        return;
    }

    camera.update();
    for (CameraConstraint* constraint : constraints) {
        constraint->step();
    }

    const CollisionBody& bounds = *shape;
    // Asked when the first creature steers: the answer does not change within a step.
    std::optional<double> steering;
    for (Quenvik* creature : creatures) {
        if (creature->shape->getY() > bounds.getY() + static_cast<std::int32_t>(bounds.getSize().y) ||
            !creature->joined) {
            creature->lost = true;
        }
        creature->step();
        // removeFlag ends the turn but frees nothing; the creature stays listed until the start of
        // a later step finds isFinished true. The test is repeated after each pass, since a
        // contact can set the flag.
        if (creature->removeFlag) {
            continue;
        }
        creature->checkLeaderRadius(currentLeaders);
        collisionPass(creature, 1);
        if (creature->removeFlag) {
            continue;
        }
        if (!menuOpen) {
            creature->syncBody();
            if (!steering) {
                steering = input ? input->steering() : 0.0;
            }
            creature->steer(*steering);
        }
        collisionPass(creature, 2);
        if (creature->removeFlag) {
            continue;
        }
        collisionPass(creature, 3);
        if (creature->removeFlag) {
            continue;
        }
        for (CameraConstraint* constraint : constraints) {
            if (constraint->collidesWith(*creature)) {
                constraint->onCollision(creature);
            }
        }
        creature->handleInput(currentLeaders, input);
    }

    stepObjects();
}

void Map::stepObjects() {
    for (auto it = entities.begin(); it != entities.end();) {
        if ((*it)->removeFlag) {
            it = deleteEntity(it);
        } else {
            (*it)->step();
            ++it;
        }
    }
}

// Pass 1 tells only the object of the contact, pass 2 first calls the creature's onEntityContact,
// pass 3 its onEntityContactLate. One lasting contact can therefore reach the object's onCollision
// three times a step for each creature.
void Map::collisionPass(Quenvik* creature, std::int32_t pass) {
    for (auto it = entities.begin(); it != entities.end();) {
        Entity* entity = *it;
        if (entity->touchable() && entity->collidesWith(*creature)) {
            if (pass == 2) {
                creature->onEntityContact(entity);
            } else if (pass == 3) {
                creature->onEntityContactLate(entity);
            }
            entity->onCollision(creature);
        }
        // The next position is read after onCollision, so an object appended during the contact is
        // still met in this pass. Untouched objects whose flag is set go here too.
        it = entity->removeFlag ? deleteEntity(it) : std::next(it);
    }
}

void Map::runEndCountdown() {
    // The first call replaces endTimer's initial 1.0 s with 1.5 s and starts it; later calls only
    // poll. Were endArmed left set, each step would restart the timer and the end screen would not
    // come.
    if (endArmed) {
        endArmed = false;
        endTimer.setDuration(endCountdown);
        endTimer.start();
        destroyHud();
    }
    // The screen opens the menu, so the level stops stepping and this runs once.
    if (endTimer.expired()) {
        if (IngameMenu* menu = currentIngameMenu()) {
            menu->showLevelEnd();
        }
    }
}

void Map::draw() {
    if (menuOpen) {
        return;
    }
    drawScale = camera.getZoom();
    background.draw(Game::exists() ? Game::instance().scale : 1.0, camera.getTopLeft().x,
                    camera.getBottomRight().y);
    for (DrawableImage* image : backgroundImages) {
        image->draw();
    }
    for (Entity* entity : entities) {
        entity->draw();
    }
    for (Quenvik* creature : creatures) {
        creature->draw();
    }
}

void Map::drawForeground() {
    for (DrawableImage* image : foregroundImages) {
        image->draw();
    }
    if (Game::exists()) {
        // Changed only after the images above, which are drawn while drawScale is still the
        // camera's zoom set by draw. A screenMax of 1920 gives 4.
        drawScale = Game::instance().screenMax / 480.0;
    }
}

void Map::showHud() {
    // Once the end countdown runs the level is over: no HUD comes back.
    if (!endArmed) {
        return;
    }
    std::int32_t method = 4;
    if (zr_Input::instance) {
        zr_Input::instance->refreshControllers();
        // inputMode 2 gives method 4, as does a missing zr_Input; other modes give 0. The same
        // value picks the file and goes to the player input, so the HUD and the controls agree.
        method = zr_Input::instance->inputMode == 2 ? 4 : 0;
    }
    if (input) {
        input->setInputMethod(method);
    }
    destroyHud();
    const std::string file = method == 4 ? "ingame_overlay_gamepad.rml" : "ingame_overlay_button.rml";
    // A document name of its own for every HUD: the UI module keys documents by
    // name, and the old HUD's deferred deletion would unload a new one of the
    // same name. A counter, not the clock: a HUD shown again at once (pause,
    // then Continue) must not get its predecessor's name.
    static std::uint64_t hudsShown = 0;
    zr_PropertyMap properties("zr_rocket.file", zr_PropertyValue(file));
    // The first HUD's name ends in _1 and the next in _2, whichever file each uses.
    properties["zr_rocket.document"] = zr_PropertyValue(file + "_" + std::to_string(++hudsShown));
    hud = zr_EntityFactory::instance->create("zr_rocket", properties);
    hud->addComponent(new MainMenuComponent("menu-button", &openPauseMenu, this));
    zr_EntityManager::instance->getRoot()->addChild(hud);
}

void Map::restart() {
    if (statistics) {
        statistics->save();
        statistics->achievements.save();
    }
    if (const MapData* record = Game::instance().currentMapData) {
        // This deletes the level, so no member may be touched after it, here or in the caller.
        startMap(*record, true);
    }
}

void Map::destroyHud() {
    if (hud != nullptr) {
        // The scene tree owns the entity, so it is sent a message, not deleted. With hud cleared,
        // a repeated call from showHud, the countdown or the destructor does nothing.
        hud->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        hud = nullptr;
    }
}

void Map::reportLoadProgress(std::int32_t /*percentage*/) {}
