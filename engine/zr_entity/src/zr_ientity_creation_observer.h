#pragma once

class zr_Entity;

// Told about every entity that zr_EntityFactory::setupEntity has configured.
class zr_IEntityCreationObserver {
public:
    virtual ~zr_IEntityCreationObserver() = default;
    virtual void entityCreated(zr_Entity* entity) = 0;
};
