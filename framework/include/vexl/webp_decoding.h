#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "vexl/image_decoders.h"

namespace vexl {

// One WebP image decoding to RGBA on a thread of its own. The constructor reads
// the file, learns the size and starts the thread; finish() joins it.
class WebPDecoding {
public:
    // scaleFactor: pixels per image pixel. Below 1 the image is decoded
    // directly at the reduced size. Throws "Couldn't open WebP file. (" (also
    // for anything but a regular file, and for a picture imageFits refuses with
    // maxSide) or "Invalid WebP file. (" + filename + ")"; Boost's rounding
    // errors pass through.
    WebPDecoding(const std::string& filename, std::FILE* file, double scaleFactor,
                 int maxSide = defaultMaxImageSide);
    // Joins the thread if finish() was never called.
    ~WebPDecoding();
    WebPDecoding(const WebPDecoding&) = delete;
    WebPDecoding& operator=(const WebPDecoding&) = delete;

    // The image's size times the scale factor, in pixels.
    float getScaledWidth() const { return scaledWidth_; }
    float getScaledHeight() const { return scaledHeight_; }

    // Waits for the thread and hands the pixels over (only once). Throws
    // "Can't decode WebP file. (" + filename + ")" when decoding failed.
    DecodedImage finish();

private:
    struct State;
    std::string filename_;
    float scaledWidth_ = 0.0f;
    float scaledHeight_ = 0.0f;
    std::unique_ptr<State> state_;
};

} // namespace vexl
