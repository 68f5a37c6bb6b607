#pragma once

#include <string>

namespace zrfx {

// A picture particles are drawn with (a "shape" of the effects file), possibly holding several
// animation frames. The kit keeps its description; a subclass supplies the picture itself.
class AnimImage {
public:
    virtual ~AnimImage() = default;

    // Called by the library once the description is filled, to fetch the picture named by
    // the file name. Returns whether the picture is there; the base has none to fetch.
    virtual bool loadPicture(const char* fileName);

    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string fileName) { fileName_ = std::move(fileName); }
    // Size of one frame in pixels.
    float width() const { return width_; }
    void setWidth(float width) { width_ = width; }
    float height() const { return height_; }
    void setHeight(float height) { height_ = height; }
    // Number of animation frames (at least 1 when read from a file).
    int framesCount() const { return frames_; }
    void setFramesCount(int frames) { frames_ = frames; }
    // Index by which emitters refer to this shape.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    // Largest radius of the picture; when never set, half the frame's diagonal.
    float maxRadius() const;
    void setMaxRadius(float radius) { maxRadius_ = radius; }
    // The radius as set, 0 when never set; maxRadius() leaves out one that is not above 0.
    float givenMaxRadius() const { return maxRadius_; }

private:
    std::string fileName_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    int frames_ = 1;
    int index_ = 0;
    float maxRadius_ = 0.0f;
};

} // namespace zrfx
