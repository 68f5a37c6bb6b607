/*
 * Makes Ogg Vorbis files for the sound tests by encoding sine tones, and patches the sample rate
 * in the header of a finished file. Encoding runs from blocks of float samples through the
 * analysis state to packets, and from packets to pages on disk; drain and writePages are those two
 * stages. The patch works on the raw pages without decoding them.
 */
#include "ogg_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsounds {

namespace {
// With flush set, waiting packets are forced out even if they don't fill a page; without it,
// libogg hands out a page only once enough data has gathered. The page points into the stream's
// own buffers, so it is written before the next call.
void writePages(ogg_stream_state& stream, std::FILE* file, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file);
    }
}

void drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::FILE* file) {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here: with bitrate management the block is handed on, and its packets
        // come from vorbis_bitrate_flushpacket.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            writePages(stream, file, false);
        }
    }
}
} // namespace

void writeOgg(const std::string& path, int channels, long rate, long frames, float amplitude, int serial,
              int sounding) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A decoder expects the three headers first and in this order: identification, comment, setup.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The flush ends the header pages, so audio begins on a fresh page, as the Vorbis mapping
    // requires.
    writePages(stream, file, true);

    long written = 0;
    while (written < frames) {
        // Blocks of at most 1024 frames: 5000 frames become four full blocks and one of 904.
        const long count = std::min(1024L, frames - written);
        float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const float level = sounding < 0 || sounding == c ? amplitude : 0.0f;
                // written + i keeps the phase running across blocks. Channel c has c + 1 times the
                // base frequency: 0.05 radians a frame on channel 0, 0.1 on channel 1.
                buffers[c][i] = level * std::sin(static_cast<float>(written + i) * 0.05f * static_cast<float>(c + 1));
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain(dsp, block, stream, file);
        written += count;
    }
    // Zero samples tell the encoder that the stream ends, so the next drain yields the remaining
    // blocks, the last one marked as the end.
    vorbis_analysis_wrote(&dsp, 0);
    drain(dsp, block, stream, file);
    writePages(stream, file, true);

    // Released in reverse of the set-up, since the block refers to the dsp state and that to the
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(file);
}

void setVorbisRate(const std::string& path, std::uint32_t rate) {
    std::vector<unsigned char> bytes;
    {
        // The inner scope closes the file before the same path is opened for writing below.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Pages: a 27-byte header whose last byte counts the lacing values that follow,
    // which add up to the body's length.
    constexpr std::size_t fixedHeader = 27;
    constexpr unsigned char identification[] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    constexpr std::size_t rateOffset = 12; // after the type, "vorbis", the version and the channels
    for (std::size_t at = 0; at + fixedHeader <= bytes.size();) {
        const std::size_t headerLength = fixedHeader + bytes[at + 26];
        if (std::memcmp(&bytes[at], "OggS", 4) != 0 || at + headerLength > bytes.size()) {
            break;
        }
        std::size_t bodyLength = 0;
        for (std::size_t lace = at + fixedHeader; lace < at + headerLength; ++lace) {
            bodyLength += bytes[lace];
        }
        unsigned char* body = &bytes[at + headerLength];
        if (at + headerLength + bodyLength > bytes.size()) {
            break;
        }
        // A body of at least 16 bytes holds the whole rate field, bytes 12 to 15.
        if (bodyLength >= rateOffset + 4 && std::equal(std::begin(identification), std::end(identification), body)) {
            for (std::size_t i = 0; i < 4; ++i) {
                // Little-endian, lowest byte first: 22050 is 0x5622 and is stored as 22 56 00 00.
                body[rateOffset + i] = static_cast<unsigned char>(rate >> (8 * i));
            }
            ogg_page page{&bytes[at], static_cast<long>(headerLength), body, static_cast<long>(bodyLength)};
            // The checksum covers the whole page, so a decoder would discard the patched page
            // without a new one. It is written through page.header, straight into bytes.
            ogg_page_checksum_set(&page);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            // Stops at the first header, so later streams of a chain keep their rates.
            return;
        }
        at += headerLength + bodyLength;
    }
    throw std::runtime_error("no Vorbis identification header in " + path);
}

} // namespace testsounds
