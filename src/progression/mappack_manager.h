#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mappack;

// Every pack of a pack list, in list order.
class MappackManager {
public:
    MappackManager();
    explicit MappackManager(const std::string& listPath);
    ~MappackManager();
    MappackManager(const MappackManager&) = delete;
    MappackManager& operator=(const MappackManager&) = delete;

    // Builds a pack for every "Mappack" element's "path"; throws
    // std::runtime_error "Couldn't load <path>" when the list does not parse.
    void load(const std::string& path);
    // Mean completion of the visible packs, 0 without any.
    std::int32_t averagePercent() const;
    // Opens and saves the first locked pack.
    void unlockNextPack();
    // The pack after this one in the list; null after the last or when it is not listed.
    Mappack* packAfter(const Mappack* pack) const;

    std::vector<Mappack*> packs; // owned
    std::string listPath;
};
