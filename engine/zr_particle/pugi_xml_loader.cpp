/*
 * Turns an XML effects file into the kit's shapes, effects and emitters. openFile checks the
 * nesting, parses the text into document_ and sets the shape cursor, which nextShape then walks.
 * firstEffect and firstSuperEffect list the matching nodes, and nextEffect and nextSuperEffect
 * build one object per call through takeNext. readEffect and readEmitter call each other, since an
 * effect holds emitters and an emitter may hold effects again. The cursor and the lists are
 * handles into document_, so they are good only until the next openFile.
 */
#include "zr_particle/pugi_xml_loader.h"

#include "zr_log/zr_log.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/effects_library.h>
#include <zrfx/emitter.h>

#include <cstdarg>
#include <cstdio>

namespace {

using zrfx::EffectCurve;
using zrfx::EmitterCurve;

constexpr const char* logTag = "ZR_PARTICLE";

// A missing attribute, or a null node, reads as 0 here, and as 0.0 and false in the two helpers
// below.
int intOf(pugi::xml_node node, const char* name) { return node.attribute(name).as_int(); }
float floatOf(pugi::xml_node node, const char* name) { return node.attribute(name).as_float(); }
bool boolOf(pugi::xml_node node, const char* name) { return node.attribute(name).as_bool(); }

std::string joined(const std::string& prefix, const std::string& name) {
    // Gives "smoke/fire" for the prefix "smoke" and the name "fire", and plain "fire" for an empty
    // prefix, without a leading slash.
    return prefix.empty() ? name : prefix + "/" + name;
}

// Every element of the given name below `node` is one key of the curve; its "CURVE" children
// give control points (the last one counts) unless `straight`.
void readCurve(pugi::xml_node node, const char* name, zrfx::Curve& curve, bool straight) {
    for (pugi::xml_node key = node.child(name); key; key = key.next_sibling(name)) {
        // Keys are added in file order. The reference is used only within this round, before
        // another addNode could move the keys.
        zrfx::AttributeNode& added = curve.addNode(floatOf(key, "FRAME"), floatOf(key, "VALUE"));
        if (straight) {
            continue;
        }
        for (pugi::xml_node c = key.child("CURVE"); c; c = c.next_sibling("CURVE")) {
            added.setCurvePoints(floatOf(c, "LEFT_CURVE_POINT_X"), floatOf(c, "LEFT_CURVE_POINT_Y"),
                                 floatOf(c, "RIGHT_CURVE_POINT_X"), floatOf(c, "RIGHT_CURVE_POINT_Y"));
        }
    }
}

// The attributes effects and super effects share.
void readEffectSettings(pugi::xml_node node, zrfx::EffectSettings& s) {
    // Every field below is assigned even when its attribute is absent, so a value EffectSettings
    // started with is replaced by 0, false or an empty string.
    s.type = intOf(node, "TYPE");
    s.emitAtPoints = boolOf(node, "EMITATPOINTS");
    s.maxGX = intOf(node, "MAXGX");
    s.maxGY = intOf(node, "MAXGY");
    s.emissionType = intOf(node, "EMISSION_TYPE");
    s.ellipseArc = floatOf(node, "ELLIPSE_ARC");
    s.effectLength = intOf(node, "EFFECT_LENGTH");
    s.uniform = boolOf(node, "UNIFORM");
    s.name = node.attribute("NAME").as_string();
    s.handleCenter = boolOf(node, "HANDLE_CENTER");
    s.handleX = intOf(node, "HANDLE_X");
    s.handleY = intOf(node, "HANDLE_Y");
    s.traverseEdge = boolOf(node, "TRAVERSE_EDGE");
    s.endBehaviour = intOf(node, "END_BEHAVIOUR");
    s.distanceSetByLife = boolOf(node, "DISTANCE_SET_BY_LIFE");
    s.reverseSpawnDirection = boolOf(node, "REVERSE_SPAWN_DIRECTION");
}

} // namespace

// Text that comes from elsewhere belongs in the arguments, not in the format, where a percent sign
// in it would be read as a conversion.
void PugiXMLLoader::setError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error_, sizeof error_, format, args); // cut to fit
    va_end(args);
}

// openFile and nextShape clear the text first, but takeNext does not, so an older message can
// outlast a successful nextEffect. The return value tells whether a call failed; this text only
// says why.
std::string PugiXMLLoader::lastError() const {
    return error_;
}

bool PugiXMLLoader::openFile(const std::string& fileName) {
    error_[0] = '\0';
    fileName_ = fileName;
    // The old handles are dropped before load_buffer replaces the tree they point into. After a
    // failed parse nextShape therefore finds nothing instead of reading a stale node.
    shape_ = pugi::xml_node();
    effects_.clear();
    superEffects_.clear();
    nextEffect_ = 0;
    nextSuperEffect_ = 0;
    pathsRead_.clear();
    // A file that cannot be read is empty content, which fails to parse below.
    const std::string content = vexl::readAsset(fileName).str();
    // The test comes before the parse because the readers below recurse once per nested element,
    // so the file's depth decides how much stack they use.
    if (!zr_xmlDepthAllowed(content, fileName)) {
        setError("Nested deeper than %d levels", zr_XML_MAX_DEPTH);
        return false;
    }
    // load_buffer parses a copy of its own, so the nodes stay valid after content goes out of
    // scope.
    const pugi::xml_parse_result result = document_.load_buffer(content.data(), content.size());
    if (!result) {
        setError("Parsing error at #%td : %s", result.offset, result.description());
        return false;
    }
    const pugi::xml_node root = document_.child("EFFECTS");
    if (!root) {
        setError("Root element <EFFECTS> is missing");
        return false;
    }
    // A missing SHAPES element gives a null node, whose child is null as well: the file still
    // opens, and the first nextShape returns false.
    shape_ = root.child("SHAPES").child("IMAGE");
    return true;
}

bool PugiXMLLoader::nextShape(zrfx::AnimImage& image) {
    error_[0] = '\0';
    if (!shape_) {
        setError("No more shapes there");
        return false;
    }
    image.setFileName(shape_.attribute("URL").as_string());
    image.setWidth(floatOf(shape_, "WIDTH"));
    image.setHeight(floatOf(shape_, "HEIGHT"));
    image.setFramesCount(intOf(shape_, "FRAMES"));
    // The same offset is added to SHAPE_INDEX in readEmitter, and the two must stay in step. With
    // an offset of 100, the shape with INDEX 3 is stored as 103 and an emitter naming 3 asks for
    // 103.
    image.setIndex(intOf(shape_, "INDEX") + indexOffset_);
    const float radius = floatOf(shape_, "MAX_RADIUS");
    // Without a radius, or with one of 0, the image keeps the value it already has.
    if (radius != 0.0f) {
        image.setMaxRadius(radius);
    }
    shape_ = shape_.next_sibling("IMAGE");
    return true;
}

// Lists the effects inside folders first and those directly under the root last, whatever their
// order in the file. If effect A stands before a folder F that holds B, the result is B with
// folder "F", then A with an empty folder. Only folders directly under the root are searched.
std::vector<PugiXMLLoader::Pending> PugiXMLLoader::collect(const char* tag) const {
    std::vector<Pending> pending;
    const pugi::xml_node root = document_.child("EFFECTS");
    for (pugi::xml_node folder = root.child("FOLDER"); folder; folder = folder.next_sibling("FOLDER")) {
        const std::string name = folder.attribute("NAME").as_string();
        for (pugi::xml_node effect = folder.child(tag); effect; effect = effect.next_sibling(tag)) {
            pending.push_back({effect, name});
        }
    }
    for (pugi::xml_node effect = root.child(tag); effect; effect = effect.next_sibling(tag)) {
        pending.push_back({effect, std::string()});
    }
    return pending;
}

// Has to run after openFile and before the first nextEffect, since openFile leaves the list empty;
// calling it again starts over from the first effect.
void PugiXMLLoader::firstEffect() {
    effects_ = collect("EFFECT");
    nextEffect_ = 0;
}

void PugiXMLLoader::firstSuperEffect() {
    superEffects_ = collect("SUPER_EFFECT");
    nextSuperEffect_ = 0;
}

std::unique_ptr<zrfx::Effect> PugiXMLLoader::nextEffect(zrfx::EffectsLibrary& library) {
    return takeNext(effects_, nextEffect_, false, library);
}

std::unique_ptr<zrfx::Effect> PugiXMLLoader::nextSuperEffect(zrfx::EffectsLibrary& library) {
    return takeNext(superEffects_, nextSuperEffect_, true, library);
}

std::unique_ptr<zrfx::Effect> PugiXMLLoader::takeNext(const std::vector<Pending>& pending, std::size_t& next,
                                                      bool super, zrfx::EffectsLibrary& library) {
    if (next >= pending.size()) {
        setError(super ? "No more super effects there" : "No more effects there");
        return nullptr;
    }
    const Pending& at = pending[next++];
    auto effect = super ? readSuperEffect(at.node, at.folder, library) : readEffect(at.node, at.folder, library);
    // Effects and super effects share this set, so one of each with the same path is reported too.
    // Both are still returned; the check only logs, and which one stays is up to whoever stores
    // them.
    if (!pathsRead_.insert(effect->path()).second) {
        ZR_LOG(4, logTag, "Effect '%s' appears twice in %s; the later one is used", effect->path().c_str(),
               fileName_.c_str());
    }
    return effect;
}

std::unique_ptr<zrfx::Effect> PugiXMLLoader::readSuperEffect(pugi::xml_node node, const std::string& folder,
                                                             zrfx::EffectsLibrary& library) const {
    auto super = std::make_unique<zrfx::Effect>();
    readEffectSettings(node, super->settings());
    super->setPath(joined(folder, super->settings().name));
    for (pugi::xml_node part = node.child("EFFECT"); part; part = part.next_sibling("EFFECT")) {
        // The parts get the folder as prefix, not the super effect's path: in folder "F", part "A"
        // of super effect "S" becomes "F/A".
        super->addPart(readEffect(part, folder, library));
    }
    return super;
}

std::unique_ptr<zrfx::Effect> PugiXMLLoader::readEffect(pugi::xml_node node, const std::string& prefix,
                                                        zrfx::EffectsLibrary& library, int depth) const {
    auto effect = std::make_unique<zrfx::Effect>();
    zrfx::EffectSettings& s = effect->settings();
    readEffectSettings(node, s);
    // The path must be set before the emitters are read, because they build theirs from it.
    effect->setPath(joined(prefix, s.name));

    if (const pugi::xml_node animation = node.child("ANIMATION_PROPERTIES")) {
        s.frames = intOf(animation, "FRAMES");
        s.width = intOf(animation, "WIDTH");
        s.height = intOf(animation, "HEIGHT");
        s.animationX = intOf(animation, "X");
        s.animationY = intOf(animation, "Y");
        s.seed = intOf(animation, "SEED");
        s.looped = boolOf(animation, "LOOPED");
        s.zoom = floatOf(animation, "ZOOM");
        s.nextAnimation = s.looped ? 1 : 0;
    }

    // The enumerators serve as indexes, so they have to run without gaps from 0 up to Count;
    // curveName supplies the element name to look for.
    for (std::size_t i = 0; i < static_cast<std::size_t>(EffectCurve::Count); ++i) {
        const auto which = static_cast<EffectCurve>(i);
        readCurve(node, zrfx::curveName(which), effect->curve(which), false);
    }
    // Stretch is the only effect curve given a fallback here; the others stay empty when the file
    // has no keys for them.
    if (effect->curve(EffectCurve::Stretch).empty()) {
        effect->curve(EffectCurve::Stretch).addNode(0.0f, 1.0f);
    }

    for (pugi::xml_node particle = node.child("PARTICLE"); particle; particle = particle.next_sibling("PARTICLE")) {
        effect->addEmitter(readEmitter(particle, effect->path(), library, depth + 1));
    }
    return effect;
}

std::unique_ptr<zrfx::Emitter> PugiXMLLoader::readEmitter(pugi::xml_node node, const std::string& prefix,
                                                          zrfx::EffectsLibrary& library, int depth) const {
    auto emitter = std::make_unique<zrfx::Emitter>();
    zrfx::EmitterSettings& s = emitter->settings();
    s.handleX = intOf(node, "HANDLE_X");
    s.handleY = intOf(node, "HANDLE_Y");
    s.blendMode = intOf(node, "BLENDMODE");
    s.relative = boolOf(node, "RELATIVE");
    s.randomColor = boolOf(node, "RANDOM_COLOR");
    s.layer = intOf(node, "LAYER");
    s.singleParticle = boolOf(node, "SINGLE_PARTICLE");
    s.name = node.attribute("NAME").as_string();
    s.animate = boolOf(node, "ANIMATE");
    s.animateOnce = boolOf(node, "ANIMATE_ONCE");
    s.frame = floatOf(node, "FRAME");
    s.randomStartFrame = boolOf(node, "RANDOM_START_FRAME");
    s.animationDirection = intOf(node, "ANIMATION_DIRECTION");
    // An absent attribute reads as 0, so both cases end as 1, while other values, such as -1, are
    // kept.
    if (s.animationDirection == 0) {
        s.animationDirection = 1;
    }
    s.uniform = boolOf(node, "UNIFORM");
    s.angleType = intOf(node, "ANGLE_TYPE");
    s.angleOffset = intOf(node, "ANGLE_OFFSET");
    s.lockAngle = boolOf(node, "LOCK_ANGLE");
    s.angleRelative = boolOf(node, "ANGLE_RELATIVE");
    s.useEffectEmission = boolOf(node, "USE_EFFECT_EMISSION");
    s.colorRepeat = intOf(node, "COLOR_REPEAT");
    s.alphaRepeat = intOf(node, "ALPHA_REPEAT");
    s.oneShot = boolOf(node, "ONE_SHOT");
    s.handleCentered = boolOf(node, "HANDLE_CENTERED");
    s.groupParticles = boolOf(node, "GROUP_PARTICLES");
    // Paths grow with the nesting: emitter "P" of effect "F/A" becomes "F/A/P", and an effect "B"
    // inside it "F/A/P/B".
    emitter->setPath(prefix + "/" + s.name);

    // The image is looked up right away, so the shapes have to be in the library before the
    // effects are read. An emitter without this element keeps the shape it was created with.
    if (const pugi::xml_node shape = node.child("SHAPE_INDEX")) {
        emitter->setShape(library.getImage(shape.text().as_int() + indexOffset_));
    }
    // Setting elements override the attributes read above.
    const auto setting = [&](const char* name) { return node.child(name).attribute("VALUE"); };
    // An attribute counts as present whatever its value. With ANGLE_OFFSET 10 on the node, a child
    // element with VALUE 45 gives 45, one with VALUE 0 gives 0, and no child or no VALUE leaves
    // 10.
    const auto overrideInt = [&](const char* name, int& field) {
        if (const pugi::xml_attribute value = setting(name)) {
            field = value.as_int();
        }
    };
    const auto overrideBool = [&](const char* name, bool& field) {
        if (const pugi::xml_attribute value = setting(name)) {
            field = value.as_bool();
        }
    };
    overrideInt("ANGLE_TYPE", s.angleType);
    overrideInt("ANGLE_OFFSET", s.angleOffset);
    // The element is called LOCKED_ANGLE while the attribute read above is LOCK_ANGLE; both set
    // the same field.
    overrideBool("LOCKED_ANGLE", s.lockAngle);
    overrideBool("ANGLE_RELATIVE", s.angleRelative);
    overrideBool("USE_EFFECT_EMISSION", s.useEffectEmission);
    overrideInt("COLOR_REPEAT", s.colorRepeat);
    overrideInt("ALPHA_REPEAT", s.alphaRepeat);
    overrideBool("ONE_SHOT", s.oneShot);
    overrideBool("HANDLE_CENTERED", s.handleCentered);

    for (std::size_t i = 0; i < static_cast<std::size_t>(EmitterCurve::Count); ++i) {
        const auto which = static_cast<EmitterCurve>(i);
        // The three colour curves are read as straight, so CURVE children below their keys are
        // ignored.
        const bool colour = which == EmitterCurve::RedOvertime || which == EmitterCurve::GreenOvertime ||
                            which == EmitterCurve::BlueOvertime;
        readCurve(node, zrfx::curveName(which), emitter->curve(which), colour);
    }

    // The depth grows by one for each effect and each emitter, so by two per nested effect. At the
    // limit the sub-effects are left out without an error and the emitter is still returned.
    for (pugi::xml_node sub = node.child("EFFECT"); sub && depth < zr_XML_MAX_DEPTH; sub = sub.next_sibling("EFFECT")) {
        emitter->addSubEffect(readEffect(sub, emitter->path(), library, depth + 1));
    }
    return emitter;
}
