#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zrfx {

class AnimImage;
class Effect;
class Emitter;
class XMLLoader;

// The effect templates and shapes of an effects file, filed by path and index. A subclass
// supplies the file reader and the kind of image.
class EffectsLibrary {
public:
    EffectsLibrary() = default;
    virtual ~EffectsLibrary();
    EffectsLibrary(const EffectsLibrary&) = delete;
    EffectsLibrary& operator=(const EffectsLibrary&) = delete;

    // Largest magnitude of a curve's values (key values and control point values) in a file:
    // far beyond any effect's sizes, speeds, spins, amounts or lives, and far enough below the
    // float range that their products stay finite.
    static constexpr float kLargestCurveValue = 1e6f;
    // Smallest width or height of a shape other than 0 ("no size"): one pixel. Particle sizes
    // are divided by it.
    static constexpr float kSmallestShapeSize = 1.0f;

    // Reads the file through createReader(): its shapes (each loaded with loadPicture), its
    // effects, then its super effects; with `compile`, their curves are tabulated at the lookup
    // frequency. False when the reader cannot open the file, a curve is malformed, a real
    // setting of a shape or an effect is not finite, a curve value lies beyond
    // kLargestCurveValue or a shape's width or height is below kSmallestShapeSize; the library
    // is unchanged then and lastError() says why, naming the field and its value. An
    // exception from loadPicture leaves it unchanged too.
    bool load(const std::string& fileName, bool compile = true);
    // Why the last load() failed; empty after a load that succeeded.
    const std::string& lastError() const { return lastError_; }

    // Updates per second that effects' time advances with (default 60).
    void setUpdateFrequency(float frequency);
    float updateFrequency() const { return updateFrequency_; }
    // Samples per second of compiled time curves (default 30).
    void setLookupFrequency(float frequency) { lookupFrequency_ = frequency; }
    float lookupFrequency() const { return lookupFrequency_; }

    // Files an effect, its emitters and the effects they carry (and a super effect's parts) by
    // path; an effect with the same path as an earlier one replaces it.
    void addEffect(std::unique_ptr<Effect> effect);
    // The template filed under the path, or null.
    Effect* getEffect(const std::string& path) const;
    Emitter* getEmitter(const std::string& path) const;

    // Adds a shape; emitters find it by its index.
    void addImage(std::unique_ptr<AnimImage> image);
    // The shape with the index, or null.
    AnimImage* getImage(int index) const;
    const std::vector<std::unique_ptr<AnimImage>>& images() const { return images_; }

protected:
    // A new reader for load().
    virtual std::unique_ptr<XMLLoader> createReader() const = 0;
    // A new, empty image for each shape of the file.
    virtual std::unique_ptr<AnimImage> makeImage() const;

private:
    // Reads the opened file's shapes into the library and its effects into `read`; false when
    // a real setting is not finite or an effect's curves cannot be compiled.
    bool readFile(XMLLoader& reader, const std::string& fileName, bool compile,
                  std::vector<std::unique_ptr<Effect>>& read);
    void rebuildIndex();
    void indexEffect(Effect& effect);

    std::map<std::string, std::unique_ptr<Effect>> effects_;
    std::unordered_map<std::string, Effect*> effectIndex_;
    std::unordered_map<std::string, Emitter*> emitterIndex_;
    std::vector<std::unique_ptr<AnimImage>> images_;
    float updateFrequency_ = 60.0f;
    float lookupFrequency_ = 30.0f;
    std::string lastError_;
};

} // namespace zrfx
