#pragma once

#include "zr_property/zr_property_map.h"

class zr_Entity;

// A "zr_particle" entity under the scene root that may time out: it plays its
// effect once and deletes itself when the effect is over, so nobody has to
// keep it. The properties are the effect's; the timeout switch is set here.
zr_Entity* addOneShotEffect(zr_PropertyMap properties);
