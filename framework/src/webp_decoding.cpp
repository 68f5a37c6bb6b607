/*
 * Decodes a WebP file on a background thread. The constructor reads the file and its header on the
 * caller's thread, so the size is known and a bad header throws at once; only then does the thread
 * start. finish() waits for it and hands the image over, once.
 */
#include "vexl/webp_decoding.h"

#include <sys/stat.h>
#include <webp/decode.h>

#include <algorithm>
#include <boost/math/special_functions/round.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vexl {

// Shared by the constructor, the decoding thread and finish(); the thread
// touches nothing else, and finish() reads it only after joining.
struct WebPDecoding::State {
    WebPDecoderConfig config{};
    VP8StatusCode status = VP8_STATUS_OK;
    DecodedImage image;
    std::thread thread;
    bool finished = false;
};

WebPDecoding::WebPDecoding(const std::string& filename, std::FILE* file, double scaleFactor, int maxSide)
    : filename_(filename), state_(std::make_unique<State>()) {
    const auto openError = [&] { return std::runtime_error("Couldn't open WebP file. (" + filename + ")"); };
    // A folder opens too, and its end lies far beyond any buffer we could make.
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw openError();
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        throw openError();
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        throw openError();
    }
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size));
    if (size == 0 || std::fread(bytes->data(), 1, bytes->size(), file) == 0) {
        throw openError();
    }

    int width = 0;
    int height = 0;
    if (!WebPGetInfo(bytes->data(), bytes->size(), &width, &height)) {
        throw std::runtime_error("Invalid WebP file. (" + filename + ")");
    }
    // The limit applies to the size in the file, before any scaling.
    if (!imageFits(width, height, maxSide)) {
        throw openError();
    }
    scaledWidth_ = static_cast<float>(width * scaleFactor);
    scaledHeight_ = static_cast<float>(height * scaleFactor);

    WebPDecoderConfig& config = state_->config;
    WebPInitDecoderConfig(&config);
    config.options.use_threads = 1;
    int outWidth = width;
    int outHeight = height;
    // The small margin makes a factor just below 1 through rounding count as 1. Larger factors
    // also decode at full size; only the scaled size members grow. At 0.5, a width of 101 gives
    // 50.5 and decodes to 51; max keeps tiny pictures at one pixel or more.
    if (scaleFactor + 0.000000001 < 1.0) {
        outWidth = std::max(1, boost::math::iround(scaledWidth_));
        outHeight = std::max(1, boost::math::iround(scaledHeight_));
        config.options.use_scaling = 1;
        config.options.scaled_width = outWidth;
        config.options.scaled_height = outHeight;
    }

    // Decode straight into the image's own buffer.
    DecodedImage& image = state_->image;
    image.width = outWidth;
    image.height = outHeight;
    image.format = PixelFormat::RGBA;
    // Sized before its address goes into the config: resizing later would leave the decoder
    // writing to freed memory.
    image.pixels.resize(image.rowBytes() * static_cast<std::size_t>(outHeight));
    config.output.colorspace = MODE_RGBA;
    // Marks the buffer as ours, so WebPFreeDecBuffer() in the destructor leaves the pixels alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(image.rowBytes());
    config.output.u.RGBA.size = image.pixels.size();

    State* state = state_.get();
    // The thread takes over the file's bytes, while the raw state pointer stays valid because the
    // destructor joins before the state goes.
    state_->thread = std::thread([state, bytes = std::move(bytes)] {
        state->status = WebPDecode(bytes->data(), bytes->size(), &state->config);
    });
}

WebPDecoding::~WebPDecoding() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    WebPFreeDecBuffer(&state_->config.output);
}

DecodedImage WebPDecoding::finish() {
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    // A second call finds the image already moved out, so it throws just as a failed decode does.
    if (state_->status != VP8_STATUS_OK || state_->finished) {
        throw std::runtime_error("Can't decode WebP file. (" + filename_ + ")");
    }
    state_->finished = true;
    return std::move(state_->image);
}

} // namespace vexl
