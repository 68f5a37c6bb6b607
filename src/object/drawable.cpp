#include "object/drawable.h"

Drawable::Drawable(const std::string& /*imageFile*/, const std::string& /*imageName*/, std::int32_t /*frames*/,
                   std::int32_t /*xOffset*/, std::int32_t /*yOffset*/, std::int32_t /*width*/,
                   std::int32_t /*height*/, double /*animationSpeed*/) {}

void Drawable::step() {}

void Drawable::draw() {}
