#pragma once

#include <map>
#include <string>

#include "quenvik/quenvik_type.h"

// The creature kinds by name; an entry's address stays valid while the map lives.
using QuenvikTypeMap = std::map<std::string, QuenvikType>;

// (Re)loads the eleven kinds the game ships ("xml/quenviks/<name>.xml") into kinds,
// each under its file's base name. An existing entry is overwritten in place, so
// creatures pointing at it see the new values. A kind file that fails to load
// throws (see QuenvikType); the kinds loaded before it keep their new values.
void loadQuenvikTypes(QuenvikTypeMap& kinds);
