#include "quenvik/quenvik_type.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <tinyxml.h>

#include "vexl/assets.h"
#include "zr_property/zr_number_text.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

namespace {

// Leading blanks and a sign skipped: does a decimal number start here?
bool startsNumber(std::string_view text, bool allowPoint) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) {
        return false;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    if (allowPoint && i < text.size() && text[i] == '.') {
        ++i;
    }
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// The values of a kind file's reals that creatures live with. Beyond them a
// creature's motion leaves Box2D's range (a speed of 1e308 puts every creature
// at NaN), and a radius of 0 builds no body, so the creature hangs at its spawn.
struct RealRange {
    double lowest;
    double highest;
};
constexpr RealRange speedRange{-100.0, 100.0};   // shipped kinds: -1 to 1.5
constexpr RealRange heightRange{-1000.0, 1000.0}; // jump and fall; shipped: up to 20
constexpr RealRange sizeRange{0.01, 2.0};         // body radius in metres; shipped: 0.2 to 0.36

// Whether the number lies within the range; when not, a line names the file and the key.
bool withinRange(const std::string& file, std::string_view key, std::string_view text, double number,
                 RealRange range) {
    if (number >= range.lowest && number <= range.highest) {
        return true;
    }
    std::cerr << "QuenvikType: " << (file.empty() ? std::string("kind document") : file) << ": \"" << key
              << "\" is " << text << ", beyond " << range.lowest << " to " << range.highest
              << "; the value before it stays\n";
    return false;
}

// A double member keeps its value when the text is no number or one beyond the range.
void scanDouble(const std::string& file, std::string_view key, std::string_view text, RealRange range,
                double& member) {
    if (!startsNumber(text, true)) {
        return;
    }
    const double number = zr_NumberText::readDouble(text);
    if (withinRange(file, key, text, number, range)) {
        member = number;
    }
}

// An int member keeps its value when the text is no integer.
void scanInt(std::string_view text, std::int32_t& member) {
    if (startsNumber(text, false)) {
        member = zr_NumberText::readInt(text);
    }
}

std::int32_t leadingInt(std::string_view text) {
    return zr_NumberText::readInt(text);
}

template <class Owner>
using IntField = std::pair<std::string_view, std::int32_t Owner::*>;

// Sets the int field named by key from the value's leading digits; false when no field has that name.
template <class Owner, std::size_t N>
bool setIntField(Owner& owner, const IntField<Owner> (&fields)[N], std::string_view key, std::string_view value) {
    for (const auto& [fieldName, member] : fields) {
        if (key == fieldName) {
            owner.*member = leadingInt(value);
            return true;
        }
    }
    return false;
}

constexpr IntField<QuenvikType> soundFields[] = {
    {"die", &QuenvikType::dieSound},     {"bark", &QuenvikType::barkSound},   {"jump1", &QuenvikType::jump1Sound},
    {"jump2", &QuenvikType::jump2Sound}, {"jump4", &QuenvikType::jump4Sound}, {"goal", &QuenvikType::goalSound},
};

constexpr IntField<QuenvikType> boxFields[] = {
    {"width", &QuenvikType::collisionWidth},
    {"height", &QuenvikType::collisionHeight},
};

constexpr IntField<QuenvikAnimation> animationFields[] = {
    {"frames", &QuenvikAnimation::frames}, {"x_offset", &QuenvikAnimation::x_offset},
    {"y_offset", &QuenvikAnimation::y_offset}, {"width", &QuenvikAnimation::width},
    {"height", &QuenvikAnimation::height},
};

// Table entry filled by a child of "Animations".
std::size_t animationEntry(std::string_view name) {
    static constexpr std::pair<std::string_view, std::size_t> entries[] = {
        {"Stand", 2}, {"Walk", 3}, {"Jump", 5}, {"Die", 6}, {"Fall", 7}, {"Swim", 8}, {"Run", 4},
    };
    for (const auto& [entryName, index] : entries) {
        if (name == entryName) {
            return index;
        }
    }
    return 0;
}

} // namespace

QuenvikType::QuenvikType() {
    setDefaults();
    // A kind made without a file (a creature converted to a kind that has no
    // file, a map naming an unknown kind) takes the plain kind's body box: the
    // reader's default box would hang below the creature's feet.
    collisionWidth = 64;
    collisionHeight = 112;
    collisionOffset = Vector2d(-32, -112);
}

QuenvikType::QuenvikType(const std::string& fileName) : sourceFile("xml/" + fileName) {
    setDefaults();
    std::stringstream stream = vexl::readAsset("xml/" + fileName);
    const std::string content = stream ? stream.str() : std::string();
    TiXmlDocument document;
    zr_parseTinyXml(document, zr_xmlDepthAllowed(content, "xml/" + fileName) ? content : std::string_view());
    if (document.Error()) {
        throw std::runtime_error("Konnte XML Datei nicht laden: " + fileName);
    }
    parseElement(&document);
}

void QuenvikType::setDefaults() {
    name = "quenvik";
    move_speed = 1.0;
    jump_height = 30.0;
    fall_speed = 2.0;
    auto_jump = false;
    walks_trough_wall = false;
    resistant_to_spikes = false;
    size = 0.3f;
    collisionWidth = 32;
    collisionHeight = 64;
    points = 10;
    animations = {};
    animations[0] = {1, 0, 0, 32, 64};
    animations[1] = {2, 0, 0, 32, 64};
    animations[2] = {1, 32, 0, 32, 64};
    animations[3] = {3, 320, 448, 64, 64};
    animations[4] = {2, 0, 0, 32, 64};
    animations[5] = {2, 0, 0, 32, 64};
    jump1Sound = 1;
    jump2Sound = 2;
    jump4Sound = 3;
    dieSound = 5;
    barkSound = 51;
    goalSound = 4;
    water_collision = 2;
    unlimited_breath = false;
    pendingJumpSounds = 0;
}

void QuenvikType::parseElement(const TiXmlNode* node) {
    if (node->ToElement() != nullptr) {
        applyAttributes(node);
        if (node->ValueStr() == "Animations") {
            applyAnimations(node);
        }
    }
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        parseElement(child);
    }
}

void QuenvikType::applyAttributes(const TiXmlNode* node) {
    const TiXmlElement* element = node->ToElement();
    const std::string& tag = element->ValueStr();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        const std::string_view key = a->Name();
        const std::string_view value = a->Value();
        if (tag == "Quenvik") {
            if (key == "name") {
                name = value;
            }
        } else if (tag == "Attributes") {
            if (key == "move_speed") {
                scanDouble(sourceFile, key, value, speedRange, move_speed);
            } else if (key == "jump_height") {
                scanDouble(sourceFile, key, value, heightRange, jump_height);
            } else if (key == "fall_speed") {
                scanDouble(sourceFile, key, value, heightRange, fall_speed);
            } else if (key == "points") {
                scanInt(value, points);
            } else if (key == "water_collision") {
                water_collision = leadingInt(value);
            } else if (key == "unlimited_breath") {
                unlimited_breath = leadingInt(value) != 0;
            } else if (key == "auto_jump") {
                auto_jump = leadingInt(value) != 0;
            } else if (key == "walks_trough_wall") {
                walks_trough_wall = leadingInt(value) != 0;
            } else if (key == "resistant_to_spikes") {
                resistant_to_spikes = leadingInt(value) != 0;
            } else if (key == "size") {
                // The leading number, or 0 for none.
                const double number = zr_NumberText::readDouble(value);
                if (withinRange(sourceFile, key, value, number, sizeRange)) {
                    size = static_cast<float>(number);
                }
            }
        } else if (tag == "Sounds") {
            setIntField(*this, soundFields, key, value);
        } else if (tag == "CollisionBox") {
            if (setIntField(*this, boxFields, key, value)) {
                continue;
            }
            if (key == "xoffset") {
                // Several boxes add up their x offsets; the last y offset wins.
                collisionOffset.x += leadingInt(value);
            } else if (key == "yoffset") {
                collisionOffset.y = leadingInt(value);
            }
        }
    }
}

void QuenvikType::applyAnimations(const TiXmlNode* node) {
    for (const TiXmlElement* child = node->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        QuenvikAnimation& entry = animations[animationEntry(child->ValueStr())];
        for (const TiXmlAttribute* a = child->FirstAttribute(); a != nullptr; a = a->Next()) {
            setIntField(entry, animationFields, a->Name(), a->Value());
        }
    }
}
