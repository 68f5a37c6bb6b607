#include "zrspine/hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace zrspine {

namespace {

char* readFromDisk(const char* path, int* length)
{
    if (length)
        *length = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
