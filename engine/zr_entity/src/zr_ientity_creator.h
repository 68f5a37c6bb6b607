#pragma once

#include <string>

class zr_Entity;

// Builds one entity type: gives missing properties their defaults and adds the
// components, on an entity whose caller properties are already set.
class zr_IEntityCreator {
public:
    virtual ~zr_IEntityCreator() = default;
    virtual void create(zr_Entity* entity) = 0;
    virtual std::string createsType() = 0;
};
