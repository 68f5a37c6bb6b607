/*
 * Builds Ogg files for tests, with pictures from libtheora and tones from libvorbis. The main
 * writer runs each encoder in turn, cuts its packets into pages and stamps each data page with a
 * time. Nothing reaches the disk until both streams are encoded: first pages go out first, then
 * the remaining headers, then the data pages merged by time. A second writer encodes a tiny real
 * stream, overwrites the size in its first header and adds empty packets instead of pictures. Both
 * throw std::runtime_error when an encoder refuses the settings or the output stream reports
 * failure.
 */
#include "test_clip.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace zrvideo::test {

namespace {

struct Page {
    double time;  // end time of the page's last packet, seconds
    // Header and body joined, ready to be written as they are.
    std::string bytes;
};

// Copies the page, because libogg's header and body pointers refer to the stream's own buffers,
// which later calls on that stream reuse.
std::string pageBytes(const ogg_page& page) {
    std::string bytes(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
    bytes.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
    return bytes;
}

// Collects the pages a stream gives out, stamped with a time for interleaving.
template <typename TimeOf>
void takePages(ogg_stream_state& stream, std::vector<Page>& pages, bool flush, TimeOf timeOf) {
    ogg_page page;
    // Flushing forces out whatever is pending, even a nearly empty page; pageout waits until
    // libogg considers a page full enough.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        // A page on which no packet ends has granule position -1. It takes the time of the page
        // before it, so the list stays in time order, which the later merge relies on.
        double time = pages.empty() ? 0.0 : pages.back().time;
        if (ogg_page_granulepos(&page) >= 0) {
            time = timeOf(ogg_page_granulepos(&page));
        }
        pages.push_back({time, pageBytes(page)});
    }
}

// Rounds before clamping, so 254.6 gives 255 and 255.6 rounds to 256 and is then cut to 255.
std::uint8_t clampByte(double value) {
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

// Uses the BT.601 weights with limited range: luma spans 16 to 235, chroma 16 to 240 around 128.
// Pure red has y = 0.299 and gives 81, 90, 240; white gives 235, 128, 128.
Ycbcr ycbcrFromRgb(int red, int green, int blue) {
    double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return {clampByte(16 + 219 * y), clampByte(128 + 224 * (b - y) / 1.772), clampByte(128 + 224 * (r - y) / 1.402)};
}

void writeTestClip(const std::filesystem::path& path, const TestClip& clip) {
    std::vector<Page> headPages;   // first pages of the streams, in order
    std::vector<Page> setupPages;  // the rest of the headers
    std::vector<Page> videoPages;
    std::vector<Page> audioPages;

    // With no frames the video stream is left out entirely, just as zero channels leaves out the
    // audio.
    if (clip.frames > 0) {
        th_info info;
        th_info_init(&info);
        // Theora codes whole 16-pixel macroblocks, so the frame is rounded up and the picture
        // centred inside it. A width of 100 gives a frame of 112 and an offset of 6.
        info.frame_width = std::uint32_t((clip.width + 15) & ~15);
        info.frame_height = std::uint32_t((clip.height + 15) & ~15);
        info.pic_width = std::uint32_t(clip.width);
        info.pic_height = std::uint32_t(clip.height);
        info.pic_x = (info.frame_width - info.pic_width) / 2;
        info.pic_y = (info.frame_height - info.pic_height) / 2;
        info.fps_numerator = std::uint32_t(clip.fps);
        info.fps_denominator = 1;
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        info.quality = 48;
        th_enc_ctx* encoder = th_encode_alloc(&info);
        if (encoder == nullptr) {
            throw std::runtime_error("theora encoder refused the clip settings");
        }
        ogg_stream_state stream;
        // The serial number tells the streams apart once their pages are mixed, so it must differ
        // from the 2 used for audio.
        ogg_stream_init(&stream, 1);
        // Needs the live encoder to interpret granule positions, so the encoder may be freed only
        // after the last pages are taken.
        auto timeOf = [encoder](ogg_int64_t granule) { return th_granule_time(encoder, granule); };

        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        bool first = true;
        while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            // Ogg wants the identification header alone on the stream's first page, and the first
            // pages of all streams ahead of any other page. That is why it is flushed at once and
            // kept in a separate list.
            if (first) {
                takePages(stream, headPages, true, timeOf);
                first = false;
            }
        }
        // Ends the header pages here, so the first picture starts on a fresh page.
        takePages(stream, setupPages, true, timeOf);
        th_comment_clear(&comment);

        std::vector<unsigned char> luma(std::size_t(info.frame_width) * info.frame_height);
        std::vector<unsigned char> cb(luma.size() / 4);
        std::vector<unsigned char> cr(luma.size() / 4);
        // The planes point into the three vectors, so refilling those is enough for each new
        // frame. Resizing them would leave the pointers dangling.
        th_ycbcr_buffer planes;
        planes[0] = {int(info.frame_width), int(info.frame_height), int(info.frame_width), luma.data()};
        planes[1] = {int(info.frame_width / 2), int(info.frame_height / 2), int(info.frame_width / 2), cb.data()};
        planes[2] = {int(info.frame_width / 2), int(info.frame_height / 2), int(info.frame_width / 2), cr.data()};
        for (int i = 0; i < clip.frames; ++i) {
            Ycbcr colour = clip.colour(i);
            Ycbcr right = clip.rightColour ? clip.rightColour(i) : colour;
            // Measured in frame columns, so the left padding is counted: a width of 100 with
            // offset 6 splits at column 56. The padding takes the colour of its side.
            const std::uint32_t split = info.pic_x + info.pic_width / 2; // in luma columns
            for (std::uint32_t y = 0; y < info.frame_height; ++y) {
                for (std::uint32_t x = 0; x < info.frame_width; ++x) {
                    const Ycbcr& c = x < split ? colour : right;
                    luma[y * info.frame_width + x] = c[0];
                    // In 4:2:0 one chroma sample serves a 2x2 block of luma, and it is taken from
                    // the block's top left pixel. With an odd split, the block across the edge
                    // keeps the left chroma.
                    if (y % 2 == 0 && x % 2 == 0) {
                        std::size_t at = (y / 2) * (info.frame_width / 2) + x / 2;
                        cb[at] = c[1];
                        cr[at] = c[2];
                    }
                }
            }
            // The count applies to the next frame submitted, so it has to be set before that call.
            // The duplicates then come out of the packet loop below as extra packets.
            if (i == clip.duplicateAfter) {
                int duplicates = clip.duplicates;
                th_encode_ctl(encoder, TH_ENCCTL_SET_DUP_COUNT, &duplicates, sizeof duplicates);
            }
            th_encode_ycbcr_in(encoder, planes);
            // The flag marks the last picture, letting the encoder set end of stream on its final
            // packet.
            while (th_encode_packetout(encoder, i == clip.frames - 1, &packet) > 0) {
                ogg_stream_packetin(&stream, &packet);
                takePages(stream, videoPages, clip.pagePerPicture, timeOf);
            }
        }
        takePages(stream, videoPages, true, timeOf);
        ogg_stream_clear(&stream);
        th_encode_free(encoder);
        th_info_clear(&info);
    }

    if (clip.channels > 0) {
        vorbis_info info;
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, clip.channels, clip.rate, 0.2f) != 0) {
            throw std::runtime_error("vorbis encoder refused the clip settings");
        }
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_stream_state stream;
        ogg_stream_init(&stream, 2);
        const double rate = clip.rate;
        // A Vorbis granule position counts samples per channel, so dividing by the rate gives
        // seconds.
        auto timeOf = [rate](ogg_int64_t granule) { return double(granule) / rate; };

        ogg_packet identification, commentHeader, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &codebooks);
        ogg_stream_packetin(&stream, &identification);
        takePages(stream, headPages, true, timeOf);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codebooks);
        takePages(stream, setupPages, true, timeOf);

        const long total = std::lround(clip.seconds * clip.rate);
        long written = 0;
        // Runs every block the encoder has ready through analysis and bitrate management into
        // pages. It must be called after each submission, including the final empty one.
        auto drain = [&] {
            ogg_packet packet;
            while (vorbis_analysis_blockout(&dsp, &block) == 1) {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                    ogg_stream_packetin(&stream, &packet);
                    takePages(stream, audioPages, false, timeOf);
                }
            }
        };
        // Feeds at most 1024 samples per channel at a time. At 48000 Hz, 1.5 seconds is 72000
        // samples: 70 full chunks and a last one of 320.
        while (written < total) {
            int count = int(std::min(1024L, total - written));
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                // Time comes from the absolute sample index, so the sine runs on without a jump
                // between chunks.
                double t = double(written + i) / clip.rate;
                for (int channel = 0; channel < clip.channels; ++channel) {
                    double frequency = channel == 0 ? 440.0 : 660.0;
                    // A negative soundingChannel lets all channels sound; otherwise the others are
                    // still encoded, as silence.
                    bool sounding = clip.soundingChannel < 0 || clip.soundingChannel == channel;
                    float level = sounding ? clip.level : 0.0f;
                    buffer[channel][i] = level * float(std::sin(2 * std::numbers::pi * frequency * t));
                }
            }
            vorbis_analysis_wrote(&dsp, count);
            written += count;
            drain();
        }
        // Submitting zero samples tells libvorbis the input has ended, which releases the
        // remaining blocks and marks the last packet as end of stream.
        vorbis_analysis_wrote(&dsp, 0);
        drain();
        takePages(stream, audioPages, true, timeOf);

        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    std::ofstream out(path, std::ios::binary);
    for (const Page& page : headPages) {
        out << page.bytes;
    }
    for (const Page& page : setupPages) {
        out << page.bytes;
    }
    // Both lists are already in time order, as std::merge requires. On equal times the video page
    // goes first, since merge prefers the first range.
    std::vector<Page> data;
    std::merge(videoPages.begin(), videoPages.end(), audioPages.begin(), audioPages.end(), std::back_inserter(data),
               [](const Page& a, const Page& b) { return a.time < b.time; });
    for (const Page& page : data) {
        out << page.bytes;
    }
    if (!out) {
        throw std::runtime_error("could not write " + path.string());
    }
}

// Writes a stream whose header declares the given size although the encoder was set up for 16x16.
// No picture is ever encoded, so a huge declared size costs nothing here.
void writeDeclaredSizeClip(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int repeats) {
    th_info info;
    th_info_init(&info);
    info.frame_width = info.pic_width = 16;
    info.frame_height = info.pic_height = 16;
    info.fps_numerator = 24;
    info.fps_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (encoder == nullptr) {
        throw std::runtime_error("theora encoder refused the clip settings");
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    std::string bytes;
    auto flush = [&] {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page)) {
            bytes += pageBytes(page);
        }
    };
    ogg_packet packet;
    for (bool first = true; th_encode_flushheader(encoder, &comment, &packet) > 0; first = false) {
        // The header is edited in a copy; ogg_stream_packetin copies the bytes in turn, so the
        // vector may go at the end of each pass.
        std::vector<unsigned char> data(packet.packet, packet.packet + packet.bytes);
        if (first) {
            // The identification header: sizes in macroblocks (16 bits each),
            // then the picture's (24 bits each) and its offsets (8 bits each).
            const std::uint32_t blocksWide = (width + 15) / 16;
            const std::uint32_t blocksHigh = (height + 15) / 16;
            // Big-endian bytes, each masked to its low 8 bits below. Width 1920 is 120
            // macroblocks, giving 0, 120, and then 0, 7, 128 for the picture width. Height 1080
            // rounds up to 68 macroblocks.
            const std::uint32_t fields[] = {blocksWide >> 8, blocksWide, blocksHigh >> 8, blocksHigh,
                                            width >> 16,     width >> 8, width,           height >> 16,
                                            height >> 8,     height,     0,               0};
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                // The first 10 bytes hold the packet type, the "theora" signature and the three
                // version bytes, so the sizes start at offset 10.
                data[10 + i] = static_cast<unsigned char>(fields[i] & 0xff);
            }
        }
        packet.packet = data.data();
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            flush();  // the stream's first page holds its first header alone
        }
    }
    flush();
    th_comment_clear(&comment);
    th_encode_free(encoder);

    for (int i = 0; i < repeats; ++i) {
        // A zero-length packet tells a Theora decoder to repeat the previous frame. Numbering goes
        // on from 3 after the three headers, and -1 gives no granule position. With zero repeats
        // the file holds headers only.
        ogg_packet repeat{};
        repeat.packetno = 3 + i;
        repeat.granulepos = -1;
        repeat.e_o_s = i == repeats - 1;
        ogg_stream_packetin(&stream, &repeat);
    }
    // Each empty packet takes one of a page's 255 segments, so 300 repeats need two pages.
    flush();
    ogg_stream_clear(&stream);

    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        throw std::runtime_error("could not write " + path.string());
    }
}

}  // namespace zrvideo::test
