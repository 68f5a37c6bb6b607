#pragma once

#include <string>

namespace zrspine {

// Reads a whole file for the runtime: returns a buffer allocated with malloc (the runtime frees it with free),
// NUL-terminated, and stores its size without the NUL in *length when length is not null. A file that cannot
// be read gives null or length 0.
using FileReader = char* (*)(const char* path, int* length);

// Installs the host's file reader; null restores the default, which reads from the file system.
void setFileReader(FileReader reader);
FileReader fileReader();

// Receives the runtime's notes on things it read but leaves out (such as unsupported constraints).
using Logger = void (*)(const std::string& message);

// Installs the host's logger; null restores the default, which writes to standard error.
void setLogger(Logger logger);
void log(const std::string& message);

} // namespace zrspine
