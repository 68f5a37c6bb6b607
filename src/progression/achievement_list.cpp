#include "progression/achievement_list.h"

#include "progression/achievement.h"
#include "progression/user_file.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

AchievementList::AchievementList() {
    load();
}

AchievementList::~AchievementList() {
    clear();
}

void AchievementList::clear() {
    for (Achievement* achievement : achievements) {
        delete achievement;
    }
    achievements.clear();
}

void AchievementList::load() {
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    if (!progression::loadUserDocument(progression::userFilePath("achievements.xml"), document)) {
        return;
    }
    const TiXmlNode* root = document.FirstChild("QuenvikAchievements");
    if (!root) {
        return;
    }
    for (const TiXmlElement* e = root->FirstChildElement("Achievement"); e;
         e = e->NextSiblingElement("Achievement")) {
        const TiXmlAttribute* first = e->FirstAttribute();
        if (!first || std::strcmp(first->Name(), "name") != 0) {
            continue;
        }
        Achievement* target = nullptr;
        for (Achievement* candidate : achievements) {
            if (candidate->name == first->Value()) {
                target = candidate;
                break;
            }
        }
        if (!target) {
            continue;
        }
        for (const TiXmlAttribute* a = first; a; a = a->Next()) {
            const bool set = progression::readDecimal(a->Value()) != 0;
            if (std::strcmp(a->Name(), "completed") == 0) {
                target->completed = set;
                if (target->active) {
                    target->active = !set;
                }
            } else if (std::strcmp(a->Name(), "unlocked") == 0) {
                target->unlocked = set;
            } else if (std::strcmp(a->Name(), "visible") == 0) {
                target->visible = set;
            }
        }
    }
}

void AchievementList::save() const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("QuenvikAchievements");
    document.LinkEndChild(root);
    for (const Achievement* achievement : achievements) {
        auto* element = new TiXmlElement("Achievement");
        element->SetAttribute("name", achievement->name);
        element->SetAttribute("completed", achievement->completed ? 1 : 0);
        element->SetAttribute("unlocked", achievement->unlocked ? 1 : 0);
        element->SetAttribute("visible", achievement->visible ? 1 : 0);
        root->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    progression::writeFileReplacing(progression::userFilePath("achievements.xml"), printer.Str());
}

void AchievementList::notify(int eventMask) {
    for (Achievement* achievement : achievements) {
        if (!achievement->active) {
            continue;
        }
        for (int mask : achievement->masks) {
            if ((mask & eventMask) == 0 || !achievement->check(eventMask)) {
                continue;
            }
            for (Achievement* next : achievements) {
                if (!next->completed) {
                    next->visible = true;
                    next->unlocked = true;
                    break;
                }
            }
        }
    }
}

std::int32_t AchievementList::countCompleted() const {
    std::int32_t count = 0;
    for (const Achievement* achievement : achievements) {
        count += achievement->completed ? 1 : 0;
    }
    return count;
}

std::int32_t AchievementList::percentComplete() const {
    if (achievements.empty()) {
        return 0;
    }
    return static_cast<std::int32_t>(std::trunc(static_cast<double>(countCompleted()) / size() * 10000.0));
}
