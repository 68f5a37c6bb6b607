#pragma once

#include <array>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace zrvideo {

// A file read as a stream buffer that a stop request can end while it waits
// for data. The file is opened without blocking and waited on in slices of
// waitSliceMs, so that a named pipe that never delivers (or has no writer yet)
// holds neither the opening nor a read past a stop. A regular file reads as
// through any file stream. A pipe with no writer yet is a pipe that has not
// delivered yet; its writer closing, or a read error, ends the stream.
class StoppableFileBuf : public std::streambuf {
public:
    static constexpr int waitSliceMs = 50;

    // Null when the file cannot be opened. Never blocks.
    static std::unique_ptr<StoppableFileBuf> open(const std::string& path);
    StoppableFileBuf(const StoppableFileBuf&) = delete;
    StoppableFileBuf& operator=(const StoppableFileBuf&) = delete;
    ~StoppableFileBuf() override;

    // Asked after each slice spent waiting; true ends the stream there.
    void stopWhen(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

protected:
    int_type underflow() override;

private:
    explicit StoppableFileBuf(int fd) : fd_(fd) {}

    const int fd_;
    std::function<bool()> stopped_;
    std::array<char, 8192> buffer_{};
};

}  // namespace zrvideo
