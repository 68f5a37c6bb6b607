/*
 * Feeds vorbisfile from a C file while passing the same bytes through a second Ogg page parser.
 * Each read adds to the byte count and counts the pages that begin a stream. Once that count
 * exceeds the bound, this read and later ones return 0, which vorbisfile takes as the end of the
 * file.
 */
#include "counted_ogg_file.h"

#include <sys/stat.h>

#include <cstring>

namespace vexl {

CountedOggFile::CountedOggFile(std::FILE* file, int maxStreams) : file_(file), maxStreams_(maxStreams) {
    ogg_sync_init(&pages_);
    struct stat status {};
    if (fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) {
        regularSize_ = static_cast<std::uint64_t>(status.st_size);
    }
}

CountedOggFile::~CountedOggFile() {
    ogg_sync_clear(&pages_);
    std::fclose(file_);
}

int CountedOggFile::open(OggVorbis_File& vorbis) {
    // No seek: vorbisfile then reads the file front to back, one link at a time.
    const ov_callbacks callbacks{&CountedOggFile::read, nullptr, nullptr, nullptr};
    // vorbis keeps a pointer to this object, which must therefore outlive its use.
    return ov_open_callbacks(this, &vorbis, nullptr, 0, callbacks);
}

std::uint64_t CountedOggFile::size() const { return regularSize_ > 0 ? regularSize_ : bytesRead_; }

std::size_t CountedOggFile::read(void* buffer, std::size_t size, std::size_t count, void* self) {
    auto& file = *static_cast<CountedOggFile*>(self);
    if (file.tooManyStreams_) {
        return 0;
    }
    const std::size_t items = std::fread(buffer, size, count, file.file_);
    const std::size_t bytes = items * size;
    file.bytesRead_ += bytes;

    char* copy = ogg_sync_buffer(&file.pages_, static_cast<long>(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, buffer, bytes);
        ogg_sync_wrote(&file.pages_, static_cast<long>(bytes));
    }
    ogg_page page;
    // 0 means more data is needed, a negative result that bytes were skipped to find a page, a
    // positive one a whole page. A page split across reads is completed by a later call.
    for (int found; (found = ogg_sync_pageout(&file.pages_, &page)) != 0;) {
        if (found > 0 && ogg_page_bos(&page) != 0) {
            ++file.streams_;
        }
    }
    if (file.streams_ > file.maxStreams_) {
        // Read as the end, before vorbisfile meets the headers beyond the bound.
        file.tooManyStreams_ = true;
        return 0;
    }
    return items;
}

} // namespace vexl
