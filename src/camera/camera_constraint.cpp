#include "camera/camera_constraint.h"

CameraConstraint::CameraConstraint() : Entity("", "") {}

void CameraConstraint::draw() {}

void CameraConstraint::forget(const Entity* /*object*/) {}
