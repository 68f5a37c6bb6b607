#pragma once

#include <zrvideo/audio_packet.h>
#include <zrvideo/video_frame.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>

namespace zrvideo {

// Demultiplexes an Ogg file and decodes its first Theora stream into 4:2:0
// frames and its first Vorbis stream into float packets. Single-threaded; the
// decoder's worker owns it.
//
// A stream that shows no page within pagelessBytes read, or whose headers are
// not complete within headerBytes, ends as if the file ended there: an endless
// stream of anything else (a link to /dev/zero) cannot hold the reader.
class OggAvReader {
public:
    static constexpr std::uint64_t pagelessBytes = 1 << 20;
    static constexpr std::uint64_t headerBytes = 16 << 20;

    // stopped, when given, is asked before each read; true ends the stream.
    explicit OggAvReader(std::istream& in, std::function<bool()> stopped = {});
    OggAvReader(const OggAvReader&) = delete;
    OggAvReader& operator=(const OggAvReader&) = delete;
    ~OggAvReader();

    // Reads up to the end of the stream headers. False when the file holds
    // neither a complete Theora nor a complete Vorbis stream, or when its
    // Theora picture is larger than maxFrameSide or maxFramePixels allow: that
    // is known from the stream's first header, and nothing is decoded then.
    bool readHeaders();
    // After readHeaders: whether a complete Vorbis stream was found.
    bool hasSound() const { return vorbisReady_; }

    // After readHeaders: false once no further picture can come (no Theora
    // stream, or its last page has been read and its pictures taken).
    bool morePictures() const { return theora_ != nullptr && !picturesEnded_; }

    // The next frame or packet from the data read so far; null when more data
    // is needed. Undecodable packets are skipped. Sound of 3 to 8 channels
    // comes mixed to stereo (stereo_mix.h); of more, as it is.
    std::unique_ptr<VideoFrame> nextFrame();
    std::unique_ptr<AudioPacket> nextPacket();

    // Reads the next chunk of the file and hands its pages to the streams.
    // False at the end of the file.
    bool feed();

private:
    bool readChunk();
    // The next page of the data read so far (garbage before it is skipped).
    bool pageOut(ogg_page& page);
    bool readPage(ogg_page& page);
    void routePage(ogg_page& page);
    void identifyStream(ogg_page& page);
    bool completeHeaders();
    void dropTheora();
    void dropVorbis();
    std::unique_ptr<VideoFrame> picture(const th_ycbcr_buffer& planes, std::int64_t granulePos);

    std::istream& in_;
    std::function<bool()> stopped_;
    ogg_sync_state sync_{};
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesSincePage_ = 0;
    bool headersRead_ = false;

    bool hasTheora_ = false;
    int theoraHeaders_ = 0;
    ogg_stream_state theoraStream_{};
    th_info theoraInfo_{};
    th_comment theoraComment_{};
    th_setup_info* theoraSetup_ = nullptr;
    th_dec_ctx* theora_ = nullptr;
    std::int64_t framesDecoded_ = 0;
    bool picturesEnded_ = false;

    bool hasVorbis_ = false;
    int vorbisHeaders_ = 0;
    ogg_stream_state vorbisStream_{};
    vorbis_info vorbisInfo_{};
    vorbis_comment vorbisComment_{};
    vorbis_dsp_state vorbisDsp_{};
    vorbis_block vorbisBlock_{};
    bool vorbisReady_ = false;
};

}  // namespace zrvideo
