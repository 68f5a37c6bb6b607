#pragma once

#include <SDL.h>

namespace vexl::detail {

// GL objects that outlive their context must not call into GL any more.
inline bool glContextAlive() { return SDL_GL_GetCurrentContext() != nullptr; }

} // namespace vexl::detail
