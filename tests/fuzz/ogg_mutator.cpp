// libFuzzer's mutations leave Ogg page checksums stale, and libogg drops every page whose
// checksum does not match: the readers behind it would only ever see the seeds' pages.
// Linked into the Ogg targets only, this mutator lets libFuzzer mutate as usual, then
// gives every whole page in the input its right checksum again.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t headerSize = 27; // up to the segment count
constexpr std::size_t segmentCountAt = 26;

// The length of the page at data, or 0 when no whole page starts there.
std::size_t pageLength(const std::uint8_t* data, std::size_t size)
{
    if (size < headerSize || std::memcmp(data, "OggS", 4) != 0) {
        return 0;
    }
    const std::size_t segments = data[segmentCountAt];
    if (size < headerSize + segments) {
        return 0;
    }
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        body += data[headerSize + i];
    }
    const std::size_t length = headerSize + segments + body;
    return length <= size ? length : 0;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int /*seed*/)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = pageLength(data + at, size - at);
        if (length == 0) {
            ++at; // not a page: look for the next capture pattern
            continue;
        }
        ogg_page page{};
        page.header = data + at;
        page.header_len = static_cast<long>(headerSize + data[at + segmentCountAt]);
        page.body = data + at + page.header_len;
        page.body_len = static_cast<long>(length) - page.header_len;
        ogg_page_checksum_set(&page);
        at += length;
    }
    return size;
}
