/*
 * Holds one hundred numbered eggs as trophies with a found flag. The constructor creates them all
 * before load, since load only applies flags to existing eggs; save writes the flags out, and the
 * destructor deletes the eggs.
 */
#include "progression/egg_list.h"

#include "progression/user_file.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <tinyxml.h>

EggList::EggList() {
    for (int number = 1; number <= 100; ++number) {
        eggs.push_back(createEgg(number));
    }
    load();
}

EggList::~EggList() {
    for (Trophy* egg : eggs) {
        delete egg;
    }
}

Trophy* EggList::createEgg(int number) {
    auto* egg = new Trophy;
    egg->name = std::to_string(number);
    egg->description.clear();
    egg->image = "/gfx/world/egg/0.png";
    return egg;
}

void EggList::load() {
    TiXmlBase::SetCondenseWhiteSpace(false);
    const std::string text = vexl::readAsset("xml/persistence/eggs.xml").str();
    TiXmlDocument document;
    // Text nested too deeply is swapped for an empty view, so the parser never walks it.
    zr_parseTinyXml(document, zr_xmlDepthAllowed(text, "xml/persistence/eggs.xml") ? text : std::string_view());
    // A parse error leaves the found flags as they were.
    if (!document.Error()) {
        progression::applyFoundFlags(document, "QuenvikEggs", "Egg", eggs);
    }
}

void EggList::save() const {
    progression::writeFileReplacing(progression::userFilePath("eggs.xml"),
                                    progression::foundFlagsText("QuenvikEggs", "Egg", eggs));
}

std::int32_t EggList::countFound() const {
    std::int32_t count = 0;
    for (const Trophy* egg : eggs) {
        count += egg->found ? 1 : 0;
    }
    return count;
}
