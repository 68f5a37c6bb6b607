/*
 * Keeps achievements with their flags and tests them on events. save writes the flags beside each
 * achievement's name to the user's XML file and load reads them back, while notify runs the checks
 * and opens the next goal. Records are applied to objects already in the list, so achievements
 * must be added before load can restore them, and list order decides which one is opened next. The
 * list deletes what it holds.
 */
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
    progression::readNamedRecords<Achievement>(
        document, "QuenvikAchievements", "Achievement", achievements,
        [](Achievement& target, const TiXmlAttribute* first) {
            for (const TiXmlAttribute* a = first; a; a = a->Next()) {
                const bool set = progression::readDecimal(a->Value()) != 0;
                if (std::strcmp(a->Name(), "completed") == 0) {
                    target.completed = set;
                    // A stored 1 ends testing; a stored 0 never brings back an achievement that is
                    // inactive already.
                    if (target.active) {
                        target.active = !set;
                    }
                } else if (std::strcmp(a->Name(), "unlocked") == 0) {
                    target.unlocked = set;
                } else if (std::strcmp(a->Name(), "visible") == 0) {
                    target.visible = set;
                }
            }
        });
}

void AchievementList::save() const {
    const std::string text = progression::entriesText(
        "QuenvikAchievements", "Achievement", achievements.size(), [&](std::size_t i, TiXmlElement& element) {
            const Achievement& achievement = *achievements[i];
            element.SetAttribute("name", achievement.name);
            element.SetAttribute("completed", achievement.completed ? 1 : 0);
            element.SetAttribute("unlocked", achievement.unlocked ? 1 : 0);
            element.SetAttribute("visible", achievement.visible ? 1 : 0);
        });
    progression::writeFileReplacing(progression::userFilePath("achievements.xml"), text);
}

void AchievementList::notify(int eventMask) {
    for (Achievement* achievement : achievements) {
        if (!achievement->active) {
            continue;
        }
        for (int mask : achievement->masks) {
            // Masks are compared as bits: a mask of 3 shares a bit with event 1 as well as with
            // event 3, so it is checked on both.
            if ((mask & eventMask) == 0 || !achievement->check(eventMask)) {
                continue;
            }
            // Takes the first uncompleted entry in list order, even if it is visible already, so
            // one completion opens at most one more.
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
    // Three of seven gives 0.42857 * 10000, cut to 4285, which stands for 42.85 percent.
    return static_cast<std::int32_t>(std::trunc(static_cast<double>(countCompleted()) / size() * 10000.0));
}
