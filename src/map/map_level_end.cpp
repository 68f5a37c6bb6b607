// The running level's way on after its end: the next map, and the level
// bounds of the running level for those that only know the game.

#include "map/map.h"

#include "collision/collision_body.h"
#include "game/game.h"
#include "menu/ingame_menu.h"
#include "menu/main_menu.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "zr_log/zr_log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* tag = "MAP";

// The record after the current one in its pack, or null after the last.
MapData* followingRecord(Mappack& pack, const MapData* record) {
    const std::vector<MapData*>& maps = pack.loadMaps(true, false);
    const auto position = std::find(maps.begin(), maps.end(), record);
    return position != maps.end() && std::next(position) != maps.end() ? *std::next(position) : nullptr;
}

const CollisionBody* currentBounds() {
    const Map* level = Game::exists() ? Game::instance().currentMap() : nullptr;
    return level ? level->shape.get() : nullptr;
}

} // namespace

void Map::nextMap() {
    Game& game = Game::instance();
    Statistics* statistics = game.statistics;
    if (game.currentMapData) {
        game.currentMapData->save();
    }
    if (statistics) {
        statistics->save();
        statistics->achievements.save();
        statistics->trophies.save();
    }
    if (!game.currentMappack) {
        ZR_LOG(2, tag, "No current level pack to go on in");
        exitToMapList();
        return;
    }
    MapData* next = followingRecord(*game.currentMappack, game.currentMapData);
    if (!next) {
        Mappack* pack = statistics ? statistics->mappacks.packAfter(game.currentMappack) : nullptr;
        if (!pack) {
            exitToCredits();
            return;
        }
        game.currentMappack = pack;
        const std::vector<MapData*>& maps = pack->loadMaps(true, false);
        if (maps.empty()) {
            // Nothing to start: the player sees the (empty) pack and chooses.
            // The engine log prints nothing: the report goes to standard error.
            std::fprintf(stderr, "Map: the level pack '%s' has no maps; back to its map list\n", pack->path.c_str());
            exitToMapList();
            return;
        }
        next = maps.front();
    }
    game.currentMapData = next;
    // Deletes the level state and this level: nothing of it is touched afterwards.
    startMap(*next, false);
}

float currentLevelTop() {
    const CollisionBody* bounds = currentBounds();
    return bounds ? static_cast<float>(bounds->getY()) : 0.0f;
}

float currentLevelBottom() {
    const CollisionBody* bounds = currentBounds();
    return bounds ? static_cast<float>(bounds->getY()) + static_cast<float>(bounds->getSize().y) : 0.0f;
}

float currentLevelLeft() {
    const CollisionBody* bounds = currentBounds();
    return bounds ? static_cast<float>(bounds->getX()) : 0.0f;
}

float currentLevelRight() {
    const CollisionBody* bounds = currentBounds();
    return bounds ? static_cast<float>(bounds->getX()) + static_cast<float>(bounds->getSize().x) : 0.0f;
}
