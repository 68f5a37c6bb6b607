#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "vexl/finally.h"

namespace vexl {

// Reads a whole file, named relative to the working directory. A missing,
// unreadable or empty file gives a stream with failbit set; a name beginning
// with '/' throws std::runtime_error.
std::stringstream readAsset(const std::string& filename);

// Put in front of file names by the sprite, sound, font and video loaders.
void setPrefix(const std::string& prefix);
std::string getPrefix();

// The per-user folder: application-data folder + "/" + display name + "/",
// computed once unless set explicitly. Not created here.
void setConfigPath(const std::string& path);
std::string getConfigPath();

// The program's arguments, stored for whoever wants them.
void setArgs(std::vector<std::string> args);
std::vector<std::string> getArgs();

// Loads a file by its kind: a name ending in ".ogg" is decoded into the sound
// cache now (the result does nothing); anything else goes to the sprite cache
// as a threaded load, finished when the result is released.
Finally load(const std::string& filename);

} // namespace vexl
