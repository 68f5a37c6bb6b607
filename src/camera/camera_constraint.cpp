/*
 * Sets up the entity base with empty strings and draws nothing.
 */
#include "camera/camera_constraint.h"

CameraConstraint::CameraConstraint() : Entity("", "") {}

void CameraConstraint::draw() {}
