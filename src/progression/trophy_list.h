#pragma once

#include "progression/trophy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;

// The trophies of the data folder's "xml/entities/trophies.xml" in file order,
// with the player's found flags from the per-user "trophies.xml".
class TrophyList {
public:
    // Loads the definitions, then the found flags; never fails.
    TrophyList();

    void loadDefinitions();
    void loadFound();
    // Writes every trophy's name and found flag; a failure is logged only.
    void save() const;

    std::int32_t countFound() const;
    std::int32_t size() const { return static_cast<std::int32_t>(trophies.size()); }
    // Found share in hundredths of a percent (0 to 10000); 0 without trophies.
    std::int32_t percentFound() const;
    // The first trophy of that name, or null.
    std::shared_ptr<Trophy> find(const std::string& name) const;

    std::vector<std::shared_ptr<Trophy>> trophies;
};

namespace progression {

// Sets the found flags of named records from a parsed document: every child
// `entry` of the root `root` whose first attribute is "name" and names a record
// takes its "found" attribute. Shared by the trophy and the egg files.
void applyFoundFlags(const TiXmlDocument& document, const char* root, const char* entry,
                     const std::vector<Trophy*>& records);
// The declaration, the root and one element per record with "name" and "found".
std::string foundFlagsText(const char* root, const char* entry, const std::vector<Trophy*>& records);

} // namespace progression
