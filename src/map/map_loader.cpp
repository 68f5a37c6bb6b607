/*
 * Builds a running level out of an XML document. A full load empties the map, parses the text,
 * walks the sections under the root and turns their elements into objects, which the creator
 * functions put into the map's lists. Each creator starts from default values, lets an attribute
 * reader overwrite them and gives up before the object joins the level if a number is out of
 * range. Once the elements are in, the level bounds and the opening camera are worked out from the
 * entities' shapes. A reload takes the same path but keeps the living creatures, so their links to
 * deleted items and constraints are cut or renewed around it.
 */
#include "map/map_loader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <iostream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "camera/area_constraint.h"
#include "camera/entity_constraint.h"
#include "collision/collision_box.h"
#include "game/game.h"
#include "game/global_random.h"
#include "map/map.h"
#include "object/collectable.h"
#include "objects/accelerator.h"
#include "objects/air_tank.h"
#include "objects/alcohol.h"
#include "objects/ban_ban.h"
#include "objects/bomb.h"
#include "objects/bomb_door.h"
#include "objects/box.h"
#include "objects/burger.h"
#include "objects/club_mate.h"
#include "objects/door.h"
#include "objects/drawable_image.h"
#include "objects/firetrap.h"
#include "objects/green_slime.h"
#include "objects/herp_derp.h"
#include "objects/home.h"
#include "objects/key.h"
#include "objects/lock.h"
#include "objects/moving_box.h"
#include "objects/no_jump.h"
#include "objects/pogo_stick.h"
#include "objects/portal.h"
#include "objects/salad.h"
#include "objects/sex_up.h"
#include "objects/shark.h"
#include "objects/small_portal.h"
#include "objects/spawner.h"
#include "objects/spike.h"
#include "objects/switch.h"
#include "objects/trampoline.h"
#include "objects/trophy_entity.h"
#include "progression/mappack.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "vexl/assets.h"
#include "vexl/loop.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"
#include "math/saturating.h"

namespace {

// Every number of a map element but its seed lies within this distance of zero. No
// level comes near it; it keeps the objects' sums, doubled radii and level bounds far
// from the 32-bit limits, and spares the load from triangulating an outline millions of
// units long.
constexpr long long kLargestValue = 1'000'000;

// The line for an element that builds nothing.
void reportSkipped(const std::string& file, const std::string& elementName, const std::string& reason) {
    std::cerr << "MapLoader: " << (file.empty() ? std::string("map document") : file) << ": element \""
              << elementName << "\" skipped: " << reason << '\n';
}

// The keys of one element kind, read by scanning the element's attributes in
// document order; a repeated attribute overrides the earlier one and an
// attribute that is no key is ignored.
class AttributeReader {
public:
    // `file` names the map in the line of a refused element; empty: a map document.
    explicit AttributeReader(const std::string& file) : file(file) {}

    // A decimal integer ("0x10" reads as 0); a value that does not parse leaves the previous value.
    AttributeReader& integer(std::string_view name, std::int32_t& out) {
        // The lambda keeps a reference to the caller's variable and writes it during read(), not
        // here. The variable has to outlive the reader's use, and it holds its default until then.
        keys.emplace_back(name, [&out](const char* value) {
            char* end = nullptr;
            const long long read = std::strtoll(value, &end, 10);
            // No digits at the start: the text counts as absent and the element is still built.
            // Trailing text is ignored, so "12px" reads as 12.
            if (end == value) {
                return true;
            }
            // Checked on the 64-bit value, before the narrowing below could wrap it. strtoll holds
            // an overflowing number at the end of its own range, so a number of thirty digits is
            // refused here as well.
            if (read < -kLargestValue || read > kLargestValue) {
                return false;
            }
            out = static_cast<std::int32_t>(read);
            return true;
        });
        return *this;
    }
    // A seed takes the whole 32-bit range; a larger value is held at its end.
    AttributeReader& seed(std::string_view name, std::int32_t& out) {
        // Unlike integer(), this store has no refusing path: 3000000000 becomes 2147483647 and the
        // element is still built.
        keys.emplace_back(name, [&out](const char* value) {
            char* end = nullptr;
            const long long read = std::strtoll(value, &end, 10);
            if (end != value) {
                out = static_cast<std::int32_t>(std::clamp<long long>(read, INT_MIN, INT_MAX));
            }
            return true;
        });
        return *this;
    }
    // scanf "%lf"; a value that does not parse or is not finite leaves the previous value.
    AttributeReader& real(std::string_view name, double& out) {
        keys.emplace_back(name, [&out](const char* value) {
            double read = 0.0;
            // "%lf" accepts words such as "inf" and "nan", hence the finite check. They leave the
            // default standing, whereas a finite number that is too large refuses the element just
            // below.
            if (std::sscanf(value, "%lf", &read) != 1 || !std::isfinite(read)) {
                return true;
            }
            if (std::abs(read) > static_cast<double>(kLargestValue)) {
                return false;
            }
            out = read;
            return true;
        });
        return *this;
    }
    // The integer value of the text; non-zero is true (a word reads as false).
    AttributeReader& flag(std::string_view name, bool& out) {
        keys.emplace_back(name, [&out](const char* value) {
            // There is no parse check here, in contrast to integer(): an empty or wordy value
            // overwrites a default of true with false.
            out = std::strtoll(value, nullptr, 10) != 0;
            return true;
        });
        return *this;
    }
    AttributeReader& text(std::string_view name, std::string& out) {
        keys.emplace_back(name, [&out](const char* value) {
            out = value;
            return true;
        });
        return *this;
    }

    // False, with a line naming the element, when a number lies beyond kLargestValue:
    // the element is then refused.
    [[nodiscard]] bool read(const TiXmlElement& element) const {
        // The attributes form the outer loop, so the order in the document, not the order in which
        // the keys were added, decides which value is written last.
        for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
            for (const auto& [name, store] : keys) {
                // The store runs once the name has matched, and its false ends the read at once.
                // Variables written by earlier attributes keep their new values, so a caller has
                // to drop the whole element instead of going on with them.
                if (name == a->Name() && !store(a->Value())) {
                    reportSkipped(file, element.Value(),
                                  "\"" + std::string(name) + "\" is " + a->Value() + ", beyond " +
                                      std::to_string(kLargestValue) + " either way");
                    return false;
                }
            }
        }
        return true;
    }

private:
    // A reference, not a copy: the string must live as long as the reader. The callers here pass
    // the loader's currentFile, which stays unchanged while elements are being read; a temporary
    // would dangle.
    const std::string& file;
    // The names are views into text owned by the caller. String literals satisfy that; a name put
    // together at run time would have to be kept alive until read() is done.
    std::vector<std::pair<std::string_view, std::function<bool(const char*)>>> keys;
};

// Frame width and height and the x and y offsets of a decoration kind; any other kind has zeros.
struct ImageFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
};

// Looks the kind up in a table built on the first call. Rows with two numbers leave both offsets
// at 0; "wall" is the row that sets them, with a 64 by 64 frame offset by 20 and 21.
ImageFrame imageFrame(const std::string& kind) {
    static const std::map<std::string, ImageFrame, std::less<>> frames = {
        {"tree", {261, 150}},
        {"arrow_diag", {128, 126}},
        {"arrow_right", {128, 102}},
        {"arrow_down", {128, 128}},
        {"skull", {128, 128}},
        {"dont", {128, 128}},
        {"danger", {128, 128}},
        {"bone", {105, 42}},
        {"dino", {101, 47}},
        {"dirt", {102, 62}},
        {"flower", {109, 35}},
        {"mushroom", {111, 43}},
        {"nuclear", {88, 77}},
        {"rock", {230, 77}},
        {"rock_medium", {176, 65}},
        {"rock_small", {96, 28}},
        {"root", {137, 60}},
        {"skull2", {158, 62}},
        {"owl", {190, 82}},
        {"wall", {64, 64, 20, 21}},
        {"big_objects_001", {271, 384}},
        {"hint", {230, 125}},
    };
    const auto found = frames.find(kind);
    return found == frames.end() ? ImageFrame{} : found->second;
}

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

MapLoader::MapLoader(Map& map) : map(map) {}

// Reads and parses one file into the caller's document and touches nothing in the map. On failure
// it leaves the reason in fileError, prints it and returns false, so the caller decides what
// happens to the level.
bool MapLoader::parseFile(const std::string& path, TiXmlDocument& document) {
    std::stringstream stream = vexl::readAsset(path);
    const std::string content = stream ? stream.str() : std::string();
    // This is a static setting of TinyXML, not one of this document: it has to be set before the
    // parse and stays in force for later parses in the program.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // TinyXML descends into nested elements by recursion, so the depth is checked on the raw text,
    // before the parser could run out of stack on it.
    const bool allowed = zr_xmlDepthAllowed(content, path);
    // A refused text is swapped for an empty one, so the parser does not see the deep nesting. The
    // kept `allowed` flag then tells this case apart from a real syntax error.
    zr_parseTinyXml(document, allowed ? content : std::string_view());
    // Cleared on each parse, so after a success no reason from an earlier file is left behind.
    fileError.clear();
    if (document.Error()) {
        fileError = path;
        // Tested first, because an unreadable file has become empty text above: a missing file and
        // an empty one end up in the same message.
        if (content.empty()) {
            fileError += " (missing or empty)";
        } else if (allowed) {
            fileError += std::string(" (") + document.ErrorDesc();
            if (document.ErrorRow() > 0) { // 0: the parser knows no place
                fileError += ", line " + std::to_string(document.ErrorRow());
            }
            fileError += ")";
        } else {
            fileError += " (elements nested too deep)";
        }
        std::cerr << "Konnte XML Datei nicht laden: " << fileError << '\n';
        return false;
    }
    return true;
}

// The level is emptied before the file is parsed, so a file that fails to load leaves an empty map
// behind. reloadObjects() does it the other way round.
void MapLoader::loadFile(const std::string& path) {
    clear();
    TiXmlDocument document;
    if (!parseFile(path, document)) {
        return;
    }
    // Set before the elements are read, since the attribute readers refer to this string and the
    // skip messages print it.
    currentFile = path;
    loadDocument(document);
    currentFile.clear(); // a document handed in directly names no file
}

// Adds the document's content to what the map already holds; emptying it first is up to the
// caller, as loadFile() does.
void MapLoader::loadDocument(const TiXmlDocument& document) {
    loadSections(document, false);
    // A document without entities gets neither bounds nor a camera start, even if it brought
    // images or constraints.
    if (!map.entities.empty()) {
        finishLoading();
        // Belongs to the full load: reloadObjects() runs finishLoading() as well but does not
        // repeat this call.
        map.background.create(100000);
    }
}

// Sections are handled in document order, which thereby becomes the order of the map's lists. With
// objectsOnly the "Quenviks" section is passed over, because a reload keeps the creatures that are
// already in the level.
void MapLoader::loadSections(const TiXmlDocument& document, bool objectsOnly) {
    // Without a "Map" root nothing is loaded and nothing is reported; the parse itself has
    // succeeded at this point.
    const TiXmlElement* root = document.FirstChildElement("Map");
    if (root == nullptr) {
        return;
    }
    std::int32_t seed = 0; // read and not used: the seeds that matter sit on the elements
    static_cast<void>(AttributeReader(currentFile).seed("seed", seed).read(*root));
    // Starts anew for each document. createQuenvik() counts up, and the sum is reported once after
    // the sections instead of once per element.
    creaturesLeftOut = 0;
    for (const TiXmlElement* section = root->FirstChildElement(); section != nullptr;
         section = section->NextSiblingElement()) {
        const std::string name = section->Value();
        // The section name does not limit what may stand inside: these sections share
        // createEntity(), which goes by the name of each element. Sections with other names are
        // ignored.
        if (name == "Entities" || name == "CameraConstraints" || (name == "Quenviks" && !objectsOnly)) {
            loadSection(section->FirstChildElement(), false);
        } else if (name == "Images") {
            loadSection(section->FirstChildElement(), true);
        }
    }
    if (creaturesLeftOut != 0) {
        std::cerr << "MapLoader: " << (currentFile.empty() ? std::string("map document") : currentFile) << ": "
                  << creaturesLeftOut << " \"Quenvik\" elements skipped: a level holds at most " << Map::creatureLimit
                  << " creatures\n";
    }
}

void MapLoader::loadSection(const TiXmlElement* first, bool images) {
    // Ground blocks are triangulated as they are built: a map of a million takes
    // minutes, and a quit asked for meanwhile leaves the level unbuilt.
    for (const TiXmlElement* element = first; element != nullptr && !vexl::quitPending();
         element = element->NextSiblingElement()) {
        if (images) {
            loadImage(*element);
        } else {
            // The result can be dropped because the creator has already put the object into one of
            // the map's lists. The pointer matters to createSwitch(), which collects it as a
            // target.
            createEntity(*element);
        }
    }
}

// Has to be asked before a DrawableImage is constructed. The kind is the element's own name for
// loadImage(), and a file path or "environment" for createDrawableImage().
bool MapLoader::drawable(const std::string& elementName, const std::string& kind) const {
    if (SpineEntity::hasSkeleton(kind)) {
        return true;
    }
    // No skeleton for the kind: building it would throw and end the level.
    reportSkipped(currentFile, elementName, "no skeleton for its kind \"" + kind + "\"");
    return false;
}

// Picks the creator by element name. Null means that nothing was built as an entity: the name is
// unknown, the element was refused, or it made an image. Unknown names pass without a message.
Entity* MapLoader::createEntity(const TiXmlElement& element) {
    const std::string name = element.Value();
    if (name == "Quenvik") {
        return createQuenvik(element);
    }
    if (name == "Box") {
        return createBox(element);
    }
    if (name == "AreaConstraint") {
        return createAreaConstraint(element);
    }
    if (name == "Goal") {
        return createHome(element);
    }
    if (name == "BombDoor") {
        return createBombDoor(element);
    }
    if (name == "Key" || name == "Lock") {
        return createKeyOrLock(element, name == "Lock");
    }
    if (name == "Bomb") {
        return createBomb(element);
    }
    if (name == "Spawner") {
        return createSpawner(element);
    }
    if (name == "Trampoline") {
        return createTrampoline(element);
    }
    if (name == "Accelerator" || name == "GreenSlime" || name == "NoJump") {
        return createArea(element, name);
    }
    // Both names share one creator, which looks at the element name again because their keys and
    // defaults differ.
    if (name == "Switch" || name == "Schalter") {
        return createSwitch(element);
    }
    if (name == "Door") {
        return createDoor(element);
    }
    if (name == "MovingBox") {
        return createMovingBox(element);
    }
    // Covers a whole group of names and returns null for the others, so the search goes on below.
    // A hazard that was refused also falls through, but its name matches none of the remaining
    // cases.
    if (Entity* object = createHazard(element, name)) {
        return object;
    }
    if (name == "Trophy") {
        return createTrophy(element);
    }
    if (name == "DrawableImage") {
        createDrawableImage(element);
        // An image joins an image list and not the entities, so null is returned and a switch
        // cannot have it as a target.
        return nullptr;
    }
    return nullptr;
}

// Each branch reads its own keys and constructs one object; the common end adds it to the
// entities. A refused element returns early, before anything has been allocated.
Entity* MapLoader::createHazard(const TiXmlElement& element, const std::string& name) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    Entity* object = nullptr;
    if (name == "Portal") {
        std::int32_t x2 = 0;
        std::int32_t y2 = 0;
        if (!AttributeReader(currentFile).integer("x1", x).integer("y1", y).integer("x2", x2).integer("y2", y2).read(element)) {
            return nullptr;
        }
        object = new Portal(x, y, x2, y2);
    } else if (name == "SmallPortal" || name == "ToNormal") {
        std::string type;
        if (!AttributeReader(currentFile).integer("x", x).integer("y", y).text("type", type).read(element)) {
            return nullptr;
        }
        object = new SmallPortal(x, y, type);
    } else if (name == "BanBan" || name == "HerpDerp" || name == "Shark") {
        // Without a "range" attribute the enemy's constructor receives -1.
        std::int32_t range = -1;
        if (!AttributeReader(currentFile).integer("x", x).integer("y", y).integer("range", range).read(element)) {
            return nullptr;
        }
        // The three classes need the casts, since the conditional operator finds no common type
        // for pointers to sibling classes.
        MovingEnemy* enemy = name == "BanBan"     ? static_cast<MovingEnemy*>(new BanBan(x, y, range))
                             : name == "HerpDerp" ? static_cast<MovingEnemy*>(new HerpDerp(x, y, range))
                                                  : static_cast<MovingEnemy*>(new Shark(x, y, range));
        enemy->map = &map;
        object = enemy;
    } else if (name == "Spikes") {
        std::int32_t width = 64;
        if (!AttributeReader(currentFile).integer("x", x).integer("y", y).integer("width", width).read(element)) {
            return nullptr;
        }
        object = new Spike(x, y, width);
    } else if (name == "Firetrap") {
        std::int32_t on = 150;
        std::int32_t off = 150;
        if (!AttributeReader(currentFile).integer("x", x).integer("y", y).integer("on", on).integer("off", off).read(element)) {
            return nullptr;
        }
        auto* trap = new Firetrap(x, y);
        trap->on = on;
        trap->off = off;
        // Takes map.sounds as it stands during the load; assigning another value to it later does
        // not reach this trap.
        trap->sounds = map.sounds;
        object = trap;
    } else {
        using Make = Entity* (*)(std::int32_t, std::int32_t);
        // One row for each pick-up that needs just a position. The lambdas capture nothing, so
        // they convert to plain function pointers, and their return type turns the different
        // classes into Entity*. Another pick-up of this sort takes one more row.
        static const std::pair<std::string_view, Make> pickUps[] = {
            {"AirTank", [](std::int32_t px, std::int32_t py) -> Entity* { return new AirTank(px, py); }},
            {"Alcohol", [](std::int32_t px, std::int32_t py) -> Entity* { return new Alcohol(px, py); }},
            {"Burger", [](std::int32_t px, std::int32_t py) -> Entity* { return new Burger(px, py); }},
            {"ClubMate", [](std::int32_t px, std::int32_t py) -> Entity* { return new ClubMate(px, py); }},
            {"Pogostick", [](std::int32_t px, std::int32_t py) -> Entity* { return new PogoStick(px, py); }},
            {"Salad", [](std::int32_t px, std::int32_t py) -> Entity* { return new Salad(px, py); }},
            {"SexUp", [](std::int32_t px, std::int32_t py) -> Entity* { return new SexUp(px, py); }},
        };
        for (const auto& [elementName, make] : pickUps) {
            if (name == elementName) {
                // Read inside the match, so an element of unknown name is not checked and cannot
                // cause a message about its numbers.
                if (!AttributeReader(currentFile).integer("x", x).integer("y", y).read(element)) {
                    return nullptr;
                }
                object = make(x, y);
            }
        }
    }
    if (object) {
        map.entities.push_back(object);
    }
    return object;
}

// The element's name serves three times: as the skeleton to look for, as the kind passed to the
// image and as the key into the frame table.
void MapLoader::loadImage(const TiXmlElement& element) {
    const std::string kind = element.Value();
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t mirroredH = 0;
    std::int32_t mirroredV = 0;
    bool background = true;
    std::string skin;
    double z = 50.0;
    // "width" and "height" are read and have no effect: the kind gives the size.
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("width", width)
        .integer("height", height)
        .integer("mirrored_h", mirroredH)
        .integer("mirrored_v", mirroredV)
        .flag("background", background)
        .text("skin", skin)
        .real("z", z)
        .read(element)) {
        return;
    }
    if (!drawable(kind, kind)) {
        return;
    }
    // A kind that has a skeleton but no row in the table goes on with a size and offsets of zero,
    // and its y is then not shifted below.
    const ImageFrame frame = imageFrame(kind);
    auto* image = new DrawableImage(kind, skin, 1, frame.xOffset, frame.yOffset, frame.width, frame.height, 1.0, z);
    // The image is placed one frame height below the y in the file: a "tree" with y = 100 has a
    // height of 150 and is set to y = 250.
    image->setPosition(x, y + frame.height);
    // Mirroring flips the sign of one axis and keeps the scale the image came with. The second
    // block reads the scale again, so with both attributes set both signs end up flipped.
    if (mirroredH != 0) {
        const zr_Vector2 scale = image->getScale();
        image->setScale(-scale.x, scale.y);
    }
    if (mirroredV != 0) {
        const zr_Vector2 scale = image->getScale();
        image->setScale(scale.x, -scale.y);
    }
    (background ? map.backgroundImages : map.foregroundImages).push_back(image);
}

// Two forms exist, and "file_name" wins if both are given. Without it "image_name" has to be
// "left" or "right"; anything else builds nothing and prints nothing.
void MapLoader::createDrawableImage(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::int32_t frames = 1;
    double animationSpeed = 1.0;
    bool background = true;
    std::string imageName;
    std::string fileName;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("width", width)
        .integer("height", height)
        .integer("x_offset", xOffset)
        .integer("y_offset", yOffset)
        .integer("frames", frames)
        .real("animation_speed", animationSpeed)
        .flag("background", background)
        .text("image_name", imageName)
        .text("file_name", fileName)
        .read(element)) {
        return;
    }
    const double depth = 55.0;
    DrawableImage* image = nullptr;
    if (!fileName.empty()) {
        // Relative to the data folder, like every other path of the level.
        const Mappack* pack = Game::exists() ? Game::instance().currentMappack : nullptr;
        std::string folder = "xml/" + (pack ? pack->path : std::string());
        // The string starts with "xml/" and so is not empty, which back() requires. A pack path of
        // "abc" gives "xml/abc/"; with no pack the folder stays "xml/" and gets no second slash.
        if (folder.back() != '/') {
            folder += '/';
        }
        const std::string file = folder + fileName;
        if (!drawable(element.Value(), file)) {
            return;
        }
        image = new DrawableImage(file, frames, xOffset, yOffset, width, height, animationSpeed, depth);
        // The position from the file is written as it is, without the frame height that
        // loadImage() adds.
        image->x = static_cast<float>(x);
        image->y = static_cast<float>(y);
    } else if (imageName == "left" || imageName == "right") {
        // Both names are checked against the one skeleton "environment", not against a skeleton of
        // their own.
        if (!drawable(element.Value(), "environment")) {
            return;
        }
        image = new DrawableImage(imageName, x, y, depth);
    } else {
        return;
    }
    (background ? map.backgroundImages : map.foregroundImages).push_back(image);
}

Entity* MapLoader::createTrophy(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!AttributeReader(currentFile).integer("x", x).integer("y", y).read(element)) {
        return nullptr;
    }
    // The trophy records live in the statistics; without them a trophy element builds nothing.
    if (map.statistics == nullptr) {
        return nullptr;
    }
    // The default name first; then every "name" attribute, a name without a
    // record keeping the earlier match.
    const TrophyList& trophies = map.statistics->trophies;
    // Stands in when no "name" attribute matches a record. If this record is absent too, the
    // pointer stays null and the element is dropped below.
    std::shared_ptr<Trophy> trophy = trophies.find("Error Trophy");
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
        if (std::string_view(a->Name()) == "name") {
            if (std::shared_ptr<Trophy> named = trophies.find(a->Value())) {
                trophy = std::move(named);
            }
        }
    }
    if (!trophy) {
        return nullptr;
    }
    auto* pickUp = new TrophyEntity(x, y, std::move(trophy));
    map.entities.push_back(pickUp);
    return pickUp;
}

Entity* MapLoader::createQuenvik(const TiXmlElement& element) {
    // Asked before the attributes are read: an element beyond the limit is just counted, and its
    // numbers are not checked.
    if (!map.roomForCreature()) {
        ++creaturesLeftOut;
        return nullptr;
    }
    std::string type;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t leader = 0;
    if (!AttributeReader(currentFile).text("type", type).integer("x", x).integer("y", y).integer("leader", leader).read(element)) {
        return nullptr;
    }
    // Nothing is pushed into a list here; the creature comes from the map's own addQuenvik(). The
    // type is lowered first, so "ABC" and "abc" ask for the same one.
    return map.addQuenvik(lowerCase(type), x, y, leader != 0);
}

Entity* MapLoader::createBox(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t seed = 0;
    bool invisible = false;
    // The four sides are on unless the file switches them off with a value that reads as 0.
    bool top = true;
    bool bottom = true;
    bool right = true;
    bool left = true;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("width", width)
        .integer("height", height)
        .flag("invisible", invisible)
        .flag("top", top)
        .flag("bottom", bottom)
        .flag("right", right)
        .flag("left", left)
        .seed("seed", seed)
        .read(element)) {
        return nullptr;
    }
    // Must come before the constructor, which draws its outline from the shared generator: the
    // same seed then gives the same ground on each load. A box without a seed uses 0, and a
    // negative one wraps, -1 becoming 4294967295.
    seedRandom(static_cast<std::uint32_t>(seed));
    // The sides are passed as left, top, right, bottom, which is not the order of the keys above.
    // All are bool, so the compiler would not notice a swap.
    auto* box = new Box(x, y, width, height, left, top, right, bottom, true, "ground.png");
    box->invisible = invisible;
    map.entities.push_back(box);
    return box;
}

Entity* MapLoader::createAreaConstraint(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::int32_t aw = 0;
    std::int32_t ah = 0;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("ax", ax)
        .integer("ay", ay)
        .integer("aw", aw)
        .integer("ah", ah)
        .read(element)) {
        return nullptr;
    }
    // The position (x, y) and the body (ax, ay, aw, ah) are independent of each other. The
    // constraint is returned as an Entity but joins map.constraints, so its body has no part in
    // the level bounds.
    auto* constraint = new AreaConstraint;
    constraint->setPosition(x, y);
    constraint->setBody(std::make_unique<CollisionBox>(ax, ay, aw, ah, Vector2d()));
    map.constraints.push_back(constraint);
    return constraint;
}

// Links both ways: the constraint is built on the creature, and the creature keeps a pointer to
// it. Once constraints have been deleted that pointer is stale, so the link has to be made again,
// as reloadObjects() does. Null and creatures that do not lead are left alone.
void MapLoader::addLeaderConstraint(Quenvik* creature) {
    if (creature == nullptr || !creature->leader) {
        return;
    }
    auto* constraint = new EntityConstraint(creature);
    map.constraints.push_back(constraint);
    creature->leaderConstraint = constraint;
}

Entity* MapLoader::createHome(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string type;
    bool leaderPortal = false;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .text("type", type)
        .flag("leader_portal", leaderPortal)
        .read(element)) {
        return nullptr;
    }
    // The type is handed on exactly as written; it is not lowered as in createQuenvik().
    auto* home = new Home(x, y, type, leaderPortal);
    map.entities.push_back(home);
    return home;
}

Entity* MapLoader::createBombDoor(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 32;
    std::int32_t height = 32;
    std::int32_t seed = 0;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("width", width)
        .integer("height", height)
        .seed("seed", seed)
        .read(element)) {
        return nullptr;
    }
    // Seeded ahead of the constructor as in createBox(), so what it draws from the generator does
    // not depend on the elements before it.
    seedRandom(static_cast<std::uint32_t>(seed));
    auto* block = new BombDoor(x, y, width, height, true, true, true, true, true);
    map.entities.push_back(block);
    return block;
}

Entity* MapLoader::createSwitch(const TiXmlElement& element) {
    const bool lever = std::string_view(element.Value()) == "Switch";
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t dir = 0;
    std::int32_t value = 0;
    // The default follows the element name: a "Switch" without "value2" goes from 0 to 1, the
    // other form gets 0 for both values.
    std::int32_t value2 = lever ? 1 : 0;
    bool oneTime = false;
    std::string color = "blau";
    // The reader is filled in steps because one key differs: "onetime" counts for a "Switch" and
    // "color" for a "Schalter". The wrong one of the two is ignored like any unknown attribute.
    AttributeReader reader(currentFile);
    reader.integer("x", x).integer("y", y).integer("dir", dir).integer("value", value).integer("value2", value2);
    if (lever) {
        reader.flag("onetime", oneTime);
    } else {
        reader.text("color", color);
    }
    if (!reader.read(element)) {
        return nullptr;
    }

    // Held by a unique_ptr while the children are built, so the switch is freed if one of them
    // throws.
    auto sw = std::make_unique<Switch>(x, y, dir, value, value2, lever ? "switch" : "schalter", lever ? "" : color);
    // The "Schalter" form is one-time whatever the file says.
    sw->oneTime = lever ? oneTime : true;
    sw->level = &map;
    // The targets join the level ahead of their switch; a child that builds
    // nothing leaves no slot in the target list.
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Goes back through createEntity(), so a child can be of the same kinds as a top-level
        // element, even a switch with targets of its own. The target list holds plain pointers;
        // the objects themselves sit in the map's lists.
        if (Entity* target = createEntity(*child)) {
            sw->targets.push_back(target);
        }
    }
    map.entities.push_back(sw.get());
    // Released after the push: should the push throw, the unique_ptr still frees the switch. From
    // here on the map's list keeps it.
    return sw.release();
}

Entity* MapLoader::createDoor(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool isOpen = false;
    if (!AttributeReader(currentFile).integer("x", x).integer("y", y).flag("is_open", isOpen).read(element)) {
        return nullptr;
    }
    auto* door = new Door(x, y);
    door->open = isOpen;
    // Set together with `open`, so the door starts with both fields in agreement.
    door->pending = isOpen;
    map.entities.push_back(door);
    return door;
}

Entity* MapLoader::createMovingBox(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double speed = 1.0;
    std::int32_t oneTime = 0;
    std::int32_t oneWay = 0;
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("width", width)
        .integer("height", height)
        .real("speed", speed)
        .integer("onetime", oneTime)
        .integer("oneway", oneWay)
        .read(element)) {
        return nullptr;
    }
    // No reseeding: the outline goes on with the generator's sequence.
    auto platform = std::make_unique<MovingBox>(x, y, width, height, speed, oneTime != 0, oneWay != 0);
    // Children are taken as waypoints in document order, whatever their name. One without
    // attributes is skipped; one with just "x" gets y = 0.
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (child->FirstAttribute() == nullptr) {
            continue;
        }
        std::int32_t wx = 0;
        std::int32_t wy = 0;
        if (!AttributeReader(currentFile).integer("x", wx).integer("y", wy).read(*child)) {
            // A single waypoint out of range refuses the whole platform, and the unique_ptr
            // deletes what was built so far.
            return nullptr;
        }
        platform->addWaypoint(static_cast<float>(wx), static_cast<float>(wy));
    }
    map.entities.push_back(platform.get());
    return platform.release();
}

Entity* MapLoader::createKeyOrLock(const TiXmlElement& element, bool lock) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t colour = 0;
    if (!AttributeReader(currentFile).integer("x", x).integer("y", y).integer("color", colour).read(element)) {
        return nullptr;
    }
    // Casting one branch is enough: the other pointer then converts to Entity* as well.
    Entity* object = lock ? static_cast<Entity*>(new Lock(x, y, colour)) : new Key(x, y, colour);
    map.entities.push_back(object);
    return object;
}

Entity* MapLoader::createBomb(const TiXmlElement& element) {
    // Built before the attributes are read, since its own radius and fuse duration are the
    // defaults. A refused element lets the unique_ptr delete it again.
    auto bomb = std::make_unique<Bomb>(&map);
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Absent (or unreadable) values keep the bomb's own radius and fuse.
    auto timer = static_cast<std::int32_t>(bomb->fuse.duration);
    if (!AttributeReader(currentFile)
        .integer("x", x)
        .integer("y", y)
        .integer("radius", bomb->radius)
        .integer("timer", timer)
        .read(element)) {
        return nullptr;
    }
    // The timer takes a detour through a local variable because the fuse is set through its
    // setter, while the radius above is written straight into the bomb.
    bomb->fuse.setDuration(timer);
    bomb->setPosition(x, y);
    map.entities.push_back(bomb.get());
    return bomb.release();
}

Entity* MapLoader::createSpawner(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!AttributeReader(currentFile).integer("x", x).integer("y", y).read(element)) {
        return nullptr;
    }
    auto* spawner = new Spawner(x, y, &map);
    map.entities.push_back(spawner);
    return spawner;
}

Entity* MapLoader::createTrampoline(const TiXmlElement& element) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double speed = 2.0;
    if (!AttributeReader(currentFile).integer("x", x).integer("y", y).real("speed", speed).read(element)) {
        return nullptr;
    }
    auto* trampoline = new Trampoline(x, y, speed);
    map.entities.push_back(trampoline);
    // The camera shows what lies above a trampoline while a leader bounces on it.
    auto* constraint = new AreaConstraint;
    // A trampoline at (500, 400) puts the constraint at (500, 300). Its area covers x from 400 to
    // 600 and y from 350 to 400, so it ends at the trampoline's own y.
    constraint->setPosition(x, y - 100);
    constraint->setBody(std::make_unique<CollisionBox>(x - 100, y - 50, 200, 50, Vector2d()));
    map.constraints.push_back(constraint);
    return trampoline;
}

Entity* MapLoader::createArea(const TiXmlElement& element, const std::string& name) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 32;
    std::int32_t height = 32;
    double speed = 0.5;
    AttributeReader reader(currentFile);
    reader.integer("x", x).integer("y", y).integer("width", width).integer("height", height);
    // "speed" becomes a key for the accelerator alone; on the other two it is ignored, so even an
    // out-of-range value does not refuse them.
    if (name == "Accelerator") {
        reader.real("speed", speed);
    }
    if (!reader.read(element)) {
        return nullptr;
    }
    Entity* area = nullptr;
    if (name == "Accelerator") {
        area = new Accelerator(x, y, width, height, speed);
    } else if (name == "GreenSlime") {
        area = new GreenSlime(x, y, width, height);
    } else {
        // Stands for whatever is neither of the names above. createEntity() sends three names
        // here, so a fourth one added there would become a NoJump unless it gets its own branch.
        area = new NoJump(x, y, width, height);
    }
    map.entities.push_back(area);
    return area;
}

// Works out the level's bounds from the entities' shapes and sets the camera for the start. It
// needs the finished entity list, so it comes after all sections.
void MapLoader::finishLoading() {
    const CollisionBody* first = nullptr;
    // The bounds start from a real object. Starting from (0, 0) would stretch a level that lies
    // far from the origin all the way back to it.
    for (const Entity* entity : map.entities) {
        if (entity->shape) {
            first = entity->shape.get();
            break;
        }
    }
    // Without a single shape there are no bounds to set, and the camera is left as it is.
    if (first == nullptr) {
        return;
    }
    std::int32_t bx = first->getX();
    std::int32_t by = first->getY();
    // Starts at zero because the loop below meets the first object again: at x = 100 with a width
    // of 50 its right edge 150 exceeds 100 + 0, and bw becomes 50.
    std::int32_t bw = 0;
    std::int32_t bh = 0;
    for (const Entity* entity : map.entities) {
        if (!entity->shape) {
            continue;
        }
        const CollisionBody& s = *entity->shape;
        const std::int32_t sx = s.getX();
        const std::int32_t sy = s.getY();
        const Vector2d size = s.getSize();
        if (sx < bx) {
            // Growing to the left keeps the right edge. With bx = 100 and bw = 50, an object at 40
            // gives bw = 110 and bx = 40, which still ends at 150. The width has to be changed
            // before bx is.
            bw += bx - sx;
            bx = sx;
        } else if (sx + static_cast<std::int32_t>(size.x) > bx + bw) {
            bw = sx + static_cast<std::int32_t>(size.x) - bx;
        }
        // The bottom edge reaches only the top of the lowest object.
        if (sy < by) {
            bh += by - sy;
            by = sy;
        } else if (sy > by + bh) {
            // With by = 100, an object at y = 300 and 64 high gives bh = 200, not 264.
            bh = sy - by;
        }
    }
    // These tight bounds serve the camera calls below and are replaced by the widened ones at the
    // end.
    map.setBody(std::make_unique<CollisionBox>(bx, by, bw, bh, Vector2d()));

    // The level opens zoomed in at the first leader and eases out to the framing; the
    // opening view keeps above the floor of the bounds before their margin.
    Camera& camera = map.camera;
    // The camera takes over the draw scale before the next line resets it; in the other order the
    // opening zoom would be lost.
    camera.zoom = drawScale;
    drawScale = 1.0;
    camera.targetZoom = 1.0;
    const std::vector<Quenvik*> leaders = map.leaders();
    if (!leaders.empty()) {
        camera.viewPosition = Vector2d(leaders.front()->x, leaders.front()->y);
    }
    // The target equals the position, so the opening view has no distance to travel. Without a
    // leader both stay at the camera's present position.
    camera.targetCentre = camera.viewPosition;
    // These calls follow the new zoom and position and come before the bounds are widened, so they
    // see the start values and the tight body.
    camera.updateViewSize();
    camera.keepAboveLevelBottom();

    // Adds 1024 on each side, hence 2048 to each size: bx = 0 and bw = 2000 become -1024 and 4048,
    // with the right edge at 3024.
    map.setBody(std::make_unique<CollisionBox>(bx - 1024, by - 1024, bw + 2048, bh + 2048, Vector2d()));
}

// Empties the map for a full load and counts it as a started level. reloadObjects() does not pass
// through here, so the score, the collected trophy and the count survive a reload.
void MapLoader::clear() {
    if (map.statistics) {
        // Saturating, so the counter stops at its upper limit instead of overflowing.
        map.statistics->levels_started = saturatingAdd(map.statistics->levels_started, 1);
    }
    map.collectedTrophy.reset();
    // Constraints go ahead of the objects, because a leader's constraint is built on a pointer to
    // its creature.
    map.deleteConstraints();
    map.deleteObjects();
    map.deleteImages();
    map.score = 0;
}

// Puts the level's objects back to their state in the file while the creatures live on. The file
// is parsed before anything is deleted, so a failed parse leaves the running level as it was.
void MapLoader::reloadObjects(const std::string& path) {
    TiXmlDocument document;
    if (!parseFile(path, document)) {
        return;
    }
    currentFile = path;
    // No creature may keep a pointer to an item about to be deleted.
    for (Quenvik* creature : map.creatures) {
        // Null for a creature with empty hands. The drop has to happen while the item still
        // exists, that is, before the deletion below.
        if (Collectable* item = creature->getCarried()) {
            item->drop(creature);
        }
    }
    map.deleteLevelObjects();
    map.deleteConstraints();
    map.deleteImages();
    // Passes over the "Quenviks" section; reading it would add a second set of creatures to those
    // kept.
    loadSections(document, true);
    for (Quenvik* creature : map.creatures) {
        // The old constraints are deleted by now, including those of the leaders, and the kept
        // creatures would hold pointers to them. This gives each leader a new one.
        addLeaderConstraint(creature);
    }
    if (!map.entities.empty()) {
        // Computes the bounds afresh for the rebuilt objects and also sets the camera back to its
        // opening view at the first leader.
        finishLoading();
    }
    currentFile.clear();
}
