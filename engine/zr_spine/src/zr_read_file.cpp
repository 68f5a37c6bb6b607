/*
 * Reads an asset and hands it to the skeleton runtime as a plain C buffer.
 */
#include "zr_spine/src/zr_read_file.h"

#include <vexl/assets.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

char* zr_readFile(const char* path, int* length) {
    const std::string bytes = vexl::readAsset(path).str(); // empty when unreadable
    // The extra byte holds the NUL. It also makes an empty file ask for 1 byte, so a null result
    // can only mean that memory ran out.
    auto* buffer = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!buffer) {
        throw std::bad_alloc();
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    if (length) {
        *length = static_cast<int>(bytes.size());
    }
    return buffer;
}
