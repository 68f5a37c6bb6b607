#include "stoppable_file_buf.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zrvideo {

std::unique_ptr<StoppableFileBuf> StoppableFileBuf::open(const std::string& path) {
    // Opening a named pipe for reading blocks until it has a writer, unless
    // it is opened without blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<StoppableFileBuf>(new StoppableFileBuf(fd));
}

StoppableFileBuf::~StoppableFileBuf() {
    ::close(fd_);
}

StoppableFileBuf::int_type StoppableFileBuf::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    for (;;) {
        // A pipe that no writer has opened yet shows nothing here, although a
        // read would report its end: it is read only once it shows data or
        // its writer's close.
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, waitSliceMs);
        if (ready < 0 && errno != EINTR) {
            return traits_type::eof();
        }
        if (ready > 0) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got > 0) {
                setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
                return traits_type::to_int_type(*gptr());
            }
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return traits_type::eof();
            }
        }
        if (stopped_ && stopped_()) {
            return traits_type::eof();
        }
    }
}

}  // namespace zrvideo
