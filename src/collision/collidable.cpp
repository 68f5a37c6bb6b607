/*
 * Overlap tests go to the owned shape; replacing it invalidates pointers setBody returned earlier.
 */
#include "collision/collidable.h"

bool Collidable::collidesWith(const Collidable& other) const {
    if (!shape || !other.shape) {
        return false;
    }
    return shape->intersects(*other.shape);
}

CollisionBody* Collidable::setBody(std::unique_ptr<CollisionBody> body) {
    shape = std::move(body);
    return shape.get();
}
