/*
 * Gives a new entity its placement defaults, then its particle component; both scales start at 1,
 * so their product is 1.
 */
#include "zr_particle/zr_particle_creator.h"

#include "zr_particle/zr_particle_component.h"

#include "zr_entity/src/zr_entity.h"

void zr_ParticleCreator::create(zr_Entity* entity) {
    entity->bindProperty("zr_particle.name", std::string());
    // The depth of 50 does not move the effect, since effectPosition adds only x and y.
    entity->bindProperty("position", zr_Vector3{0.0f, 0.0f, 50.0f});
    entity->bindProperty("zr_particle.position", zr_Vector3{0.0f, 0.0f, 50.0f});
    entity->bindProperty("scale", zr_Vector2{1.0f, 1.0f});
    entity->bindProperty("zr_particle.scale", zr_Vector2{1.0f, 1.0f});
    entity->addComponent(new zr_ParticleComponent);
}

std::string zr_ParticleCreator::createsType() { return "zr_particle"; }
