#include "vexl/app.h"

#include <stdexcept>

namespace vexl {

struct App::Impl {
    std::string displayName;
    bool nearestMagnification = false;
};

namespace {
App* currentApp = nullptr;
}

App::App(std::string displayName) : impl_(std::make_unique<Impl>()) {
    if (currentApp != nullptr) {
        throw std::runtime_error("You may only create one instance of vexl::App.");
    }
    impl_->displayName = std::move(displayName);
    currentApp = this;
}

App::~App() {
    if (currentApp == this) {
        currentApp = nullptr;
    }
}

App& App::instance() {
    if (currentApp == nullptr) {
        throw std::runtime_error("vexl::App hasn't been created yet. Create an instance in your main function.");
    }
    return *currentApp;
}

std::string App::getDisplayName() const { return impl_->displayName; }
bool App::nearestMagnification() const { return impl_->nearestMagnification; }
void App::setNearestMagnification(bool nearest) { impl_->nearestMagnification = nearest; }

} // namespace vexl
