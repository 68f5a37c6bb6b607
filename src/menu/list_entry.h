#pragma once

#include <cstdint>
#include <string>

class MapData;
class Mappack;

// The "data" texts of the pack and map lists' container fills, one per entry.
// Names are written as text: markup characters become entities, and the fill
// format's separators ';' and ':' (and the backslash) are escaped with a
// backslash, so that every name shows exactly as stored.

// Text made safe for RML: '&', '<', '>', '"' and '\'' become entities.
std::string rmlText(const std::string& text);
// A value for the fill format: '\\', ';' and ':' get a backslash before them.
std::string fillValue(const std::string& value);
// The rating markup of a record: "perfect" alone, else bone, crown and dogs,
// each found or missing.
std::string ratingMarkup(const MapData& record);
// The pack list entry of the pack at index (percentage, name, class, index, tween time).
std::string packEntry(const Mappack& pack, std::int32_t index);
// The map list entry of the record at index (name, rating, id, class, index, tween time).
std::string mapEntry(const MapData& record, std::int32_t index);
