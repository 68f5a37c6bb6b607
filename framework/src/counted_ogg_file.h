#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>

namespace vexl {

// An open file handed to vorbisfile as a stream it cannot seek, so that it
// reads the headers of a chained link only when it reaches it. Counts the
// bytes read and the streams begun in them (pages flagged as a stream's
// first, whose headers vorbisfile would decode); once more than maxStreams
// have begun, the file reads as ended.
class CountedOggFile {
public:
    // Takes over file (not null) and closes it.
    CountedOggFile(std::FILE* file, int maxStreams);
    ~CountedOggFile();
    CountedOggFile(const CountedOggFile&) = delete;
    CountedOggFile& operator=(const CountedOggFile&) = delete;

    // Opens vorbis over this file, as ov_open_callbacks does (0 on success).
    int open(OggVorbis_File& vorbis);

    // The file's size when it is a regular file, else the bytes read so far.
    std::uint64_t size() const;
    bool tooManyStreams() const { return tooManyStreams_; }

private:
    static std::size_t read(void* buffer, std::size_t size, std::size_t count, void* self);

    std::FILE* file_;
    const int maxStreams_;
    std::uint64_t regularSize_ = 0; // 0 when not a regular file
    std::uint64_t bytesRead_ = 0;
    ogg_sync_state pages_{};        // a second look at the bytes read, for their pages
    int streams_ = 0;
    bool tooManyStreams_ = false;
};

} // namespace vexl
