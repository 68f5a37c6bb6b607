/*
 * Answers the UI library's questions about time and shutdown, and copies its error messages
 * between keepErrors and keptErrors while logging goes on.
 */
#include "zr_rocket/rocket_vexl_system.h"

#include "vexl/clock.h"

#include <utility>

RocketVEXLSystem::RocketVEXLSystem(std::function<bool()> quitting) : quitting(std::move(quitting)) {}

// Calling an empty std::function would throw, hence the test first.
bool RocketVEXLSystem::Quitting() { return quitting && quitting(); }

float RocketVEXLSystem::GetElapsedTime() { return static_cast<float>(vexl::getTime()); }

bool RocketVEXLSystem::LogMessage(zrui::Log::Type type, const zrui::String& message) {
    if (keeping && type == zrui::Log::LT_ERROR) {
        errors.push_back(message);
    }
    return zrui::SystemInterface::LogMessage(type, message);
}

void RocketVEXLSystem::keepErrors() {
    errors.clear();
    keeping = true;
}

std::vector<std::string> RocketVEXLSystem::keptErrors() {
    keeping = false;
    // Leaves the member empty as the errors are handed over.
    return std::exchange(errors, {});
}
