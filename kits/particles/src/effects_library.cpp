#include <zrfx/effects_library.h>

#include <zrfx/anim_image.h>
#include <zrfx/curve.h>
#include <zrfx/effect.h>
#include <zrfx/emitter.h>
#include <zrfx/xml_loader.h>

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace zrfx {

namespace {

// The first real setting of the effect, of its emitters, of the effects they carry or of
// its parts that is not finite, as "<path>' (<setting>)"; empty when all are. Such a value
// would put particles at positions and angles that are not finite.
std::string nonFiniteSetting(const Effect& effect)
{
    if (!std::isfinite(effect.settings().ellipseArc)) {
        return effect.path() + "' (ellipse arc)";
    }
    if (!std::isfinite(effect.settings().zoom)) {
        return effect.path() + "' (zoom)";
    }
    for (const auto& emitter : effect.emitters()) {
        if (!std::isfinite(emitter->settings().frame)) {
            return emitter->path() + "' (frame)";
        }
        for (const auto& carried : emitter->subEffects()) {
            if (std::string found = nonFiniteSetting(*carried); !found.empty()) {
                return found;
            }
        }
    }
    for (const auto& part : effect.parts()) {
        if (std::string found = nonFiniteSetting(*part); !found.empty()) {
            return found;
        }
    }
    return {};
}

// A number for messages, in the fewest digits that read back as the same float, so that a value
// just past a bound never prints as the bound: plain from 0.0001 to 1e16, with an exponent beyond.
std::string numberText(float value)
{
    char text[64];
    const float size = std::abs(value);
    const bool plain = size == 0.0f || (size >= 1e-4f && size < 1e16f);
    const auto written =
        std::to_chars(text, text + sizeof text, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(text, written.ptr);
}

// The noun with its indefinite article: "an ALPHA_OVERTIME value", "a width".
std::string withArticle(const std::string& noun)
{
    const bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + noun;
}

// The first curve value of the curves (key values and control point values; not times) beyond
// EffectsLibrary::kLargestCurveValue, or not a number, as "<NAME> value of <value>"; empty
// when there is none.
template <typename Which>
std::string valueBeyondBound(const auto& curveOf)
{
    const auto beyond = [](float value) { return !(std::abs(value) <= EffectsLibrary::kLargestCurveValue); };
    for (std::size_t i = 0; i < static_cast<std::size_t>(Which::Count); ++i) {
        const auto curve = static_cast<Which>(i);
        for (const AttributeNode& node : curveOf(curve).nodes()) {
            for (const float value : {node.value, node.isCurve ? node.leftCurvePointY : 0.0f,
                                      node.isCurve ? node.rightCurvePointY : 0.0f}) {
                if (beyond(value)) {
                    return std::string(curveName(curve)) + " value of " + numberText(value);
                }
            }
        }
    }
    return {};
}

// The first curve value of the effect, of its emitters, of the effects they carry or of its
// parts that lies beyond the bound, as the path of its effect or emitter and the field
// ("<NAME> value of <value>"); empty when all are within it.
struct Beyond {
    std::string path;
    std::string field;
};
Beyond curveValueBeyondBound(const Effect& effect)
{
    if (std::string found = valueBeyondBound<EffectCurve>([&](EffectCurve c) -> const Curve& { return effect.curve(c); });
        !found.empty()) {
        return {effect.path(), found};
    }
    for (const auto& emitter : effect.emitters()) {
        if (std::string found = valueBeyondBound<EmitterCurve>(
                [&](EmitterCurve c) -> const Curve& { return emitter->curve(c); });
            !found.empty()) {
            return {emitter->path(), found};
        }
        for (const auto& carried : emitter->subEffects()) {
            if (Beyond found = curveValueBeyondBound(*carried); !found.field.empty()) {
                return found;
            }
        }
    }
    for (const auto& part : effect.parts()) {
        if (Beyond found = curveValueBeyondBound(*part); !found.field.empty()) {
            return found;
        }
    }
    return {};
}

// A shape's width and height divide particle sizes into scales: 0 stands for "no size", but
// a size below a pixel (such as 1e-37) gives scales far beyond anything drawable, or infinite.
bool dividable(float size)
{
    return size == 0.0f || (std::isfinite(size) && std::abs(size) >= EffectsLibrary::kSmallestShapeSize);
}

} // namespace

EffectsLibrary::~EffectsLibrary() = default;

bool EffectsLibrary::load(const std::string& fileName, bool compile)
{
    lastError_.clear();
    std::unique_ptr<XMLLoader> reader = createReader();
    if (!reader) {
        lastError_ = "No reader for " + fileName;
        return false;
    }
    if (!reader->openFile(fileName)) {
        lastError_ = reader->lastError();
        return false;
    }
    // The file's shapes and effects are read into an empty library (the reader looks shapes up
    // in it) and joined to what was there only when all of them are sound.
    auto keptEffects = std::move(effects_);
    auto keptImages = std::move(images_);
    effects_.clear();
    images_.clear();
    const auto restore = [&] {
        effects_ = std::move(keptEffects);
        images_ = std::move(keptImages);
        rebuildIndex();
    };
    std::vector<std::unique_ptr<Effect>> read;
    try {
        if (!readFile(*reader, fileName, compile, read)) {
            restore();
            return false;
        }
    } catch (...) { // a picture that cannot be had
        restore();
        throw;
    }
    for (auto& image : images_) {
        keptImages.push_back(std::move(image));
    }
    effects_ = std::move(keptEffects);
    images_ = std::move(keptImages);
    for (auto& effect : read) {
        effect->setUpdateFrequency(updateFrequency_);
        const std::string path = effect->path();
        effects_[path] = std::move(effect);
    }
    rebuildIndex();
    return true;
}

bool EffectsLibrary::readFile(XMLLoader& reader, const std::string& fileName, bool compile,
                              std::vector<std::unique_ptr<Effect>>& read)
{
    for (;;) {
        std::unique_ptr<AnimImage> image = makeImage();
        if (!reader.nextShape(*image)) {
            break;
        }
        const std::string shape = "Shape " + std::to_string(image->index()) + " in " + fileName;
        for (const auto& [name, size] : {std::pair{"width", image->width()}, std::pair{"height", image->height()}}) {
            if (!dividable(size)) {
                lastError_ = shape + " has " + withArticle(name) + " of " + numberText(size) +
                             ": sizes are 0 or at least " + numberText(kSmallestShapeSize);
                return false;
            }
        }
        if (!std::isfinite(image->givenMaxRadius()) || !std::isfinite(image->maxRadius())) {
            lastError_ = shape + " has a radius that is not finite";
            return false;
        }
        image->loadPicture(image->fileName().c_str());
        addImage(std::move(image));
    }
    reader.firstEffect();
    while (auto effect = reader.nextEffect(*this)) {
        read.push_back(std::move(effect));
    }
    reader.firstSuperEffect();
    while (auto effect = reader.nextSuperEffect(*this)) {
        read.push_back(std::move(effect));
    }
    for (const auto& effect : read) {
        if (const std::string found = nonFiniteSetting(*effect); !found.empty()) {
            lastError_ = "Effect '" + found + " in " + fileName + " has a setting that is not finite";
            return false;
        }
        if (const Beyond found = curveValueBeyondBound(*effect); !found.field.empty()) {
            lastError_ = "Effect '" + found.path + "' in " + fileName + " has " + withArticle(found.field) + ", beyond " +
                         numberText(kLargestCurveValue);
            return false;
        }
        if (compile && !effect->compile(lookupFrequency_)) {
            lastError_ = "Effect '" + effect->path() + "' in " + fileName +
                         " has a curve whose keys, control points or values are not finite or whose keys lie too far apart";
            return false;
        }
    }
    return true;
}

void EffectsLibrary::setUpdateFrequency(float frequency)
{
    updateFrequency_ = frequency > 0.0f ? frequency : 60.0f;
    for (auto& [path, effect] : effects_) {
        effect->setUpdateFrequency(updateFrequency_);
    }
}

void EffectsLibrary::addEffect(std::unique_ptr<Effect> effect)
{
    if (!effect) {
        return;
    }
    effect->setUpdateFrequency(updateFrequency_);
    const std::string path = effect->path();
    effects_[path] = std::move(effect);
    rebuildIndex();
}

void EffectsLibrary::rebuildIndex()
{
    effectIndex_.clear();
    emitterIndex_.clear();
    for (auto& [path, effect] : effects_) {
        indexEffect(*effect);
    }
    // Top-level effects win over nested ones of the same path.
    for (auto& [path, effect] : effects_) {
        effectIndex_[path] = effect.get();
    }
}

void EffectsLibrary::indexEffect(Effect& effect)
{
    effectIndex_[effect.path()] = &effect;
    for (const auto& part : effect.parts()) {
        indexEffect(*part);
    }
    for (const auto& emitter : effect.emitters()) {
        emitterIndex_[emitter->path()] = emitter.get();
        for (const auto& sub : emitter->subEffects()) {
            indexEffect(*sub);
        }
    }
}

Effect* EffectsLibrary::getEffect(const std::string& path) const
{
    const auto found = effectIndex_.find(path);
    return found == effectIndex_.end() ? nullptr : found->second;
}

Emitter* EffectsLibrary::getEmitter(const std::string& path) const
{
    const auto found = emitterIndex_.find(path);
    return found == emitterIndex_.end() ? nullptr : found->second;
}

void EffectsLibrary::addImage(std::unique_ptr<AnimImage> image)
{
    if (image) {
        images_.push_back(std::move(image));
    }
}

AnimImage* EffectsLibrary::getImage(int index) const
{
    for (const auto& image : images_) {
        if (image->index() == index) {
            return image.get();
        }
    }
    return nullptr;
}

std::unique_ptr<AnimImage> EffectsLibrary::makeImage() const
{
    return std::make_unique<AnimImage>();
}

} // namespace zrfx
