/*
 * Turns the bytes of an Ogg stream into pictures and sound packets on demand. readHeaders sorts
 * the opening pages into streams and sets up the decoders; after that the caller drains nextFrame
 * and nextPacket and calls feed, which moves more pages into the two per-stream packet queues.
 * Reading and paging share one sync buffer and two byte counters, and those counters end a stream
 * that yields nothing useful. The members hasTheora_, hasVorbis_, theora_ and vorbisReady_ record
 * how far the setup of each stream got, and the decoding calls and the destructor go by them.
 */
#include "ogg_av_reader.h"

#include <zrvideo/stereo_mix.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace zrvideo {

namespace {

constexpr long chunkBytes = 8192;
// Theora and Vorbis each start with three header packets.
constexpr int headerPackets = 3;

// The decoder's buffers, and each queued picture, grow with the coded frame,
// which holds the picture.
bool pictureFits(const th_info& info) {
    const std::uint32_t width = std::max(info.frame_width, info.pic_width);
    const std::uint32_t height = std::max(info.frame_height, info.pic_height);
    // Both the sides and the area count: 2048 x 1020 is exactly the largest area and passes, while
    // 2048 x 1024 has allowed sides but too many pixels.
    return width <= maxFrameSide && height <= maxFrameSide && std::uint64_t(width) * height <= maxFramePixels;
}

// Rounds down to whole milliseconds: picture 10 at 30 fps gives 333. An unknown rate gives 0 for
// each picture, and a time too large for 32 bits stays at the maximum, since converting it
// unclamped would be undefined.
std::uint32_t frameTimeMs(std::int64_t index, double fps) {
    if (fps <= 0.0 || index <= 0) {
        return 0;
    }
    double ms = static_cast<double>(index) * 1000.0 / fps;
    return static_cast<std::uint32_t>(std::min(ms, double(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

// The library structures are initialised here and not in readHeaders, so that the destructor can
// clear them however far the reading got.
OggAvReader::OggAvReader(std::istream& in, std::function<bool()> stopped) : in_(in), stopped_(std::move(stopped)) {
    ogg_sync_init(&sync_);
    th_info_init(&theoraInfo_);
    th_comment_init(&theoraComment_);
    vorbis_info_init(&vorbisInfo_);
    vorbis_comment_init(&vorbisComment_);
}

// The block and the synthesis state exist only once vorbisReady_ is set, and they go before the
// vorbis_info they were set up from. A stream state is cleared only while its has flag says that
// this object owns its buffers.
OggAvReader::~OggAvReader() {
    if (vorbisReady_) {
        vorbis_block_clear(&vorbisBlock_);
        vorbis_dsp_clear(&vorbisDsp_);
    }
    if (hasVorbis_) {
        ogg_stream_clear(&vorbisStream_);
    }
    vorbis_comment_clear(&vorbisComment_);
    vorbis_info_clear(&vorbisInfo_);

    if (theora_ != nullptr) {
        th_decode_free(theora_);
    }
    th_setup_free(theoraSetup_);
    if (hasTheora_) {
        ogg_stream_clear(&theoraStream_);
    }
    th_comment_clear(&theoraComment_);
    th_info_clear(&theoraInfo_);
    ogg_sync_clear(&sync_);
}

bool OggAvReader::readChunk() {
    // The limits are tested before the read, so a count can pass its limit by less than one chunk.
    // Once the headers are complete, only the pageless limit and the stop request still apply.
    if (bytesSincePage_ >= pagelessBytes || (!headersRead_ && bytesRead_ >= headerBytes) || (stopped_ && stopped_())) {
        return false;
    }
    char* buffer = ogg_sync_buffer(&sync_, chunkBytes);
    if (buffer == nullptr || !in_) {
        return false;
    }
    // The last read of a file is usually short and leaves in_ in a failed state, yet its bytes
    // still count, so gcount decides the result. The call after it then ends at the test of in_
    // above.
    in_.read(buffer, chunkBytes);
    std::streamsize got = in_.gcount();
    ogg_sync_wrote(&sync_, static_cast<long>(got));
    bytesRead_ += static_cast<std::uint64_t>(got);
    bytesSincePage_ += static_cast<std::uint64_t>(got);
    return got > 0;
}

bool OggAvReader::pageOut(ogg_page& page) {
    for (;;) {
        int result = ogg_sync_pageout(&sync_, &page);
        if (result > 0) {
            // Only a whole page restarts the count, so skipped garbage keeps adding up towards
            // pagelessBytes.
            bytesSincePage_ = 0;
            return true;
        }
        // A negative result only reports skipped garbage; try again.
        if (result == 0) {
            return false;
        }
    }
}

// Uses up the pages already buffered before it reads more, so a false result means that the input
// ended, a limit was reached or a stop was asked for.
bool OggAvReader::readPage(ogg_page& page) {
    while (!pageOut(page)) {
        if (!readChunk()) {
            return false;
        }
    }
    return true;
}

// Pages are matched by serial number. Those of other streams, such as a second Theora stream or
// one that was dropped, match neither and are left out.
void OggAvReader::routePage(ogg_page& page) {
    int serial = ogg_page_serialno(&page);
    if (hasTheora_ && serial == theoraStream_.serialno) {
        ogg_stream_pagein(&theoraStream_, &page);
    } else if (hasVorbis_ && serial == vorbisStream_.serialno) {
        ogg_stream_pagein(&vorbisStream_, &page);
    }
}

// Tries the first packet of a new stream as a Theora header and then as a Vorbis one. The probe's
// buffers end up with exactly one owner: the member stream that accepts the packet, or nobody, in
// which case they are cleared here.
void OggAvReader::identifyStream(ogg_page& page) {
    ogg_stream_state probe;
    ogg_stream_init(&probe, ogg_page_serialno(&page));
    ogg_stream_pagein(&probe, &page);
    ogg_packet packet;
    if (ogg_stream_packetout(&probe, &packet) != 1) {
        ogg_stream_clear(&probe);
        return;
    }
    if (!hasTheora_) {
        if (th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet) > 0) {
            theoraStream_ = probe;  // takes over the probe's buffers
            hasTheora_ = true;
            theoraHeaders_ = 1;
            return;
        }
        // A refused packet may have left the info partly filled, so it starts afresh for the next
        // stream that is tried.
        th_info_clear(&theoraInfo_);
        th_info_init(&theoraInfo_);
    }
    if (!hasVorbis_ && vorbis_synthesis_idheader(&packet)) {
        if (vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet) == 0) {
            vorbisStream_ = probe;
            hasVorbis_ = true;
            vorbisHeaders_ = 1;
            return;
        }
        vorbis_info_clear(&vorbisInfo_);
        vorbis_info_init(&vorbisInfo_);
    }
    ogg_stream_clear(&probe);
}

// Leaves the reader as if no Theora stream had been found. The setup pointer is nulled because the
// destructor frees it again; theoraInfo_ stays initialised for the destructor to clear.
void OggAvReader::dropTheora() {
    if (hasTheora_) {
        ogg_stream_clear(&theoraStream_);
        hasTheora_ = false;
    }
    th_setup_free(theoraSetup_);
    theoraSetup_ = nullptr;
}

void OggAvReader::dropVorbis() {
    if (hasVorbis_) {
        ogg_stream_clear(&vorbisStream_);
        hasVorbis_ = false;
    }
}

// Takes header packets from both streams until each has its three or is dropped, and then creates
// the decoders. A page read for one stream may belong to the other, whose packets simply wait in
// its own queue.
bool OggAvReader::completeHeaders() {
    for (;;) {
        bool theoraWaiting = hasTheora_ && theoraHeaders_ < headerPackets;
        bool vorbisWaiting = hasVorbis_ && vorbisHeaders_ < headerPackets;
        if (!theoraWaiting && !vorbisWaiting) {
            break;
        }
        bool gotPacket = false;
        ogg_packet packet;
        if (theoraWaiting) {
            int result = ogg_stream_packetout(&theoraStream_, &packet);
            // A negative result is a gap, not an empty queue. It counts as progress, so the loop
            // looks for further queued packets before it reads another page.
            if (result != 0) {
                gotPacket = true;
            }
            if (result > 0) {
                if (th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet) > 0) {
                    ++theoraHeaders_;
                } else {
                    // A result of zero means that picture data came before all the headers, which
                    // ends this stream just as a damaged header does. The sound can still go on.
                    dropTheora();
                }
            }
        }
        if (vorbisWaiting) {
            int result = ogg_stream_packetout(&vorbisStream_, &packet);
            if (result != 0) {
                gotPacket = true;
            }
            if (result > 0) {
                if (vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet) == 0) {
                    ++vorbisHeaders_;
                } else {
                    dropVorbis();
                }
            }
        }
        if (gotPacket) {
            continue;
        }
        ogg_page page;
        if (!readPage(page)) {
            // The file ended inside the headers: keep only complete streams.
            if (theoraWaiting) {
                dropTheora();
            }
            if (vorbisWaiting) {
                dropVorbis();
            }
            break;
        }
        routePage(page);
    }
    headersRead_ = true;

    if (hasTheora_) {
        theora_ = th_decode_alloc(&theoraInfo_, theoraSetup_);
        if (theora_ == nullptr) {
            dropTheora();
        }
    }
    if (hasVorbis_) {
        // Zero is success here. Only then is there a state for the destructor to clear, which is
        // why vorbisReady_ is set separately from hasVorbis_.
        if (vorbis_synthesis_init(&vorbisDsp_, &vorbisInfo_) == 0) {
            vorbis_block_init(&vorbisDsp_, &vorbisBlock_);
            vorbisReady_ = true;
        } else {
            dropVorbis();
        }
    }
    return theora_ != nullptr || vorbisReady_;
}

bool OggAvReader::readHeaders() {
    // Every stream begins with a page flagged as the first of its stream, and
    // all of those come before any other page.
    ogg_page page;
    while (readPage(page)) {
        if (!ogg_page_bos(&page)) {
            // This page is already out of the sync buffer and usually carries the next headers, so
            // it must be routed before the loop ends or its packets would be lost.
            routePage(page);
            break;
        }
        identifyStream(page);
        if (hasTheora_ && !pictureFits(theoraInfo_)) {
            return false;
        }
    }
    return completeHeaders();
}

// Routes what is buffered and reads only when there was no whole page, so one call reads at most
// one chunk. The pages of that chunk are routed by the next call; true therefore means progress,
// not that a packet is ready.
bool OggAvReader::feed() {
    bool routed = false;
    ogg_page page;
    while (pageOut(page)) {
        routePage(page);
        routed = true;
    }
    return routed || readChunk();
}

std::unique_ptr<VideoFrame> OggAvReader::nextFrame() {
    if (theora_ == nullptr) {
        return nullptr;
    }
    for (;;) {
        ogg_packet packet;
        int result = ogg_stream_packetout(&theoraStream_, &packet);
        if (result == 0) {
            // The end flag is set as soon as the last page goes in, while its packets are still
            // queued. It is looked at only when the queue is empty, so that morePictures stays
            // true until they have been taken.
            picturesEnded_ = theoraStream_.e_o_s != 0;
            return nullptr;
        }
        if (result < 0) {
            continue;  // a gap in the stream; the next packet is still usable
        }
        ogg_int64_t granulePos = -1;
        // A zero-length packet decodes as TH_DUPFRAME: the previous picture again.
        int decoded = th_decode_packetin(theora_, &packet, &granulePos);
        if (decoded != 0 && decoded != TH_DUPFRAME) {
            continue;
        }
        th_ycbcr_buffer planes;
        if (th_decode_ycbcr_out(theora_, planes) != 0) {
            continue;
        }
        return picture(planes, granulePos);
    }
}

std::unique_ptr<VideoFrame> OggAvReader::picture(const th_ycbcr_buffer& planes, std::int64_t granulePos) {
    std::int64_t index = framesDecoded_;
    // The granule position gives the picture's true number, so after a gap the times jump to the
    // right place. Without one the count goes on from the picture before.
    if (granulePos >= 0) {
        index = th_granule_frame(theora_, granulePos);
    }
    framesDecoded_ = index + 1;

    auto frame = std::make_unique<VideoFrame>();
    if (theoraInfo_.fps_numerator != 0 && theoraInfo_.fps_denominator != 0) {
        frame->fps = double(theoraInfo_.fps_numerator) / double(theoraInfo_.fps_denominator);
    }
    frame->playMs = frameTimeMs(index, frame->fps);

    const std::uint32_t width = theoraInfo_.pic_width;
    const std::uint32_t height = theoraInfo_.pic_height;
    const std::uint32_t chromaWidth = width / 2;
    const std::uint32_t chromaHeight = height / 2;
    frame->width = width;
    frame->height = height;
    // The copies below write exactly this many bytes. Halves round down: a 5 x 5 picture takes 25
    // + 2 x 4 = 33.
    frame->pixels.resize(std::size_t(width) * height + 2 * std::size_t(chromaWidth) * chromaHeight);

    const std::uint32_t left = theoraInfo_.pic_x;
    const std::uint32_t top = theoraInfo_.pic_y;
    std::uint8_t* out = frame->pixels.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        // The picture may lie anywhere inside the coded frame, so each row starts at its offset.
        // Rows are stride bytes apart, not width.
        const unsigned char* in = planes[0].data + std::ptrdiff_t(top + row) * planes[0].stride + left;
        out = std::copy(in, in + width, out);
    }

    // Chroma sample (x, y) of the output sits over luma (left + 2x, top + 2y);
    // the source planes are halved in neither, one or both directions.
    const int shiftX = theoraInfo_.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int shiftY = theoraInfo_.pixel_fmt == TH_PF_420 ? 1 : 0;
    for (int plane = 1; plane <= 2; ++plane) {
        for (std::uint32_t y = 0; y < chromaHeight; ++y) {
            // With top = 0, output row 3 comes from source row 3 in 4:2:0, but from row 6 in 4:2:2
            // and 4:4:4, whose chroma has full height.
            const unsigned char* in = planes[plane].data + std::ptrdiff_t((top + 2 * y) >> shiftY) * planes[plane].stride;
            if (shiftX == 1 && left % 2 == 0) {
                // Halved across and aligned: the row's samples lie side by side.
                out = std::copy(in + left / 2, in + left / 2 + chromaWidth, out);
                continue;
            }
            // Full-width chroma is thinned by taking every second sample, without averaging: with
            // left = 4 the samples read are 4, 6, 8 and so on.
            for (std::uint32_t x = 0; x < chromaWidth; ++x) {
                *out++ = in[(left + 2 * x) >> shiftX];
            }
        }
    }
    return frame;
}

std::unique_ptr<AudioPacket> OggAvReader::nextPacket() {
    if (!vorbisReady_) {
        return nullptr;
    }
    for (;;) {
        float** pcm = nullptr;
        // Finished samples are handed out before another packet is decoded. The first sound packet
        // yields none, because Vorbis overlaps neighbouring blocks, so the loop goes on to the
        // next.
        int frames = vorbis_synthesis_pcmout(&vorbisDsp_, &pcm);
        if (frames > 0) {
            auto packet = std::make_unique<AudioPacket>();
            const int channels = vorbisInfo_.channels;
            const bool mixed = channels > 2 && channels <= maxMixedChannels;
            packet->channels = mixed ? 2 : channels;
            // A header may claim up to 2^32 - 1 Hz: beyond an int the claim wraps below 1,
            // which the player refuses.
            packet->rate = static_cast<int>(vorbisInfo_.rate);
            packet->frames = frames;
            packet->samples.resize(std::size_t(frames) * std::size_t(packet->channels));
            float* out = packet->samples.data();
            if (mixed) {
                mixToStereo(pcm, channels, frames, out);
            } else {
                // The decoder keeps one array per channel; the packet holds them interleaved, one
                // sample of each channel in turn.
                for (int i = 0; i < frames; ++i) {
                    for (int channel = 0; channel < channels; ++channel) {
                        *out++ = pcm[channel][i];
                    }
                }
            }
            // Marks the samples as used. Without it the next call would return the same ones
            // again.
            vorbis_synthesis_read(&vorbisDsp_, frames);
            return packet;
        }
        ogg_packet packet;
        int result = ogg_stream_packetout(&vorbisStream_, &packet);
        if (result == 0) {
            return nullptr;
        }
        if (result > 0 && vorbis_synthesis(&vorbisBlock_, &packet) == 0) {
            vorbis_synthesis_blockin(&vorbisDsp_, &vorbisBlock_);
        }
    }
}

}  // namespace zrvideo
