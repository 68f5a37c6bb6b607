// The level-end screen of the in-game menu: the run's ratings become progress,
// are saved, and are shown with their skeletons; "next" goes on to the next map.

#include "menu/ingame_menu.h"

#include "camera/background.h"
#include "game/game.h"
#include "game/player_input.h"
#include "game/soundmanager.h"
#include "map/level_fade.h"
#include "map/map.h"
#include "menu/level_result.h"
#include "menu/main_menu_component.h"
#include "objects/home.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "zr_util/cursor.h"
#include "zr_camera/zr_camera.h"
#include "zr_property/zr_property_map.h"
#include "zr_render/zr_render.h"
#include "zr_engine/src/zr_audio.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_rocket/components/zr_rocket_container_component.h"

#include <zrspine/animation.h>
#include <zrspine/event.h>
#include <zrspine/event_data.h>
#include <zrspine/track_entry.h>

#include <optional>

namespace {

constexpr const char* tag = "LEVEL_END";

// Sound effect ids of the screen.
constexpr std::int32_t levelCompleteSound = 48;
constexpr std::int32_t levelLostSound = 49;
constexpr std::int32_t perfectSound = 52;

// Position and scale travel together so that makeSkeleton can copy both into an entity's
// properties.
struct Placement {
    zr_Vector3 position;
    zr_Vector2 scale;
};

// Where the screen's skeletons stand, from the window size, with the camera at
// the origin and zoom 2: the ratings at A, the creature at B.
struct Layout {
    // Reads the window size and the camera at the moment of construction, so the camera must
    // already be reset; a Layout built earlier would convert the pixels with the level's camera.
    Layout() {
        const Game& game = Game::instance();
        const double w = game.screenMax;
        const double h = game.screenMin;
        zr_Vector2 a{0.0f, 0.0f};
        zr_Vector2 b{0.0f, 0.0f};
        // Without a renderer both points stay at the origin. In a 1280 x 720 window A comes from
        // pixel (800, 514.3) and B from (882.8, 180).
        if (zr_Render::instance) {
            a = zr_Render::instance->screenToWorld(static_cast<float>(w / 1.6), static_cast<float>(h / 1.4));
            b = zr_Render::instance->screenToWorld(static_cast<float>(w / 1.45), static_cast<float>(h * 0.25));
        }
        // Scale 1 belongs to a 1280 x 720 window: large is 1.5 and small 1.0 there, 2.25 and 1.5
        // at 1920 x 1080. The axes scale separately, so another aspect ratio stretches the
        // skeletons.
        large = {static_cast<float>(w / 1280.0 * 1.5), static_cast<float>(h / 720.0 * 1.5)};
        small = {static_cast<float>(w / 1280.0), static_cast<float>(h / 720.0)};
        // The y from screenToWorld changes sign to become an entity position. Only the background
        // has z 1; the others share z 0.
        ratings = {{a.x, -a.y, 0.0f}, large};
        perfect = {{a.x, -a.y, 0.0f}, small};
        creature = {{b.x, -b.y, 0.0f}, small};
        background = {{0.0f, 0.0f, 1.0f}, large};
    }
    zr_Vector2 large{};
    zr_Vector2 small{};
    Placement ratings{};
    Placement perfect{};
    Placement creature{};
    Placement background{};
};

void attach(zr_Entity* entity) { zr_EntityManager::instance->getRoot()->addChild(entity); }

// A detached skeleton entity.
zr_Entity* makeSkeleton(const std::string& name, const Placement& placement) {
    zr_PropertyMap properties("spine", zr_PropertyValue(name));
    properties["position"] = zr_PropertyValue(placement.position);
    properties["scale"] = zr_PropertyValue(placement.scale);
    return zr_EntityFactory::instance->create("zr_spine", properties);
}

zr_Entity* showSkeleton(const std::string& name, const Placement& placement) {
    zr_Entity* entity = makeSkeleton(name, placement);
    attach(entity);
    return entity;
}

// An option left empty is not put into the message at all, so the receiver can tell "not given"
// from 0.
struct Play {
    std::optional<double> delay;
    std::optional<double> speed;
};

void play(zr_Entity* skeleton, const std::string& name, bool loop, Play options = {}) {
    zr_Message message(ZR_MESSAGE_PLAY_ANIMATION, false);
    message.addArgument("name", zr_PropertyValue(name));
    message.addArgument("loop", zr_PropertyValue(loop));
    if (options.delay) {
        message.addArgument("delay", zr_PropertyValue(*options.delay));
    }
    if (options.speed) {
        message.addArgument("speed", zr_PropertyValue(*options.speed));
    }
    skeleton->sendMessage(message);
}

// A rating earned in this run pops in after the delay; one earned before
// shows lit, one never earned dim.
void showRating(zr_Entity* rating, bool earnedNow, bool earnedBefore, double delay) {
    // Attaches the entity itself, so callers pass a skeleton from makeSkeleton; one from
    // showSkeleton would be attached twice.
    attach(rating);
    if (earnedNow) {
        play(rating, "off", false);
        play(rating, "ani", false, {delay, std::nullopt});
    } else {
        // The delay counts only for a rating earned now; this branch ignores it.
        play(rating, earnedBefore ? "on" : "off", true);
    }
}

// Gives null for an argument that is absent, unset or not a pointer, so callers need one test. The
// pointer carries no type: the caller must cast to what that message sends under the key.
const void* pointerArgument(const zr_Message& message, const char* key) {
    const zr_MessageArgument* found = message.findArgument(key);
    return found && found->value.set && found->value.type == ZR_TYPE_VOID ? found->value.getValue<void*>() : nullptr;
}

} // namespace

// The order matters: the run is rated and recorded first, then the progress is decided and saved,
// and only then are the skeletons built. The document stays detached until its components are in
// place, and the rating skeletons are attached by showRating in either outcome.
void IngameMenu::showLevelEnd() {
    // One run is recorded once, however often its end is asked for (the
    // arcade quit combination works on the level-end screen too).
    if (levelEnded) {
        return;
    }
    Game& game = Game::instance();
    Map* level = game.currentMap();
    // Returns before levelEnded is set, so a later call with a running level can still record it.
    if (!level) {
        ZR_LOG(2, tag, "No running level to end");
        return;
    }
    if (game.playerInput) {
        // Only their latches move on: the press that ended the level must not click.
        (void)game.playerInput->pollStick();
        (void)game.playerInput->pollSelectButton();
    }
    // Must come before the Layout below, whose screenToWorld results are meant for this position
    // and zoom.
    zr_Camera::instance->setPosition(0.0f, 0.0f);
    zr_Camera::instance->setZoom(2.0f, 2.0f);
    showCursor();

    // Also releases a document that is still open, such as the pause menu, so that only one
    // remains.
    zr_Entity* screen = createDocument("ingame_end.rml");
    screen->setProperty("zr_rocket.fragment", zr_PropertyValue(std::string("score.fragment.rml")));
    screen->addComponent(new zr_RocketContainerComponent());
    screen->addComponent(new MainMenuComponent("restart", &IngameMenu::onRestartClicked, this));
    screen->addComponent(new MainMenuComponent("exit", &IngameMenu::onExitClicked, this));

    Statistics* statistics = game.statistics;
    // The trophy is marked found before the run is rated, so it counts on a lost run too.
    if (level->collectedTrophy) {
        level->collectedTrophy->found = true;
        if (statistics) {
            statistics->trophies.save();
        }
    }
    if (statistics) {
        statistics->achievements.notify(3);
    }
    const LevelResult result = LevelResult::rate(*level);
    MapData* record = game.currentMapData;
    // A run without statistics or without a map record is still shown, but adds nothing to either.
    if (statistics && record) {
        result.addTo(*statistics, level->score, *record);
    }
    levelEnded = true;

    // Progression when the leader was saved now or the map was completed before.
    const bool progressed =
        statistics && record && game.currentMappack && result.progress(*record, *game.currentMappack, *statistics);
    // Without statistics, a record or a map pack, progressed is false whatever the rating says:
    // the lost sound plays and "next" gets no callback.
    if (game.soundmanager) {
        game.soundmanager->playSound(progressed ? levelCompleteSound : levelLostSound, 1);
    }
    // The id "next" must match the button markup sent to "next-button" below.
    if (progressed) {
        screen->addComponent(new MainMenuComponent("next", &IngameMenu::onNextClicked, this));
    }

    open = true;
    if (record) {
        record->save();
    } else {
        ZR_LOG(2, tag, "The level has no map record: its result is not kept");
    }
    if (statistics) {
        statistics->save();
    }
    attach(screen);

    // Built only now because the camera has been reset above.
    const Layout layout;
    backgroundEntity = showSkeleton("menu_background", layout.background);
    play(backgroundEntity, "ohne", true);
    // Made detached, so that showRating attaches them after the background in both branches.
    crownEntity = makeSkeleton("rating_crown", layout.ratings);
    boneEntity = makeSkeleton("rating_bone", layout.ratings);
    dogsEntity = makeSkeleton("rating_dogs", layout.ratings);
    // Read after addTo, so it may already include this run. That does no harm: showRating looks at
    // the earlier result only when the rating was not earned now.
    const bool boneBefore = record && record->bone_saved;
    const bool dogsBefore = record && record->dogs_saved;
    // The ratings follow one another a step apart: crown 2, bone 3, dogs 4. Without the bone, the
    // dogs move up to 3 and leave no gap.
    const double dogsDelay = result.boneSaved ? 4.0 : 3.0;

    if (result.leaderSaved) {
        showRating(crownEntity, true, true, 2.0);
        // A win without a leader goal gets the plain creature.
        const LevelEndCreature creature = levelEndCreature(result.leaderGoal);
        creatureEntity = showSkeleton(creature.skeleton, layout.creature);
        play(creatureEntity, creature.animation, true, {std::nullopt, 2.0});
        if (result.leaderGoal && result.leaderGoal->kind == "ball") {
            creatureEntity->sendMessage(zr_Message(ZR_MESSAGE_SET_ATTACHMENT, false)
                                            .addArgument("slot", zr_PropertyValue(std::string("haare")))
                                            .addArgument("attachment", zr_PropertyValue(std::string("krone_02_a"))));
        }
        showRating(boneEntity, result.boneSaved, boneBefore, 3.0);
        showRating(dogsEntity, result.dogsSaved, dogsBefore, dogsDelay);
        // These delays fall as the earlier ones rise: with the bone saved, crown 2 + 3, bone 3 + 2
        // and dogs 4 + 1 each add up to 5.
        if (result.perfect()) {
            play(crownEntity, "perfect", false, {3.0, std::nullopt});
            play(boneEntity, "perfect", false, {2.0, std::nullopt});
            play(dogsEntity, "perfect", false, {1.0, std::nullopt});
            // Registered only for a perfect run, which is what keeps the star and its burst from
            // other runs.
            dogsEntity->listen(ZR_MESSAGE_ANIMATION_END, this);
        }
        // Only this branch listens for animation events, so the badge sound belongs to runs that
        // saved the leader.
        for (zr_Entity* rating : {boneEntity, crownEntity, dogsEntity}) {
            rating->listen(ZR_MESSAGE_ANIMATION_EVENT, this);
        }
        screen->sendMessage(zr_Message(ZR_MESSAGE_UI_SET_RML, false)
                                .addArgument("id", zr_PropertyValue(std::string("next-button")))
                                .addArgument("rml", zr_PropertyValue(std::string("<button id=\"next\">Next</button>"))));
        // Sent after the markup, because the element with this id comes with it.
        screen->sendMessage(
            zr_Message(ZR_MESSAGE_UI_FOCUS, false).addArgument("id", zr_PropertyValue(std::string("next"))));
    } else {
        creatureEntity = showSkeleton("intro_hd2", layout.creature);
        play(creatureEntity, "animation03", false);
        failEntity = showSkeleton("rating_fail", layout.creature);
        play(failEntity, "ani001", false);
        play(failEntity, "ani002", true);
        // The crown is never earned in this branch; it is lit only if the record says the leader
        // was saved.
        showRating(crownEntity, false, record && record->leader_saved, 2.0);
        showRating(boneEntity, result.boneSaved, boneBefore, 3.0);
        showRating(dogsEntity, result.dogsSaved, dogsBefore, dogsDelay);
    }

    // The old front strip vanishes at once: its deletion waits for the entity
    // manager, and the new one is placed for the screen.
    if (level->background.frontLayer) {
        level->background.frontLayer->getProperty("colour").setValue(std::uint32_t{0});
    }
    level->background.create(100000);
}

// The names repeat the fixed ones in showLevelEnd and onMessage; a skeleton renamed there must be
// renamed here. The winning creature depends on the leader goal and is not looked up here.
void IngameMenu::loadLevelEnd() {
    if (!zr_Resource::instance) {
        return;
    }
    for (const char* name :
         {"menu_background", "rating_crown", "rating_bone", "rating_dogs", "rating_perfect", "rating_fail", "intro_hd2"}) {
        zr_SpineResource* skeleton = nullptr;
        // Only the request matters; the pointer it hands back is dropped.
        zr_Resource::instance->getSpine(name, skeleton);
    }
}

void IngameMenu::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_ANIMATION_EVENT) {
        const auto* event = static_cast<const zrspine::Event*>(pointerArgument(message, "event"));
        // Animation events other than "audio" are ignored.
        if (!event || !event->data || event->data->name != "audio" || !zr_Resource::instance) {
            return;
        }
        zr_AudioResource* sound = nullptr;
        // A limitCounter of 2 still plays the sound, 3 skips it.
        if (zr_Resource::instance->getSound("badge_impact_pling.ogg", sound) && sound && sound->limitCounter <= 2) {
            zr_Audio::play(*sound);
        }
        return;
    }
    if (message.id != ZR_MESSAGE_ANIMATION_END) {
        return;
    }
    const auto* track = static_cast<const zrspine::TrackEntry*>(pointerArgument(message, "track"));
    // The dogs also play "off" and "perfect", whose ends must not bring the star. The
    // perfectEntity test keeps a second end of "ani" from making another one.
    if (!track || track->animation().name() != "ani" || perfectEntity) {
        return;
    }
    // A fresh Layout follows the window size of this moment and relies on the camera still
    // standing where showLevelEnd put it.
    perfectEntity = showSkeleton("rating_perfect", Layout().perfect);
    zr_PropertyMap properties("position", perfectEntity->getProperty("position"));
    properties["zr_particle.scale"] = zr_PropertyValue(zr_Vector2{5.0f, 5.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("bigburst"));
    properties["zr_particle.do_not_timeout"] = zr_PropertyValue(true);
    properties["zr_particle.position"] = zr_PropertyValue(zr_Vector3{0.0f, -150.0f, 0.0f});
    burstEntity = zr_EntityFactory::instance->create("zr_particle", properties);
    // As a child of the star, the burst is deleted along with it.
    perfectEntity->addChild(burstEntity);
    if (Game::instance().soundmanager) {
        Game::instance().soundmanager->playSound(perfectSound, 1);
    }
    // The sound above is started without a delay, while the star's animation is asked for with
    // 1.0.
    play(perfectEntity, "001", false, {1.0, std::nullopt});
}

// Works from the stored pointers and skips null ones, so the destructor may call it again after
// onNextClicked, or when no level-end screen was shown.
void IngameMenu::stopListening() {
    if (dogsEntity) {
        dogsEntity->unlisten(ZR_MESSAGE_ANIMATION_END, this);
    }
    // The skeletons outlive this menu until the scene deletes them: no message
    // of theirs may reach it afterwards.
    for (zr_Entity* rating : {boneEntity, crownEntity, dogsEntity}) {
        if (rating) {
            rating->unlisten(ZR_MESSAGE_ANIMATION_EVENT, this);
        }
    }
}

void IngameMenu::onNextClicked(zrui::Event*, void* menu) {
    IngameMenu& self = *static_cast<IngameMenu*>(menu);
    showLevelFade();
    hideCursor();
    // Must precede the releases: they set the pointers to null, and stopListening could then no
    // longer reach the skeletons.
    self.stopListening();
    release(self.backgroundEntity);
    release(self.crownEntity);
    release(self.boneEntity);
    release(self.dogsEntity);
    // The burst goes with its parent.
    release(self.perfectEntity);
    self.burstEntity = nullptr;
    release(self.creatureEntity);
    release(self.failEntity);
    // The click being handled belongs to this document; its deletion is deferred, so the callback
    // can finish first.
    release(self.document);
    // Deletes the level state and this menu: nothing of it is touched afterwards.
    if (Map* level = Game::instance().currentMap()) {
        level->nextMap();
    }
}
