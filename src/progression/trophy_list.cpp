/*
 * Holds the trophies the game defines and remembers which the player has found. Names,
 * descriptions and images come from the shipped list; the user file adds only the found flags,
 * matched by trophy name, and so has to be read second. Trophies are handed out as shared
 * pointers, so a flag set by a holder is seen by the counts and by the next save.
 */
#include "progression/trophy_list.h"

#include "progression/user_file.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace progression {

// Changes the given records in place. An entry without "found" leaves the flag alone, and any
// number other than 0 sets it.
void applyFoundFlags(const TiXmlDocument& document, const char* root, const char* entry,
                     const std::vector<Trophy*>& records) {
    readNamedRecords<Trophy>(document, root, entry, records, [](Trophy& record, const TiXmlAttribute* first) {
        for (const TiXmlAttribute* a = first; a; a = a->Next()) {
            if (std::strcmp(a->Name(), "found") == 0) {
                record.found = readDecimal(a->Value()) != 0;
            }
        }
    });
}

// The counterpart of applyFoundFlags: both need the same root and entry names, or the saved flags
// are not found again.
std::string foundFlagsText(const char* root, const char* entry, const std::vector<Trophy*>& records) {
    return entriesText(root, entry, records.size(), [&](std::size_t i, TiXmlElement& element) {
        element.SetAttribute("name", records[i]->name);
        element.SetAttribute("found", records[i]->found ? 1 : 0);
    });
}

} // namespace progression

namespace {

// The plain pointers own nothing and are good only while the list keeps its trophies.
std::vector<Trophy*> records(const std::vector<std::shared_ptr<Trophy>>& trophies) {
    std::vector<Trophy*> plain;
    for (const auto& trophy : trophies) {
        plain.push_back(trophy.get());
    }
    return plain;
}

} // namespace

TrophyList::TrophyList() {
    loadDefinitions();
}

// Appends without clearing, so a second call would list each trophy twice. If the definitions do
// not parse, the list stays empty and the found flags are not read.
void TrophyList::loadDefinitions() {
    TiXmlBase::SetCondenseWhiteSpace(false);
    const std::string text = vexl::readAsset("xml/entities/trophies.xml").str();
    TiXmlDocument document;
    // Text that is nested too deeply is replaced by an empty view and never reaches the parser.
    // Otherwise the view points into text, which has to outlive the parse.
    zr_parseTinyXml(document, zr_xmlDepthAllowed(text, "xml/entities/trophies.xml") ? text : std::string_view());
    if (document.Error()) {
        return;
    }
    if (const TiXmlNode* root = document.FirstChild("QuenvikTrophies")) {
        for (const TiXmlElement* e = root->FirstChildElement("Trophy"); e; e = e->NextSiblingElement("Trophy")) {
            const TiXmlAttribute* first = e->FirstAttribute();
            // The name must be the first attribute; an entry that starts with another one is
            // skipped even if a name follows.
            if (!first || std::strcmp(first->Name(), "name") != 0) {
                continue;
            }
            auto trophy = std::make_shared<Trophy>();
            trophy->name = first->Value();
            // A missing description or image keeps the default text of Trophy.
            for (const TiXmlAttribute* a = first; a; a = a->Next()) {
                if (std::strcmp(a->Name(), "description") == 0) {
                    trophy->description = a->Value();
                } else if (std::strcmp(a->Name(), "image") == 0) {
                    trophy->image = a->Value();
                }
            }
            trophies.push_back(std::move(trophy));
        }
    }
    // Flags can only be applied to trophies that are already in the list.
    loadFound();
}

void TrophyList::loadFound() {
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    if (!progression::loadUserDocument(progression::userFilePath("trophies.xml"), document)) {
        return;
    }
    progression::applyFoundFlags(document, "QuenvikTrophies", "Trophy", records(trophies));
}

// Writes the whole list, with unfound trophies as 0.
void TrophyList::save() const {
    progression::writeFileReplacing(progression::userFilePath("trophies.xml"),
                                    progression::foundFlagsText("QuenvikTrophies", "Trophy", records(trophies)));
}

std::int32_t TrophyList::countFound() const {
    std::int32_t count = 0;
    for (const auto& trophy : trophies) {
        count += trophy->found ? 1 : 0;
    }
    return count;
}

std::int32_t TrophyList::percentFound() const {
    if (trophies.empty()) {
        return 0;
    }
    // In hundredths of a percent, cut off: 3 of 7 gives 4285. The empty list is handled above, as
    // it would divide by zero.
    return static_cast<std::int32_t>(std::trunc(countFound() * 10000.0 / size()));
}

// Names are compared exactly, and the first of several equal ones is returned. The result is the
// list's own trophy, not a copy.
std::shared_ptr<Trophy> TrophyList::find(const std::string& name) const {
    for (const auto& trophy : trophies) {
        if (trophy->name == name) {
            return trophy;
        }
    }
    return nullptr;
}
