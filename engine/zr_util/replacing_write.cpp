#include "zr_util/replacing_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool writeFileReplacing(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    bool written = true;
    while (left > 0) {
        const ssize_t count = ::write(file, data, left);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            written = false;
            break;
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    if (!written || ::fsync(file) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (::close(file) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) {
        std::remove(temporary.c_str());
    }
    return written;
}

