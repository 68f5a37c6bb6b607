/*
 * Reads an atlas description from an asset into a zr_TextureAtlas. The text is fetched, parsed and
 * searched for its atlas element, whose sprite children are then copied into the map. A failure
 * along the way returns early with only the directory filled in, so a size of 0 always comes with
 * an empty sprite map and nobody divides by it.
 */
#include "zr_resource/src/zr_texture_atlas.h"

#include "zr_util/path_info.h"
#include "zr_property/zr_number_text.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <tinyxml.h>

#include <iostream>
#include <stdexcept>

namespace {

// A missing attribute reads as 0, which is how an absent "oW" or "oH" comes to mean not given.
std::int32_t readInt(const TiXmlElement& element, const char* attribute) {
    const char* text = element.Attribute(attribute);
    return text ? zr_NumberText::readInt(text) : 0;
}

std::string readText(const TiXmlElement& element, const char* attribute) {
    const char* text = element.Attribute(attribute);
    return text ? text : "";
}

zr_AtlasSprite readSprite(const TiXmlElement& element) {
    zr_AtlasSprite sprite;
    sprite.name = readText(element, "n");
    sprite.x = readInt(element, "x");
    sprite.y = readInt(element, "y");
    sprite.w = readInt(element, "w");
    sprite.h = readInt(element, "h");
    sprite.oX = readInt(element, "oX");
    sprite.oY = readInt(element, "oY");
    sprite.oW = readInt(element, "oW");
    sprite.oH = readInt(element, "oH");
    sprite.rotated = readInt(element, "r") != 0;
    return sprite;
}

// The first "TextureAtlas" element of the document, at any depth.
const TiXmlElement* findAtlasElement(const TiXmlNode& node) {
    // Goes depth first: the whole subtree of a child is searched before its next sibling.
    for (const TiXmlElement* child = node.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == "TextureAtlas") {
            return child;
        }
        if (const TiXmlElement* found = findAtlasElement(*child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

zr_TextureAtlas loadTextureAtlas(const std::string& path) {
    zr_TextureAtlas atlas;
    atlas.directory = splitPath(path).directory;

    std::string text;
    try {
        text = vexl::readAsset(path).str();
    } catch (const std::runtime_error&) {
        // An absolute name, which the asset reader refuses, reads as a missing file.
    }
    // TinyXML keeps this setting for the whole process, so it is set again before the parse.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    // Text refused by the depth check is parsed as empty, like a missing file; no atlas element is
    // found and the error branch below handles both.
    zr_parseTinyXml(document, zr_xmlDepthAllowed(text, path) ? text : std::string_view());
    const TiXmlElement* root = document.Error() ? nullptr : findAtlasElement(document);
    if (!root) {
        std::cerr << "Couldn't load texture atlas '" << path << "'" << std::endl;
        return atlas;
    }
    const std::int32_t width = readInt(*root, "width");
    const std::int32_t height = readInt(*root, "height");
    if (width == 0 || height == 0) {
        // Texture coordinates divide by the size.
        std::cerr << "Texture atlas '" << path << "' declares a size of " << width << " x " << height << std::endl;
        return atlas;
    }
    atlas.imagePath = readText(*root, "imagePath");
    atlas.width = width;
    atlas.height = height;
    // Visits direct children only; a "sprite" nested deeper is skipped.
    for (const TiXmlElement* element = root->FirstChildElement("sprite"); element;
         element = element->NextSiblingElement("sprite")) {
        zr_AtlasSprite sprite = readSprite(*element);
        atlas.sprites.insert_or_assign(sprite.name, std::move(sprite));
    }
    return atlas;
}
