/*
 * Keeps two replaceable function pointers, one for reading whole files and one for log messages,
 * each starting at a built-in default. Passing null to a setter puts the default back, so log()
 * can call its pointer without a check.
 */
#include "zrspine/hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <vector>

namespace zrspine {

namespace {

// The caller owns the returned std::malloc block and releases it with std::free. Null means
// failure, and the length, if wanted, is then 0.
char* readFromDisk(const char* path, int* length)
{
    if (length)
        *length = 0;
    // A folder opens like a file but fails (with an exception) when read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    std::vector<char> bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return nullptr;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // The extra byte holds a terminator that the length leaves out, so an empty file gives a
    // non-null buffer with length 0.
    auto* buffer = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!buffer)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    if (length)
        *length = static_cast<int>(bytes.size());
    return buffer;
}

void logToStderr(const std::string& message) { std::cerr << "[zrspine] " << message << '\n'; }

FileReader currentReader = readFromDisk;
Logger currentLogger = logToStderr;

} // namespace

void setFileReader(FileReader reader) { currentReader = reader ? reader : readFromDisk; }

FileReader fileReader() { return currentReader; }

void setLogger(Logger logger) { currentLogger = logger ? logger : logToStderr; }

void log(const std::string& message) { currentLogger(message); }

} // namespace zrspine
