#pragma once

#include <memory>
#include <string>

namespace zrfx {

class AnimImage;
class Effect;
class EffectsLibrary;

// Reader of an effects library file, implemented outside the kit. The library calls, in this
// order: openFile; nextShape until false; firstEffect, then nextEffect until null;
// firstSuperEffect, then nextSuperEffect until null.
class XMLLoader {
public:
    virtual ~XMLLoader() = default;

    // Opens and parses the file; false (with lastError set) when it cannot be used.
    virtual bool openFile(const std::string& fileName) = 0;
    // Fills the image with the next shape's description; false when there is none left.
    virtual bool nextShape(AnimImage& image) = 0;
    // The next effect, with its emitters, curves, sub-effects and paths filled, shapes looked
    // up in the library by index; null when there is none left.
    virtual std::unique_ptr<Effect> nextEffect(EffectsLibrary& library) = 0;
    // The next super effect, its parts filled likewise; null when there is none left.
    virtual std::unique_ptr<Effect> nextSuperEffect(EffectsLibrary& library) = 0;
    // Start of the effect and super effect traversals.
    virtual void firstEffect() = 0;
    virtual void firstSuperEffect() = 0;
    // Text of the last error.
    virtual std::string lastError() const = 0;
};

} // namespace zrfx
