#pragma once

#include "zr_rocket/zr_rocket_platform.h"

#include <memory>
#include <vector>

// The UI module's view of the framework: vexl's screen size, pointer and keys,
// and the controllers the input module lists. Needs a window.
class zr_RocketFrameworkPlatform : public zr_RocketPlatform {
public:
    vexl::Vec2 screenSize() override;
    vexl::Vec2 mousePos() override;
    std::vector<vexl::MouseButtonEvent> mouseButtonEvents() override;
    double mouseWheel() override;
    bool keyPressed(vexl::keyboard::Key key) override;
    bool keyPressed(char name) override;
    std::size_t snapshotControllers() override;
    bool controllerPressed(std::size_t index, vexl::controller::Button button) override;
    float controllerState(std::size_t index, vexl::controller::Button button) override;
    bool quitting() override;

private:
    std::vector<std::shared_ptr<vexl::Controller>> controllers;
};
