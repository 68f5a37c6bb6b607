/*
 * Carries the player's settings between the fields and XML. load resets the fields, parses the
 * asset text and overwrites those whose attributes are present; save builds a fresh document from
 * the fields and writes it out. Destruction saves too, so the fields must hold their final values
 * by then.
 */
#include "config/config.h"

#include "progression/user_file.h"
#include "zr_util/tinyxml_text.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <tinyxml.h>

#include <cstring>

Config::~Config() {
    save();
}

void Config::load() {
    // Set first, so that each early return below and every absent attribute leaves a defined
    // value, also on a repeated load.
    bgm_muted = false;
    sfx_muted = false;
    input_method = 4;
    vibration_enabled = true;
    bgm_volume = 100;

    const std::string text = vexl::readAsset("xml/persistence/config.xml").str();
    // A static TinyXML setting: it also governs documents parsed later elsewhere in the process.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    zr_parseTinyXml(document, zr_xmlDepthAllowed(text, "xml/persistence/config.xml") ? text : std::string_view());
    if (document.Error()) {
        return;
    }
    const TiXmlNode* root = document.FirstChild("QuenvikConfig");
    if (!root) {
        return;
    }
    // General and Sound are looked up separately, so a missing one does not stop the other;
    // ToElement rules out nodes of another kind with the same value.
    if (const TiXmlNode* general = root->FirstChild("General"); general && general->ToElement()) {
        for (const TiXmlAttribute* a = general->ToElement()->FirstAttribute(); a; a = a->Next()) {
            const std::int32_t value = progression::readDecimal(a->Value());
            if (std::strcmp(a->Name(), "input_method") == 0) {
                input_method = value;
            } else if (std::strcmp(a->Name(), "vibration_enabled") == 0) {
                // Any nonzero number counts as true, so 2 enables vibration just as 1 does.
                vibration_enabled = value != 0;
            }
        }
    }
    if (const TiXmlNode* sound = root->FirstChild("Sound"); sound && sound->ToElement()) {
        for (const TiXmlAttribute* a = sound->ToElement()->FirstAttribute(); a; a = a->Next()) {
            const std::int32_t value = progression::readDecimal(a->Value());
            if (std::strcmp(a->Name(), "sfx_muted") == 0) {
                sfx_muted = value != 0;
            } else if (std::strcmp(a->Name(), "bgm_muted") == 0) {
                bgm_muted = value != 0;
            } else if (std::strcmp(a->Name(), "bgm_volume") == 0) {
                bgm_volume = value;
            }
        }
    }
}

void Config::save() {
    TiXmlDocument document;
    // LinkEndChild hands the node to its parent, which deletes it; the nodes made with new here
    // need no delete.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("QuenvikConfig");
    document.LinkEndChild(root);
    auto* general = new TiXmlElement("General");
    general->SetAttribute("input_method", input_method);
    general->SetAttribute("vibration_enabled", vibration_enabled ? 1 : 0);
    root->LinkEndChild(general);
    auto* sound = new TiXmlElement("Sound");
    sound->SetAttribute("sfx_muted", sfx_muted ? 1 : 0);
    sound->SetAttribute("bgm_muted", bgm_muted ? 1 : 0);
    sound->SetAttribute("bgm_volume", bgm_volume);
    root->LinkEndChild(sound);

    // Printed to memory first, so the file writer receives the whole text in one call.
    TiXmlPrinter printer;
    document.Accept(&printer);
    progression::writeFileReplacing(progression::userFilePath("config.xml"), printer.Str());
}
