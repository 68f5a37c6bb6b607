#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "vexl/platform.h"

namespace vexl {

namespace {
bool dialogPossible() {
    if (std::getenv("ZANDRELO_NO_DIALOG") != nullptr || displayLost()) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}
} // namespace

void errorMessage(const std::string& text) {
    std::cerr << "Error: " << text << std::endl;
    if (dialogPossible()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr);
    }
}

void debug(const std::string& text) {
    std::cout << text << std::flush;
}

} // namespace vexl
