#pragma once

#include <string>

// Writes the text to "<path>.tmp", flushes it to the disk, renames it over the
// path and syncs the folder, so the path holds either the old file or the whole
// new one. Whatever stood at the temporary's name before is removed first, and
// the temporary is created fresh (never through a link). On failure the
// temporary is removed and error holds the system's reason.
bool writeFileReplacing(const std::string& path, const std::string& text, std::string& error);

// Removes, in the folder and below it, the temporaries that writes of files
// ending with `extension` left when they were killed: regular files named as
// writeFileReplacing names them ("<name><extension>.tmp"). Anything else stays,
// and links are neither followed nor removed.
void removeStaleTemporaries(const std::string& folder, const std::string& extension);
