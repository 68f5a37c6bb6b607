#include "zr_util/replacing_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

const std::string temporarySuffix = ".tmp";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool writeAll(int file, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t count = ::write(file, data, left);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = EIO;
            }
            return false;
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

bool writeFileReplacing(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + temporarySuffix;
    // A temporary left by a killed write, or anything planted at its name, goes
    // first; the new one is created fresh and a link at its name is never followed.
    ::unlink(temporary.c_str());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool written = writeAll(file, text) && ::fsync(file) == 0;
    if (!written) {
        error = std::strerror(errno);
    }
    if (::close(file) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on the disk. A folder that
    // cannot be synced (some file systems refuse) still holds the whole new file.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void removeStaleTemporaries(const std::string& folder, const std::string& extension) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(folder, std::filesystem::directory_options::skip_permission_denied,
                                                        error);
    for (; !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (endsWith(name, extension + temporarySuffix) && name.size() > extension.size() + temporarySuffix.size() &&
            entry->symlink_status(kind).type() == std::filesystem::file_type::regular) {
            std::error_code gone;
            std::filesystem::remove(entry->path(), gone);
        }
    }
}
