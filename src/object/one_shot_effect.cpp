#include "object/one_shot_effect.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"

zr_Entity* addOneShotEffect(zr_PropertyMap properties) {
    // A lasting effect nobody keeps would burn, and hold its entity, until the level ends.
    properties["zr_particle.do_not_timeout"] = zr_PropertyValue(false);
    zr_Entity* effect = zr_EntityFactory::instance->create("zr_particle", properties);
    zr_EntityManager::instance->getRoot()->addChild(effect);
    return effect;
}
