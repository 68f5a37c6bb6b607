/*
 * Builds a SkeletonData from skeleton JSON, given as text or as the path of a file. SkeletonJson
 * parses the text and hands the document to a Reader, which walks the sections in dependency
 * order, so that a name met in a later section resolves to an object already stored. Bad content
 * is reported from deep inside by throwing ParseError, which SkeletonJson turns into a message in
 * error_ and a null result. Optional fields go through small typed getters: a missing or null key
 * gives the default, a wrong type fails. Between its methods the Reader carries the linked meshes
 * still waiting for a parent and the running duration of the current animation.
 */
#include "zrspine/skeleton_json.h"

#include "zrspine/attachment_loader.h"
#include "zrspine/attachment_timeline.h"
#include "zrspine/bounding_box_attachment.h"
#include "zrspine/clipping_attachment.h"
#include "zrspine/color_timeline.h"
#include "zrspine/deform_timeline.h"
#include "zrspine/draw_order_timeline.h"
#include "zrspine/event_timeline.h"
#include "zrspine/hooks.h"
#include "zrspine/ik_constraint_timeline.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/path_attachment.h"
#include "zrspine/point_attachment.h"
#include "zrspine/region_attachment.h"
#include "zrspine/rotate_timeline.h"
#include "zrspine/scale_timeline.h"
#include "zrspine/shear_timeline.h"
#include "zrspine/translate_timeline.h"
#include "zrspine/two_color_timeline.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace zrspine {

namespace {

using Json = nlohmann::ordered_json;

// A type of its own lets readSkeletonData catch content errors separately from the JSON library's
// exceptions, while others, such as std::bad_alloc, pass through to the caller.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it can end a function that returns a value, as the parse functions below do,
// without a dummy return after it.
[[noreturn]] void fail(const std::string& message) { throw ParseError(message); }

// An absent key and an explicit null give the same nullptr, so "x": null means "use the default".
// On a value that is not an object, find() yields end(), so that too looks like a map without
// members; requireObject has to run first where this matters. The pointer leads into the document
// and is valid only while that document lives.
const Json* member(const Json& map, const char* key)
{
    // ordered_json keeps its members in file order, and the loops over items() further down
    // inherit that order.
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// A JSON number as a float. Checked before the conversion, which is undefined for numbers a
// float cannot hold (and would give infinity).
float toFloat(const Json& value, const std::string& what)
{
    // Read as a double first, so that a value such as 1e39, which a double holds and a float does
    // not, can still be compared with the limit.
    const double number = value.get<double>();
    // The condition is written as a negated <= so that a NaN, for which every comparison is false,
    // would fail as well.
    if (!(std::abs(number) <= std::numeric_limits<float>::max()))
        fail(what + " is out of range: " + value.dump());
    return static_cast<float>(number);
}

// The fallback covers only a missing or null key. A value of another type, such as "1.5" in
// quotes, is an error and does not fall back.
float getFloat(const Json& map, const char* key, float fallback)
{
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        fail(std::string("'") + key + "' must be a number");
    return toFloat(*value, std::string("'") + key + "'");
}

// Accepts numbers with a fraction and truncates them toward zero: 2.9 gives 2 and -2.9 gives -2.
// The range test allows for this by going one beyond each limit, exclusive, so 2147483647.5 passes
// and becomes 2147483647.
int getInt(const Json& map, const char* key, int fallback)
{
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        fail(std::string("'") + key + "' must be a number");
    const double number = value->get<double>();
    // Checked before the conversion, which is undefined for numbers an int cannot hold.
    if (!(number > std::numeric_limits<int>::min() - 1.0 && number < std::numeric_limits<int>::max() + 1.0))
        fail(std::string("'") + key + "' is out of range: " + value->dump());
    return static_cast<int>(number);
}

// Only true and false are accepted; the numbers 0 and 1 fail.
bool getBool(const Json& map, const char* key, bool fallback)
{
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(std::string("'") + key + "' must be true or false");
    return value->get<bool>();
}

std::string getString(const Json& map, const char* key, const std::string& fallback)
{
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        fail(std::string("'") + key + "' must be a string");
    return value->get<std::string>();
}

// For keys without a sensible default. A missing key, a null and a value of another type share one
// message; an empty string passes.
std::string requireString(const Json& map, const char* key, const char* what)
{
    const Json* value = member(map, key);
    if (!value || !value->is_string())
        fail(std::string(what) + " has no '" + key + "'");
    return value->get<std::string>();
}

// Returns a reference into the document, so callers can loop over it without a copy. An empty
// array passes; callers that need entries check for themselves.
const Json& requireArray(const Json& map, const char* key, const std::string& what)
{
    const Json* value = member(map, key);
    if (!value || !value->is_array())
        fail(what + " needs the array '" + key + "'");
    return *value;
}

// Guards the lookups that follow. Since member() finds nothing in a number or an array, a wrongly
// shaped entry would otherwise be read as one with all its fields left at their defaults.
void requireObject(const Json& value, const std::string& what)
{
    if (!value.is_object())
        fail(what + " must be an object");
}

// The caller must have established that the value is an array. One item that is not a number, or
// does not fit a float, fails the whole list.
std::vector<float> floatArray(const Json& array, const std::string& what)
{
    std::vector<float> out;
    out.reserve(array.size());
    for (const Json& item : array) {
        if (!item.is_number())
            fail(what + " must hold numbers only");
        out.push_back(toFloat(item, what));
    }
    return out;
}

// "rrggbbaa" (or "rrggbb" for dark colours) in hexadecimal.
Color parseColor(const std::string& text, bool withAlpha)
{
    // Length and digits are checked up front because strtol reports nothing here: it would stop at
    // the first bad character and return what it had so far.
    const std::size_t digits = withAlpha ? 8 : 6;
    if (text.size() != digits || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c); }))
        fail("Invalid colour '" + text + "'");
    // Takes the i-th pair of digits and scales 0..255 to 0..1. For "ff8000ff", channel(1) reads
    // "80", which is 128, and gives about 0.502.
    auto channel = [&](std::size_t i) {
        return static_cast<float>(std::strtol(text.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // Without alpha digits the colour is opaque. channel(3) must not run on a six-digit text, as
    // its substring would begin at the end of the text.
    return {channel(0), channel(1), channel(2), withAlpha ? channel(3) : 1.0f};
}

// Pass withAlpha = false for dark colours; the text must then have exactly six digits, and eight
// are refused.
Color getColor(const Json& map, const char* key, Color fallback, bool withAlpha = true)
{
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        fail(std::string("'") + key + "' must be a colour string");
    return parseColor(value->get<std::string>(), withAlpha);
}

// Names are matched exactly, case included. An unknown one stops the load, as it does in the two
// parsers below.
TransformMode parseTransformMode(const std::string& text)
{
    if (text == "normal") return TransformMode::Normal;
    if (text == "onlyTranslation") return TransformMode::OnlyTranslation;
    if (text == "noRotationOrReflection") return TransformMode::NoRotationOrReflection;
    if (text == "noScale") return TransformMode::NoScale;
    if (text == "noScaleOrReflection") return TransformMode::NoScaleOrReflection;
    fail("Unknown transform mode '" + text + "'");
}

BlendMode parseBlendMode(const std::string& text)
{
    if (text == "normal") return BlendMode::Normal;
    if (text == "additive") return BlendMode::Additive;
    if (text == "multiply") return BlendMode::Multiply;
    if (text == "screen") return BlendMode::Screen;
    fail("Unknown blend mode '" + text + "'");
}

AttachmentType parseAttachmentType(const std::string& text)
{
    if (text == "region") return AttachmentType::Region;
    if (text == "boundingbox") return AttachmentType::BoundingBox;
    if (text == "mesh") return AttachmentType::Mesh;
    if (text == "linkedmesh") return AttachmentType::LinkedMesh;
    if (text == "path") return AttachmentType::Path;
    if (text == "point") return AttachmentType::Point;
    if (text == "clipping") return AttachmentType::Clipping;
    fail("Unknown attachment type '" + text + "'");
}

// A mesh that borrows its geometry from another one. The parent may stand later in the same skin
// or in a skin not read yet, so readAttachment only notes the request and resolveLinkedMeshes
// completes it once all the skins are in.
struct LinkedMesh {
    // Not owned. The unique_ptr that holds the mesh is moved into the skin afterwards, which
    // leaves the mesh itself at the same address.
    MeshAttachment* mesh;
    std::string skin; // empty: the default skin
    // The slot of the linked mesh, used for the parent as well: the parent is looked up in this
    // same slot.
    int slotIndex;
    // The key of the parent's entry in the skin, which can differ from the parent's own name.
    std::string parent;
    bool inheritDeform;
};

// Fills one SkeletonData from one document. It is meant for a single read(): linkedMeshes_ is
// never emptied, so a second call would go through the old links again. Loader and data are held
// by reference and must outlive the reader.
class Reader {
public:
    Reader(AttachmentLoader& loader, SkeletonData& data) : loader_(loader), data_(data) {}

    // The order of the sections matters, and it is fixed here whatever their order in the file.
    // Slots and constraints look up bones, path constraints look up slots, skins look up bones,
    // slots and IK constraints, and animations look up nearly everything before them. All sections
    // are optional, but a name that refers to a missing section fails at its lookup.
    void read(const Json& root)
    {
        requireObject(root, "The skeleton file");
        if (const Json* header = member(root, "skeleton")) {
            requireObject(*header, "'skeleton'");
            data_.hash = getString(*header, "hash", "");
            data_.version = getString(*header, "spine", "");
            data_.x = getFloat(*header, "x", 0.0f);
            data_.y = getFloat(*header, "y", 0.0f);
            data_.width = getFloat(*header, "width", 0.0f);
            data_.height = getFloat(*header, "height", 0.0f);
            data_.fps = getFloat(*header, "fps", 30.0f);
            data_.imagesPath = getString(*header, "images", "");
            data_.audioPath = getString(*header, "audio", "");
        }
        if (const Json* bones = member(root, "bones"))
            for (const Json& map : arrayOf(*bones, "'bones'"))
                readBone(map);
        if (const Json* slots = member(root, "slots"))
            for (const Json& map : arrayOf(*slots, "'slots'"))
                readSlot(map);
        if (const Json* iks = member(root, "ik"))
            for (const Json& map : arrayOf(*iks, "'ik'"))
                readIk(map);
        if (const Json* transforms = member(root, "transform"))
            for (const Json& map : arrayOf(*transforms, "'transform'"))
                readTransformConstraint(map);
        if (const Json* paths = member(root, "path"))
            for (const Json& map : arrayOf(*paths, "'path'"))
                readPathConstraint(map);
        if (const Json* skins = member(root, "skins"))
            for (const Json& map : arrayOf(*skins, "'skins'"))
                readSkin(map);
        // Set before the links are resolved, since a link that names no skin goes to the default
        // one. A file without a skin of this name is accepted as long as no link needs it.
        data_.defaultSkin = data_.findSkin("default");
        // Has to wait for the last skin, and has to come before the animations, whose deform
        // timelines take their sizes from the attachments.
        resolveLinkedMeshes();
        // Events are an object keyed by name, not an array. They are read before the animations
        // because event keys refer to them and take default values from them.
        if (const Json* events = member(root, "events")) {
            requireObject(*events, "'events'");
            for (const auto& [name, map] : events->items())
                readEventData(name, map);
        }
        if (const Json* animations = member(root, "animations")) {
            requireObject(*animations, "'animations'");
            for (const auto& [name, map] : animations->items())
                readAnimation(name, map);
        }
    }

private:
    // Hands back the same reference, so the check can stand directly in the head of a range-for
    // loop.
    static const Json& arrayOf(const Json& value, const std::string& what)
    {
        if (!value.is_array())
            fail(what + " must be an array");
        return value;
    }

    // Finds only bones read so far. The reference stays good while more bones are added, because
    // data_.bones holds pointers and its growth does not move the bones themselves.
    const BoneData& boneNamed(const std::string& name, const std::string& what) const
    {
        const BoneData* bone = data_.findBone(name);
        if (!bone)
            fail(what + " bone not found: " + name);
        return *bone;
    }

    const SlotData& slotNamed(const std::string& name, const std::string& what) const
    {
        const SlotData* slot = data_.findSlot(name);
        if (!slot)
            fail(what + " slot not found: " + name);
        return *slot;
    }

    // The bone is added to data_ only at the end, after all its fields have been read. Until then
    // it cannot be found by name, so a bone that names itself as parent fails like one with an
    // unknown parent.
    void readBone(const Json& map)
    {
        requireObject(map, "A bone");
        auto bone = std::make_unique<BoneData>();
        // The index is the place the bone will take in data_.bones. Timelines and weighted
        // vertices refer to bones by this number, so the order of the file must be kept.
        bone->index = static_cast<int>(data_.bones.size());
        bone->name = requireString(map, "name", "A bone");
        if (data_.findBone(bone->name))
            fail("Bone defined twice: " + bone->name);
        if (const Json* parent = member(map, "parent")) {
            if (!parent->is_string())
                fail("'parent' must be a string");
            // As only earlier bones can be found, a parent has to stand before its children in the
            // file. A parent's index is therefore lower than the child's, and cycles cannot arise.
            bone->parent = &boneNamed(parent->get<std::string>(), "Parent");
        }
        bone->length = getFloat(map, "length", 0.0f);
        bone->x = getFloat(map, "x", 0.0f);
        bone->y = getFloat(map, "y", 0.0f);
        bone->rotation = getFloat(map, "rotation", 0.0f);
        // Scale defaults to 1, where the other numbers of a bone default to 0, so a bone without
        // these keys keeps its size.
        bone->scaleX = getFloat(map, "scaleX", 1.0f);
        bone->scaleY = getFloat(map, "scaleY", 1.0f);
        bone->shearX = getFloat(map, "shearX", 0.0f);
        bone->shearY = getFloat(map, "shearY", 0.0f);
        bone->transformMode = parseTransformMode(getString(map, "transform", "normal"));
        bone->skinRequired = getBool(map, "skin", false);
        data_.bones.push_back(std::move(bone));
    }

    // Slots get their index from file order in the same way as bones; draw order keys count in
    // these indices.
    void readSlot(const Json& map)
    {
        requireObject(map, "A slot");
        auto slot = std::make_unique<SlotData>();
        slot->index = static_cast<int>(data_.slots.size());
        slot->name = requireString(map, "name", "A slot");
        if (data_.findSlot(slot->name))
            fail("Slot defined twice: " + slot->name);
        // The temporary string behind c_str() lives until the end of the full expression, so the
        // pointer is valid throughout the call.
        slot->boneData = &boneNamed(requireString(map, "bone", ("Slot " + slot->name).c_str()), "Slot");
        slot->color = getColor(map, "color", Color{});
        // Touched only when the key is there; otherwise darkColor keeps the value it was
        // constructed with. The text has six digits, without alpha.
        if (member(map, "dark"))
            slot->darkColor = getColor(map, "dark", Color{}, false);
        // Kept as a bare name and not checked, because the skins that hold the attachments have
        // not been read yet.
        slot->attachmentName = getString(map, "attachment", "");
        slot->blendMode = parseBlendMode(getString(map, "blend", "normal"));
        data_.slots.push_back(std::move(slot));
    }

    // Resolves the required array "bones" in the order given. An empty array yields an empty list,
    // which the IK constraint refuses and the other callers accept.
    std::vector<const BoneData*> boneList(const Json& map, const std::string& what)
    {
        std::vector<const BoneData*> bones;
        for (const Json& name : requireArray(map, "bones", what)) {
            if (!name.is_string())
                fail(what + " bone names must be strings");
            bones.push_back(&boneNamed(name.get<std::string>(), what));
        }
        return bones;
    }

    void readIk(const Json& map)
    {
        requireObject(map, "An IK constraint");
        auto ik = std::make_unique<IkConstraintData>();
        ik->name = requireString(map, "name", "An IK constraint");
        const std::string what = "IK constraint " + ik->name;
        ik->order = getInt(map, "order", 0);
        ik->skinRequired = getBool(map, "skin", false);
        ik->bones = boneList(map, what);
        // An empty list reaches this point as well, since boneList only insists that the array
        // exists.
        if (ik->bones.empty() || ik->bones.size() > 2)
            fail(what + " must constrain one or two bones");
        ik->target = &boneNamed(requireString(map, "target", what.c_str()), what + " target");
        ik->mix = getFloat(map, "mix", 1.0f);
        ik->softness = getFloat(map, "softness", 0.0f);
        // The flag becomes a sign: true, or no key at all, gives 1 and false gives -1. IK timeline
        // keys use the same mapping.
        ik->bendDirection = getBool(map, "bendPositive", true) ? 1 : -1;
        ik->compress = getBool(map, "compress", false);
        ik->stretch = getBool(map, "stretch", false);
        ik->uniform = getBool(map, "uniform", false);
        data_.ikConstraints.push_back(std::move(ik));
    }

    // All fields are read and stored even though the constraint is logged as left out. A malformed
    // constraint therefore still fails the load, and skeletons that contain one can still be
    // loaded.
    void readTransformConstraint(const Json& map)
    {
        requireObject(map, "A transform constraint");
        auto c = std::make_unique<TransformConstraintData>();
        c->name = requireString(map, "name", "A transform constraint");
        const std::string what = "Transform constraint " + c->name;
        c->order = getInt(map, "order", 0);
        c->skinRequired = getBool(map, "skin", false);
        c->bones = boneList(map, what);
        c->target = &boneNamed(requireString(map, "target", what.c_str()), what + " target");
        c->local = getBool(map, "local", false);
        c->relative = getBool(map, "relative", false);
        c->offsetRotation = getFloat(map, "rotation", 0.0f);
        c->offsetX = getFloat(map, "x", 0.0f);
        c->offsetY = getFloat(map, "y", 0.0f);
        // These are offsets, so scale defaults to 0 here and not to 1 as it does for a bone.
        c->offsetScaleX = getFloat(map, "scaleX", 0.0f);
        c->offsetScaleY = getFloat(map, "scaleY", 0.0f);
        c->offsetShearY = getFloat(map, "shearY", 0.0f);
        c->rotateMix = getFloat(map, "rotateMix", 1.0f);
        c->translateMix = getFloat(map, "translateMix", 1.0f);
        c->scaleMix = getFloat(map, "scaleMix", 1.0f);
        c->shearMix = getFloat(map, "shearMix", 1.0f);
        log("Transform constraint '" + c->name + "' is not supported and is left out.");
        data_.transformConstraints.push_back(std::move(c));
    }

    void readPathConstraint(const Json& map)
    {
        requireObject(map, "A path constraint");
        auto c = std::make_unique<PathConstraintData>();
        c->name = requireString(map, "name", "A path constraint");
        const std::string what = "Path constraint " + c->name;
        c->order = getInt(map, "order", 0);
        c->skinRequired = getBool(map, "skin", false);
        c->bones = boneList(map, what);
        // Unlike the other two kinds of constraint, the target is a slot and not a bone.
        c->target = &slotNamed(requireString(map, "target", what.c_str()), what + " target");
        const std::string position = getString(map, "positionMode", "percent");
        // The three modes are lenient: a string that is not recognised gives the default mode,
        // whereas an unknown blend or transform mode fails.
        c->positionMode = position == "fixed" ? PositionMode::Fixed : PositionMode::Percent;
        const std::string spacing = getString(map, "spacingMode", "length");
        c->spacingMode = spacing == "fixed"     ? SpacingMode::Fixed
                         : spacing == "percent" ? SpacingMode::Percent
                                                : SpacingMode::Length;
        const std::string rotate = getString(map, "rotateMode", "tangent");
        c->rotateMode = rotate == "chain"        ? RotateMode::Chain
                        : rotate == "chainScale" ? RotateMode::ChainScale
                                                 : RotateMode::Tangent;
        c->offsetRotation = getFloat(map, "rotation", 0.0f);
        c->position = getFloat(map, "position", 0.0f);
        c->spacing = getFloat(map, "spacing", 0.0f);
        c->rotateMix = getFloat(map, "rotateMix", 1.0f);
        c->translateMix = getFloat(map, "translateMix", 1.0f);
        log("Path constraint '" + c->name + "' is not supported and is left out.");
        data_.pathConstraints.push_back(std::move(c));
    }

    // Attachments are nested as slot name, then entry name, then attachment. The skin joins
    // data_.skins last, after its attachments have been read.
    void readSkin(const Json& map)
    {
        requireObject(map, "A skin");
        auto skin = std::make_unique<Skin>(requireString(map, "name", "A skin"));
        const std::string what = "Skin " + skin->name();
        // boneList insists on the array, but for a skin the bones are optional, hence the test
        // first.
        if (member(map, "bones"))
            skin->bones = boneList(map, what);
        if (const Json* iks = member(map, "ik")) {
            for (const Json& name : arrayOf(*iks, what + " 'ik'")) {
                // A name that is not a string is treated as not found, so both cases end in the
                // one message below; dump() prints whatever was there.
                const IkConstraintData* ik = name.is_string() ? data_.findIkConstraint(name.get<std::string>()) : nullptr;
                if (!ik)
                    fail(what + ": IK constraint not found: " + name.dump());
                skin->ikConstraints.push_back(ik);
            }
        }
        if (const Json* attachments = member(map, "attachments")) {
            requireObject(*attachments, what + " 'attachments'");
            for (const auto& [slotName, slotMap] : attachments->items()) {
                const SlotData& slot = slotNamed(slotName, what);
                requireObject(slotMap, what + " slot " + slotName);
                for (const auto& [entryName, entry] : slotMap.items())
                    readAttachment(*skin, slot.index, entryName, entry);
            }
        }
        data_.skins.push_back(std::move(skin));
    }

    // Reads either of two layouts and tells them apart by length alone. verticesLength counts
    // floats, two per vertex. Exactly that many values means plain x, y pairs. A weighted vertex
    // with at least one bone takes five values or more, so a weighted list of such vertices is
    // always longer than that.
    void readVertices(const Json& map, VertexAttachment& attachment, std::size_t verticesLength,
                      const std::string& what)
    {
        // Set ahead of the branch, so it holds for both layouts: the number of floats for x and y,
        // not the number of values stored.
        attachment.worldVerticesLength = verticesLength;
        const std::vector<float> values = floatArray(requireArray(map, "vertices", what), what + " vertices");
        if (values.size() == verticesLength) {
            // attachment.bones is left untouched on this path; the weighted path is the one that
            // fills it.
            attachment.vertices = values;
            return;
        }
        // Weighted: per vertex a bone count, then bone index, x, y, weight for each bone.
        const std::size_t boneCount = data_.bones.size();
        std::size_t vertexCount = 0;
        // For 1, 3, 10, 20, 0.5 the count is 1, so bones receives 1, 3 and vertices receives 10,
        // 20, 0.5. The index i moves past the count here and by four for each bone in the inner
        // loop.
        for (std::size_t i = 0; i < values.size();) {
            const float countValue = values[i++];
            // The count must be a whole number and no larger than the list. Testing this as a
            // float comes first because the conversion to size_t is undefined for negative values,
            // and the upper bound keeps count * 4 from overflowing.
            if (!(countValue >= 0.0f && countValue <= static_cast<float>(values.size())) ||
                countValue != std::floor(countValue))
                fail(what + " has a malformed weighted vertex");
            const auto count = static_cast<std::size_t>(countValue);
            // With this test ahead of the inner loop, the reads up to values[i + 3] need no checks
            // of their own.
            if (i + count * 4 > values.size())
                fail(what + " vertices end in the middle of a vertex");
            // bones is one flat list in which each vertex has its count followed by that many
            // indices. vertices holds three floats per bone entry, and readDeform depends on that.
            attachment.bones.push_back(static_cast<int>(count));
            for (std::size_t b = 0; b < count; ++b, i += 4) {
                const float index = values[i];
                // The index is checked before it is converted, against the bones of this skeleton,
                // which have all been read by now.
                if (!(index >= 0.0f && index < static_cast<float>(boneCount)))
                    fail(what + " vertex bone index out of range: " + Json(index).dump());
                attachment.bones.push_back(static_cast<int>(index));
                attachment.vertices.push_back(values[i + 1]);
                attachment.vertices.push_back(values[i + 2]);
                attachment.vertices.push_back(values[i + 3]);
            }
            ++vertexCount;
        }
        // The list itself does not say how many vertices to expect, so the count is compared with
        // the one the caller derived from the uvs or from "vertexCount".
        if (vertexCount * 2 != verticesLength)
            fail(what + " has " + std::to_string(vertexCount) + " vertices where " +
                 std::to_string(verticesLength / 2) + " are expected");
    }

    // The loader is supplied from outside, so the dynamic type is checked against the requested
    // one before fields are written. The result is a plain view; the caller's unique_ptr keeps
    // ownership.
    template <typename T>
    T* expect(Attachment* attachment, const std::string& what)
    {
        auto* typed = dynamic_cast<T*>(attachment);
        if (!typed)
            fail("The attachment loader made the wrong kind of attachment for " + what);
        return typed;
    }

    // Three strings are involved. entryName is the key in the skin, name is passed to the loader
    // and defaults to entryName, and path defaults to name. For an entry "head" with "name":
    // "red/head" the key stays "head" while name and path are both "red/head".
    void readAttachment(Skin& skin, int slotIndex, const std::string& entryName, const Json& map)
    {
        requireObject(map, "Attachment " + entryName);
        const std::string name = getString(map, "name", entryName);
        const std::string path = getString(map, "path", name);
        const AttachmentType type = parseAttachmentType(getString(map, "type", "region"));
        const std::string what = std::string(attachmentTypeName(type)) + " attachment " + name;

        // When nothing comes back, the remaining fields are not checked and the skin gets no
        // entry, so a linked mesh or deform timeline that refers to this one does not find it
        // here.
        std::unique_ptr<Attachment> attachment = loader_.createAttachment(skin, type, name, path);
        if (!attachment)
            return; // the loader leaves it out (its error, if any, stays with the loader)
        switch (type) {
        case AttachmentType::Region: {
            auto* region = expect<RegionAttachment>(attachment.get(), what);
            region->path = path;
            region->x = getFloat(map, "x", 0.0f);
            region->y = getFloat(map, "y", 0.0f);
            region->scaleX = getFloat(map, "scaleX", 1.0f);
            region->scaleY = getFloat(map, "scaleY", 1.0f);
            region->rotation = getFloat(map, "rotation", 0.0f);
            region->width = getFloat(map, "width", 32.0f);
            region->height = getFloat(map, "height", 32.0f);
            region->color = getColor(map, "color", Color{});
            // Comes after position, scale, rotation and size have been set; a field changed later
            // would need another call.
            region->updateOffset();
            break;
        }
        // Both types share one branch because the "parent" key decides, not the type: with it the
        // mesh is a link, without it the mesh must bring its own geometry.
        case AttachmentType::Mesh:
        case AttachmentType::LinkedMesh: {
            auto* mesh = expect<MeshAttachment>(attachment.get(), what);
            mesh->path = path;
            mesh->color = getColor(map, "color", Color{});
            mesh->width = getFloat(map, "width", 32.0f);
            mesh->height = getFloat(map, "height", 32.0f);
            if (const Json* parent = member(map, "parent")) {
                if (!parent->is_string())
                    fail(what + ": 'parent' must be a string");
                // Colour, size and path are the link's own. Everything below this block, such as
                // uvs, vertices and triangles, is not read for it.
                linkedMeshes_.push_back(LinkedMesh{mesh, getString(map, "skin", ""), slotIndex,
                                                   parent->get<std::string>(), getBool(map, "deform", true)});
                // Leaves the switch, not the function, so the unfinished mesh still goes into the
                // skin below.
                break;
            }
            // Read first because the uvs fix the number of vertices: two floats for each, the same
            // as the length readVertices expects.
            mesh->regionUVs = floatArray(requireArray(map, "uvs", what), what + " uvs");
            if (mesh->regionUVs.size() % 2 != 0)
                fail(what + " has an odd number of uvs");
            readVertices(map, *mesh, mesh->regionUVs.size(), what);
            const std::size_t vertexCount = mesh->regionUVs.size() / 2;
            for (const Json& index : requireArray(map, "triangles", what)) {
                // Only JSON integers pass, so 2.0 fails. The sign is tested before the cast to an
                // unsigned type, where a negative number would turn into a huge one.
                if (!index.is_number_integer() || index.get<long long>() < 0 ||
                    static_cast<std::size_t>(index.get<long long>()) >= vertexCount)
                    fail(what + " triangle index out of range: " + index.dump());
                mesh->triangles.push_back(static_cast<std::uint16_t>(index.get<long long>()));
            }
            if (mesh->triangles.size() % 3 != 0)
                fail(what + " has a triangle list that is not a multiple of three");
            const int hull = getInt(map, "hull", 0);
            if (hull < 0 || static_cast<std::size_t>(hull) > vertexCount)
                fail(what + " hull out of range: " + std::to_string(hull));
            // The file counts hull vertices while hullLength counts floats: a hull of 4 becomes 8.
            mesh->hullLength = hull * 2;
            if (const Json* edges = member(map, "edges")) {
                for (const Json& edge : arrayOf(*edges, what + " edges")) {
                    const double value = edge.is_number() ? edge.get<double>() : 0.0;
                    // Tested as a double before narrowing, so 65535 is the highest value that
                    // passes.
                    if (!(value >= 0.0 && value <= std::numeric_limits<std::uint16_t>::max()))
                        fail(what + " edge out of range: " + edge.dump());
                    mesh->edges.push_back(static_cast<std::uint16_t>(value));
                }
            }
            // Needs regionUVs, so it follows them. A linked mesh gets the same call in
            // resolveLinkedMeshes.
            mesh->updateUVs();
            break;
        }
        case AttachmentType::BoundingBox: {
            auto* box = expect<BoundingBoxAttachment>(attachment.get(), what);
            readVertices(map, *box, vertexFloats(map, what), what);
            // The fallback is the colour the attachment already has, so a default set at its
            // creation survives a missing key. Path, point and clipping attachments do the same;
            // regions and meshes fall back to Color{}.
            box->color = getColor(map, "color", box->color);
            break;
        }
        case AttachmentType::Path: {
            auto* pathAttachment = expect<PathAttachment>(attachment.get(), what);
            pathAttachment->closed = getBool(map, "closed", false);
            pathAttachment->constantSpeed = getBool(map, "constantSpeed", true);
            readVertices(map, *pathAttachment, vertexFloats(map, what), what);
            // Required for a path, even though the vertices are already complete without it.
            pathAttachment->lengths = floatArray(requireArray(map, "lengths", what), what + " lengths");
            pathAttachment->color = getColor(map, "color", pathAttachment->color);
            break;
        }
        case AttachmentType::Point: {
            auto* point = expect<PointAttachment>(attachment.get(), what);
            point->x = getFloat(map, "x", 0.0f);
            point->y = getFloat(map, "y", 0.0f);
            point->rotation = getFloat(map, "rotation", 0.0f);
            point->color = getColor(map, "color", point->color);
            break;
        }
        case AttachmentType::Clipping: {
            auto* clip = expect<ClippingAttachment>(attachment.get(), what);
            // Without "end" the slot set at construction is kept. A value that is not a string is
            // looked up by its JSON text, so the message for an unknown slot shows what the file
            // contains.
            if (const Json* end = member(map, "end"))
                clip->endSlot = &slotNamed(end->is_string() ? end->get<std::string>() : end->dump(), what + " end");
            readVertices(map, *clip, vertexFloats(map, what), what);
            clip->color = getColor(map, "color", clip->color);
            break;
        }
        }
        // Stored under the entry key and not under the name, because linked meshes and deform
        // timelines look it up by that key. Ownership passes to the skin here.
        skin.setAttachment(slotIndex, entryName, std::move(attachment));
    }

    // Turns "vertexCount" into the float count that readVertices expects: 4 gives 8. A missing key
    // gives 0, and then only an empty vertex list is accepted. The cast comes before the
    // multiplication, so the doubling is not done in int.
    static std::size_t vertexFloats(const Json& map, const std::string& what)
    {
        const int count = getInt(map, "vertexCount", 0);
        if (count < 0)
            fail(what + " has a negative vertex count");
        return static_cast<std::size_t>(count) * 2;
    }

    // Completes the meshes noted by readAttachment. Running after all skins makes the order of
    // skins and entries in the file irrelevant for finding a parent.
    void resolveLinkedMeshes()
    {
        for (const LinkedMesh& link : linkedMeshes_) {
            const Skin* skin = link.skin.empty() ? data_.defaultSkin : data_.findSkin(link.skin);
            if (!skin)
                fail("Skin not found: " + (link.skin.empty() ? std::string("default") : link.skin));
            // A single test covers two cases: a missing attachment and one that is not a mesh both
            // come out of the cast as null.
            const auto* parent = dynamic_cast<const MeshAttachment*>(skin->getAttachment(link.slotIndex, link.parent));
            if (!parent)
                fail("Parent mesh not found: " + link.parent);
            if (parent->parentMesh())
                fail("Parent mesh is itself linked: " + link.parent);
            // With "deform" true, which is the default, the link refers to its parent for
            // deformation; otherwise it refers to itself.
            link.mesh->deformAttachment = link.inheritDeform ? parent : link.mesh;
            link.mesh->setParentMesh(parent);
            // A link has read no uvs of its own, so this has to wait until the parent is set.
            link.mesh->updateUVs();
        }
    }

    // The values stored here serve as defaults: an event key in an animation overrides them one by
    // one.
    void readEventData(const std::string& name, const Json& map)
    {
        requireObject(map, "Event " + name);
        auto event = std::make_unique<EventData>();
        event->name = name;
        event->intValue = getInt(map, "int", 0);
        event->floatValue = getFloat(map, "float", 0.0f);
        event->stringValue = getString(map, "string", "");
        event->audioPath = getString(map, "audio", "");
        // Volume and balance are read only for an event with audio. Otherwise both keep the values
        // EventData starts with, even if the keys are present.
        if (!event->audioPath.empty()) {
            event->volume = getFloat(map, "volume", 1.0f);
            event->balance = getFloat(map, "balance", 0.0f);
        }
        data_.events.push_back(std::move(event));
    }

    // Reads the curve of key `frame` toward the next key.
    static void readCurve(const Json& key, CurveTimeline& timeline, std::size_t frame)
    {
        // Without a curve the frame keeps what the timeline was constructed with.
        const Json* curve = member(key, "curve");
        if (!curve)
            return;
        if (curve->is_string()) {
            if (curve->get<std::string>() != "stepped")
                fail("Unknown curve '" + curve->get<std::string>() + "'");
            timeline.setStepped(frame);
        } else if (curve->is_number()) {
            // The key "curve" itself holds the first of four numbers, the others being c2, c3 and
            // c4. For "curve": 0.25, "c3": 0.75 the call receives 0.25, 0, 0.75, 1.
            timeline.setCurve(frame, toFloat(*curve, "'curve'"), getFloat(key, "c2", 0.0f), getFloat(key, "c3", 1.0f),
                              getFloat(key, "c4", 1.0f));
        } else {
            fail("A curve must be \"stepped\" or a number");
        }
    }

    // Refuses an empty list because the callers go on to use times().back(), which needs at least
    // one key. It returns its argument, so it can head a loop or be called just for the check.
    static const Json& keyList(const Json& value, const std::string& what)
    {
        if (!value.is_array() || value.empty())
            fail(what + " must be a non-empty array of keys");
        for (const Json& key : value)
            requireObject(key, what + " key");
        return value;
    }

    // The loop shared by timelines with curves. setFrame is called once per key and writes the
    // values that differ by type, while time, curve and duration are handled here. The caller
    // builds the timeline with keys.size() frames, so every key has its place.
    template <typename T, typename SetFrame>
    std::unique_ptr<T> curveTimeline(const Json& keys, const std::string& what, std::unique_ptr<T> timeline,
                                     SetFrame setFrame)
    {
        std::size_t frame = 0;
        for (const Json& key : keyList(keys, what)) {
            setFrame(*timeline, frame, getFloat(key, "time", 0.0f), key);
            // A curve describes the way to the next key, so one given on the last key is ignored.
            if (frame + 1 < keys.size())
                readCurve(key, *timeline, frame);
            ++frame;
        }
        // Takes the time of the last key, not the largest one, so the keys are expected in
        // ascending order of time.
        duration_ = std::max(duration_, timeline->times().back());
        return timeline;
    }

    // Collects the timelines in a fixed order: slots, bones, IK, deform, draw order, events.
    // Within a section they follow the file. Names are turned into indices or pointers here, and
    // an unknown name fails the load.
    void readAnimation(const std::string& name, const Json& map)
    {
        requireObject(map, "Animation " + name);
        const std::string what = "Animation " + name;
        std::vector<std::unique_ptr<Timeline>> timelines;
        // The member is shared by all animations, so without this reset a short one would inherit
        // the length of a longer one before it.
        duration_ = 0.0f;

        if (const Json* slots = member(map, "slots")) {
            requireObject(*slots, what + " 'slots'");
            for (const auto& [slotName, slotMap] : slots->items()) {
                const int slotIndex = slotNamed(slotName, what).index;
                requireObject(slotMap, what + " slot " + slotName);
                for (const auto& [timelineName, keys] : slotMap.items()) {
                    const std::string where = what + " slot " + slotName + " " + timelineName;
                    if (timelineName == "attachment") {
                        // Called for its checks alone. This timeline has no curves and does not go
                        // through curveTimeline, so it must check the keys and update duration_
                        // itself.
                        keyList(keys, where);
                        auto timeline = std::make_unique<AttachmentTimeline>(keys.size(), slotIndex);
                        std::size_t frame = 0;
                        for (const Json& key : keys)
                            timeline->setFrame(frame++, getFloat(key, "time", 0.0f), getString(key, "name", ""));
                        duration_ = std::max(duration_, timeline->times().back());
                        timelines.push_back(std::move(timeline));
                    } else if (timelineName == "color") {
                        timelines.push_back(curveTimeline(
                            keys, where, std::make_unique<ColorTimeline>(keys.size(), slotIndex),
                            [](ColorTimeline& t, std::size_t frame, float time, const Json& key) {
                                const Color c = getColor(key, "color", Color{});
                                t.setFrame(frame, time, c.r, c.g, c.b, c.a);
                            }));
                    } else if (timelineName == "twoColor") {
                        timelines.push_back(curveTimeline(
                            keys, where, std::make_unique<TwoColorTimeline>(keys.size(), slotIndex),
                            [](TwoColorTimeline& t, std::size_t frame, float time, const Json& key) {
                                const Color light = getColor(key, "light", Color{});
                                // The dark colour has six digits and defaults to black. Its alpha
                                // is not passed on, which is why setFrame gets seven channels and
                                // not eight.
                                const Color dark = getColor(key, "dark", Color{0, 0, 0, 1}, false);
                                t.setFrame(frame, time, light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b);
                            }));
                    } else {
                        fail(what + ": unknown slot timeline '" + timelineName + "'");
                    }
                }
            }
        }

        if (const Json* bones = member(map, "bones")) {
            requireObject(*bones, what + " 'bones'");
            for (const auto& [boneName, boneMap] : bones->items()) {
                const int boneIndex = boneNamed(boneName, what).index;
                requireObject(boneMap, what + " bone " + boneName);
                for (const auto& [timelineName, keys] : boneMap.items()) {
                    const std::string where = what + " bone " + boneName + " " + timelineName;
                    if (timelineName == "rotate") {
                        timelines.push_back(curveTimeline(
                            keys, where, std::make_unique<RotateTimeline>(keys.size(), boneIndex),
                            [](RotateTimeline& t, std::size_t frame, float time, const Json& key) {
                                t.setFrame(frame, time, getFloat(key, "angle", 0.0f));
                            }));
                    } else if (timelineName == "translate" || timelineName == "scale" || timelineName == "shear") {
                        // A missing x or y means "no change": 1 for scale, 0 for translation and
                        // shear.
                        const float fallback = timelineName == "scale" ? 1.0f : 0.0f;
                        // Held through the common base type so that one callback serves all three
                        // kinds; the object behind it is still the specific one.
                        std::unique_ptr<TranslateTimeline> timeline;
                        if (timelineName == "translate")
                            timeline = std::make_unique<TranslateTimeline>(keys.size(), boneIndex);
                        else if (timelineName == "scale")
                            timeline = std::make_unique<ScaleTimeline>(keys.size(), boneIndex);
                        else
                            timeline = std::make_unique<ShearTimeline>(keys.size(), boneIndex);
                        timelines.push_back(curveTimeline(
                            keys, where, std::move(timeline),
                            [fallback](TranslateTimeline& t, std::size_t frame, float time, const Json& key) {
                                t.setFrame(frame, time, getFloat(key, "x", fallback), getFloat(key, "y", fallback));
                            }));
                    } else {
                        fail(what + ": unknown bone timeline '" + timelineName + "'");
                    }
                }
            }
        }

        if (const Json* iks = member(map, "ik")) {
            requireObject(*iks, what + " 'ik'");
            for (const auto& [ikName, keys] : iks->items()) {
                const IkConstraintData* ik = data_.findIkConstraint(ikName);
                if (!ik)
                    fail(what + ": IK constraint not found: " + ikName);
                // The timeline wants a position, and readIk stores none in the constraint, so it
                // is found by comparing addresses. The search succeeds because ik was just looked
                // up among these constraints.
                const auto index = static_cast<int>(
                    std::find_if(data_.ikConstraints.begin(), data_.ikConstraints.end(),
                                 [&](const auto& c) { return c.get() == ik; }) -
                    data_.ikConstraints.begin());
                timelines.push_back(curveTimeline(
                    keys, what + " ik " + ikName, std::make_unique<IkConstraintTimeline>(keys.size(), index),
                    [](IkConstraintTimeline& t, std::size_t frame, float time, const Json& key) {
                        // Missing values fall back to the fixed defaults of readIk and not to the
                        // constraint's own. If the constraint has mix 0.5, a key without "mix"
                        // still sets 1.
                        t.setFrame(frame, time, getFloat(key, "mix", 1.0f), getFloat(key, "softness", 0.0f),
                                   getBool(key, "bendPositive", true) ? 1 : -1,
                                   getBool(key, "compress", false), getBool(key, "stretch", false));
                    }));
            }
        }

        // These sections are not examined further, so errors in them go unnoticed. An empty one
        // produces no message.
        for (const char* skipped : {"transform", "path"}) {
            if (const Json* keys = member(map, skipped); keys && !keys->empty())
                log(what + ": " + skipped + " constraint timelines are not supported and are left out.");
        }

        // Nested as skin, slot, attachment, with the keys innermost. The skin must be named even
        // if it is the default one.
        if (const Json* deforms = member(map, "deform")) {
            requireObject(*deforms, what + " 'deform'");
            for (const auto& [skinName, skinMap] : deforms->items()) {
                const Skin* skin = data_.findSkin(skinName);
                if (!skin)
                    fail(what + ": deform skin not found: " + skinName);
                requireObject(skinMap, what + " deform skin " + skinName);
                for (const auto& [slotName, slotMap] : skinMap.items()) {
                    const int slotIndex = slotNamed(slotName, what + " deform").index;
                    requireObject(slotMap, what + " deform slot " + slotName);
                    for (const auto& [attachmentName, keys] : slotMap.items())
                        timelines.push_back(readDeform(*skin, slotIndex, attachmentName, keys, what));
                }
            }
        }

        // Two spellings of the key are accepted; if both are present, this one wins.
        const Json* drawOrder = member(map, "drawOrder");
        if (!drawOrder)
            drawOrder = member(map, "draworder");
        if (drawOrder) {
            keyList(*drawOrder, what + " draw order");
            auto timeline = std::make_unique<DrawOrderTimeline>(drawOrder->size());
            std::size_t frame = 0;
            for (const Json& key : *drawOrder)
                timeline->setFrame(frame++, getFloat(key, "time", 0.0f), readDrawOrder(key, what));
            duration_ = std::max(duration_, timeline->times().back());
            timelines.push_back(std::move(timeline));
        }

        if (const Json* events = member(map, "events")) {
            keyList(*events, what + " events");
            auto timeline = std::make_unique<EventTimeline>(events->size());
            std::size_t frame = 0;
            for (const Json& key : *events) {
                const std::string eventName = requireString(key, "name", (what + " event key").c_str());
                const EventData* eventData = data_.findEvent(eventName);
                if (!eventData)
                    fail(what + ": event not found: " + eventName);
                // Each field the key leaves out comes from the event's definition. With "int": 5
                // there and no "int" here, the event carries 5. Time is the exception and defaults
                // to 0.
                Event event;
                event.data = eventData;
                event.time = getFloat(key, "time", 0.0f);
                event.intValue = getInt(key, "int", eventData->intValue);
                event.floatValue = getFloat(key, "float", eventData->floatValue);
                event.stringValue = getString(key, "string", eventData->stringValue);
                event.volume = getFloat(key, "volume", eventData->volume);
                event.balance = getFloat(key, "balance", eventData->balance);
                timeline->setFrame(frame++, std::move(event));
            }
            duration_ = std::max(duration_, timeline->times().back());
            timelines.push_back(std::move(timeline));
        }

        // duration_ is now the latest of the last key times over all the timelines, or 0 for an
        // animation without any.
        data_.animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration_));
    }

    // Expands the sparse keys of the file into full arrays, one per frame. What a frame holds
    // depends on the attachment: final positions if it is unweighted, offsets from the setup
    // vertices if it is weighted.
    std::unique_ptr<Timeline> readDeform(const Skin& skin, int slotIndex, const std::string& attachmentName,
                                         const Json& keys, const std::string& what)
    {
        const std::string where = what + " deform " + attachmentName;
        const auto* attachment = dynamic_cast<const VertexAttachment*>(skin.getAttachment(slotIndex, attachmentName));
        if (!attachment)
            fail(where + ": vertex attachment not found");
        const bool weighted = attachment->weighted();
        // Weighted vertices are stored as x, y, weight, and only x and y can be deformed, so 12
        // stored floats give 8 deform values. Unweighted ones are pairs already and keep their
        // length.
        const std::size_t deformLength = weighted ? attachment->vertices.size() / 3 * 2 : attachment->vertices.size();
        return curveTimeline(
            keys, where, std::make_unique<DeformTimeline>(keys.size(), slotIndex, *attachment),
            [&](DeformTimeline& t, std::size_t frame, float time, const Json& key) {
                // The file leaves out unchanged values at both ends, and the zeros stand in for
                // them. With length 8, offset 2 and the values 5, -1 the result is 0, 0, 5, -1, 0,
                // 0, 0, 0.
                std::vector<float> deform(deformLength, 0.0f);
                if (const Json* vertices = member(key, "vertices")) {
                    const std::vector<float> values = floatArray(arrayOf(*vertices, where), where);
                    const int offset = getInt(key, "offset", 0);
                    // The sign is tested first, because a negative offset would wrap around in the
                    // cast. This check is what keeps the copy below within the array.
                    if (offset < 0 || static_cast<std::size_t>(offset) + values.size() > deformLength)
                        fail(where + ": deform vertices out of range");
                    std::copy(values.begin(), values.end(), deform.begin() + offset);
                    // The file gives offsets, but an unweighted frame stores positions, so the
                    // setup vertices are added to every element, including those the key left out.
                    if (!weighted)
                        for (std::size_t i = 0; i < deformLength; ++i)
                            deform[i] += attachment->vertices[i];
                } else if (!weighted) {
                    // A key without vertices means the setup shape: the plain vertices here, and
                    // the zeros from above for a weighted attachment.
                    deform = attachment->vertices;
                }
                t.setFrame(frame, time, std::move(deform));
            });
    }

    // Returns the slot index to draw at each position, or an empty list when the key has no
    // offsets. The file lists only the slots that move; the others keep their relative order. With
    // four slots and slot 0 moved by 2, order[2] becomes 0, slots 1, 2 and 3 fill the gaps, and
    // the result is 1, 2, 0, 3.
    std::vector<int> readDrawOrder(const Json& key, const std::string& what)
    {
        const Json* offsets = member(key, "offsets");
        if (!offsets)
            return {};
        arrayOf(*offsets, what + " draw order offsets");
        const int slotCount = static_cast<int>(data_.slots.size());
        // The -1 marks a free position, both for the clash test and for the filling at the end.
        std::vector<int> order(static_cast<std::size_t>(slotCount), -1);
        std::vector<int> unchanged;
        int original = 0;
        for (const Json& entry : *offsets) {
            requireObject(entry, what + " draw order offset");
            const int slotIndex = slotNamed(requireString(entry, "slot", "A draw order offset"), what).index;
            // original only moves forward, so entries must be sorted by slot index. A slot listed
            // twice fails here too, since original has already passed it.
            if (slotIndex < original)
                fail(what + ": draw order offsets out of slot order");
            // The slots skipped between two entries do not move; they are set aside in ascending
            // order.
            while (original != slotIndex)
                unchanged.push_back(original++);
            // Added in a wider type, so that a very large offset in the file cannot overflow
            // before the range test.
            const long long target = original + static_cast<long long>(getInt(entry, "offset", 0));
            // The last condition refuses two slots sent to the same position. It must stay last,
            // as the first two make the index valid.
            if (target < 0 || target >= slotCount || order[static_cast<std::size_t>(target)] != -1)
                fail(what + ": draw order offset out of range for slot " + data_.slots[static_cast<std::size_t>(slotIndex)]->name);
            // Steps past the moved slot, so it does not land in unchanged as well.
            order[static_cast<std::size_t>(target)] = original++;
        }
        while (original < slotCount)
            unchanged.push_back(original++);
        // Filled from the back because unchanged is ascending and pop_back gives its highest slot
        // first. Each entry used up one slot and one position, so there are as many free positions
        // as slots left over.
        for (int i = slotCount - 1; i >= 0; --i) {
            if (order[static_cast<std::size_t>(i)] == -1) {
                if (unchanged.empty())
                    fail(what + ": inconsistent draw order");
                order[static_cast<std::size_t>(i)] = unchanged.back();
                unchanged.pop_back();
            }
        }
        return order;
    }

    // Neither of these two is owned; SkeletonJson supplies them for the length of one read.
    AttachmentLoader& loader_;
    SkeletonData& data_;
    // Filled while the skins are read and worked through once by resolveLinkedMeshes.
    std::vector<LinkedMesh> linkedMeshes_;
    // Length of the animation being read. It is a member because curveTimeline updates it from
    // inside several methods.
    float duration_ = 0.0f;
};

} // namespace

// Returns null on failure, with the reason in error_; after a success error_ is empty. A
// half-filled SkeletonData is released with its unique_ptr, so a caller gets either a complete
// skeleton or none.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json)
{
    error_.clear();
    auto data = std::make_unique<SkeletonData>();
    try {
        // The document ends with this block, so what the Reader keeps has to be copied out of it,
        // not pointed to.
        const Json root = Json::parse(json.begin(), json.end());
        Reader(loader_, *data).read(root);
    } catch (const ParseError& e) {
        error_ = e.what();
        return nullptr;
    } catch (const Json::exception& e) {
        // Catches what the library itself throws, above all syntax errors from parse().
        error_ = std::string("Malformed skeleton JSON: ") + e.what();
        return nullptr;
    }
    return data;
}

// Loads through the replaceable file hook, then proceeds as for text. Errors from the text version
// get the path put in front, so a message tells which file it concerns.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path)
{
    int length = 0;
    char* buffer = fileReader()(path.c_str(), &length);
    const std::string text = buffer && length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "";
    // The text has been copied by now. The buffer is released with free(), so a reader hook must
    // allocate it with malloc or a matching function; a null buffer is fine here.
    std::free(buffer);
    // A failed read and an empty file look the same at this point and share the message.
    if (text.empty()) {
        error_ = "Unable to read skeleton file: " + path;
        return nullptr;
    }
    auto data = readSkeletonData(text);
    if (!data) {
        error_ = path + ": " + error_;
        return nullptr;
    }
    // The skeleton is named after the file, without directory and last extension:
    // "a/hero.min.json" gives "hero.min". Both kinds of slash count as separators.
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    // A dot before begin belongs to a directory and is not an extension. For "dir.v2/hero" the dot
    // is at 3 and begin is 7, so the whole rest, "hero", is taken.
    data->name = path.substr(begin, dot == std::string::npos || dot < begin ? std::string::npos : dot - begin);
    return data;
}

} // namespace zrspine
