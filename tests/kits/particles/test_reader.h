/*
 * Turns an XML document into effect objects, one element per call. Opening a file places the shape
 * cursor; effects and super effects share a second cursor, so one kind has to be read through
 * before the other is started. Effects and emitters are built by two functions that call each
 * other, which follows carried effects to whatever depth the file nests them.
 */
#pragma once

// A small effects file reader for the tests: folders of effects with their curves, emitters
// with a shape index, one-shot switch and curves, carried effects, and super effects.

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/effects_library.h>
#include <zrfx/emitter.h>
#include <zrfx/xml_loader.h>

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace zrfx::test {

class TestReader : public XMLLoader {
public:
    bool openFile(const std::string& fileName) override
    {
        const pugi::xml_parse_result result = document_.load_file(fileName.c_str());
        // Two failures are told apart: text that does not parse, and well-formed XML with another
        // root element.
        if (!result) {
            error_ = std::string("Parsing error: ") + result.description();
            return false;
        }
        root_ = document_.child("EFFECTS");
        if (!root_) {
            error_ = "Root element <EFFECTS> is missing";
            return false;
        }
        shape_ = root_.child("SHAPES").child("IMAGE");
        return true;
    }

    bool nextShape(AnimImage& image) override
    {
        // The cursor is empty when SHAPES or IMAGE is absent, so such a file yields no shapes
        // instead of an error.
        if (!shape_) {
            return false;
        }
        image.setFileName(shape_.attribute("URL").as_string());
        image.setWidth(shape_.attribute("WIDTH").as_float());
        image.setHeight(shape_.attribute("HEIGHT").as_float());
        image.setFramesCount(shape_.attribute("FRAMES").as_int());
        image.setIndex(shape_.attribute("INDEX").as_int());
        shape_ = shape_.next_sibling("IMAGE");
        return true;
    }

    void firstEffect() override { first("EFFECT"); }
    void firstSuperEffect() override { first("SUPER_EFFECT"); }
    std::unique_ptr<Effect> nextEffect(EffectsLibrary& library) override { return next("EFFECT", library); }
    std::unique_ptr<Effect> nextSuperEffect(EffectsLibrary& library) override { return next("SUPER_EFFECT", library); }
    std::string lastError() const override { return error_; }

private:
    void first(const char* tag)
    {
        // A missing folder gives an empty node, whose children are empty too, so the following
        // next() returns nullptr at once.
        folder_ = root_.child("FOLDER");
        cursor_ = folder_.child(tag);
    }

    std::unique_ptr<Effect> next(const char* tag, EffectsLibrary& library)
    {
        if (!cursor_) {
            return nullptr;
        }
        const std::string folder = folder_.attribute("NAME").as_string();
        auto effect = readEffect(cursor_, folder, library);
        // Compared as a std::string because comparing two const char* would compare addresses.
        // Parts take the folder as prefix, not the super effect's name.
        if (std::string(tag) == "SUPER_EFFECT") {
            for (pugi::xml_node part = cursor_.child("EFFECT"); part; part = part.next_sibling("EFFECT")) {
                effect->addPart(readEffect(part, folder, library));
            }
        }
        cursor_ = cursor_.next_sibling(tag);
        return effect;
    }

    static void readCurve(pugi::xml_node node, Curve& curve)
    {
        // Attributes that are absent read as 0. Curve points are set only when a CURVE child
        // exists.
        AttributeNode& key = curve.addNode(node.attribute("FRAME").as_float(), node.attribute("VALUE").as_float());
        for (pugi::xml_node c = node.child("CURVE"); c; c = c.next_sibling("CURVE")) {
            key.setCurvePoints(c.attribute("LEFT_CURVE_POINT_X").as_float(), c.attribute("LEFT_CURVE_POINT_Y").as_float(),
                               c.attribute("RIGHT_CURVE_POINT_X").as_float(), c.attribute("RIGHT_CURVE_POINT_Y").as_float());
        }
    }

    std::unique_ptr<Effect> readEffect(pugi::xml_node node, const std::string& prefix, EffectsLibrary& library)
    {
        // Each key is an element of its own, so two AMOUNT siblings make two nodes on one curve.
        // The array size is written out: raise it along with the list.
        static const std::array<std::pair<const char*, EffectCurve>, 4> curves{{
            {"AMOUNT", EffectCurve::Amount}, {"LIFE", EffectCurve::Life},
            {"AREA_WIDTH", EffectCurve::AreaWidth}, {"AREA_HEIGHT", EffectCurve::AreaHeight}}};
        auto effect = std::make_unique<Effect>();
        EffectSettings& s = effect->settings();
        s.type = node.attribute("TYPE").as_int();
        s.name = node.attribute("NAME").as_string();
        s.effectLength = node.attribute("EFFECT_LENGTH").as_int();
        s.endBehaviour = node.attribute("END_BEHAVIOUR").as_int();
        // Set before the emitters are read, since they extend it. Folder "Fire", effect "Blaze"
        // and emitter "Smoke" give "Fire/Blaze/Smoke", and an effect "Trail" carried by that
        // emitter gets "Fire/Blaze/Smoke/Trail". An empty prefix adds no leading slash.
        effect->setPath(prefix.empty() ? s.name : prefix + "/" + s.name);
        for (const auto& [name, which] : curves) {
            for (pugi::xml_node key = node.child(name); key; key = key.next_sibling(name)) {
                readCurve(key, effect->curve(which));
            }
        }
        for (pugi::xml_node p = node.child("PARTICLE"); p; p = p.next_sibling("PARTICLE")) {
            effect->addEmitter(readEmitter(p, effect->path(), library));
        }
        return effect;
    }

    std::unique_ptr<Emitter> readEmitter(pugi::xml_node node, const std::string& prefix, EffectsLibrary& library)
    {
        static const std::array<std::pair<const char*, EmitterCurve>, 6> curves{{
            {"LIFE", EmitterCurve::Life}, {"AMOUNT", EmitterCurve::Amount}, {"BASE_SPEED", EmitterCurve::BaseSpeed},
            {"ALPHA_OVERTIME", EmitterCurve::AlphaOvertime}, {"EMISSION_ANGLE", EmitterCurve::EmissionAngle},
            {"RED_OVERTIME", EmitterCurve::RedOvertime}}};
        auto emitter = std::make_unique<Emitter>();
        EmitterSettings& s = emitter->settings();
        s.name = node.attribute("NAME").as_string();
        s.oneShot = node.attribute("ONE_SHOT").as_bool();
        s.handleCentered = node.attribute("HANDLE_CENTERED").as_bool();
        emitter->setPath(prefix + "/" + s.name);
        // The image is looked up in the library, so shapes must be loaded before effects. Without
        // a SHAPE_INDEX the text reads as 0 and image 0 is requested.
        emitter->setShape(library.getImage(node.child("SHAPE_INDEX").text().as_int()));
        for (const auto& [name, which] : curves) {
            for (pugi::xml_node key = node.child(name); key; key = key.next_sibling(name)) {
                readCurve(key, emitter->curve(which));
            }
        }
        for (pugi::xml_node sub = node.child("EFFECT"); sub; sub = sub.next_sibling("EFFECT")) {
            emitter->addSubEffect(readEffect(sub, emitter->path(), library));
        }
        return emitter;
    }

    // Owns the tree; the nodes below are mere handles into it. Loading another file invalidates
    // them, so call firstEffect() or firstSuperEffect() again after each openFile().
    pugi::xml_document document_;
    pugi::xml_node root_;
    pugi::xml_node shape_;
    pugi::xml_node folder_;
    pugi::xml_node cursor_;
    std::string error_;
};

} // namespace zrfx::test
