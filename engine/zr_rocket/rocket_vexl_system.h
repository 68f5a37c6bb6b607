#pragma once

#include "zrui/Interfaces.h"

#include <functional>
#include <string>
#include <vector>

// The UI library's clock: the framework clock. Log lines are printed as the library
// prints them; the errors among them can be kept for the caller of a library operation.
class RocketVEXLSystem : public zrui::SystemInterface {
public:
    // quitting tells the library whether the program is ending (none: never).
    explicit RocketVEXLSystem(std::function<bool()> quitting = nullptr);
    bool Quitting() override;
    // Seconds since the framework clock's first use (vexl::getTime).
    float GetElapsedTime() override;
    bool LogMessage(zrui::Log::Type type, const zrui::String& message) override;

    // Starts keeping the error lines the library logs, dropping any kept before.
    void keepErrors();
    // Stops keeping them and hands over those kept since keepErrors.
    std::vector<std::string> keptErrors();

private:
    std::function<bool()> quitting;
    bool keeping = false;
    std::vector<std::string> errors;
};
