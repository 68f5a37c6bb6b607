/*
 * Keeps the player's counters between runs and turns them into texts for display. The constructor
 * reads them from an XML file in the user folder over the member defaults, and save writes the
 * full set back. The trophies, achievements and packs are members that load themselves before the
 * constructor body runs; the completion figure combines trophies and packs. A second pack manager,
 * for downloaded packs, is created only on request.
 */
#include "progression/statistics.h"

#include "game/game.h"
#include "game/global_random.h"
#include "progression/user_file.h"
#include "zr_util/replacing_write.h"

#include <vexl/assets.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Ties an attribute name to the member it fills, so the constructor can store a counter without a
// branch for each. The table serves reading only: a new counter needs an entry here and a line in
// save().
struct CounterField {
    const char* name;
    std::int32_t Statistics::*field;
};

// In the order the file carries them; "first_start", "start_in_fullscreen",
// "voted", "persistence_version" and "onlineScore" are handled apart.
constexpr CounterField counters[] = {
    {"quenviks_killed", &Statistics::quenviks_killed}, {"quenviks_saved", &Statistics::quenviks_saved},
    {"time_played", &Statistics::time_played},         {"points_collected", &Statistics::points_collected},
    {"credits_seen", &Statistics::credits_seen},       {"levels_started", &Statistics::levels_started},
    {"game_started", &Statistics::game_started},       {"bombs_exploded", &Statistics::bombs_exploded},
    {"burgers_eaten", &Statistics::burgers_eaten},     {"buttons_clicked", &Statistics::buttons_clicked},
    {"highest_score", &Statistics::highest_score},     {"persistence_version", &Statistics::persistence_version},
};

// Gives at most six significant digits: 1234567 becomes "1.23457e+06".
std::string formatG(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// The member defaults stand for whatever the file does not supply.
Statistics::Statistics() {
    // A folder that cannot be made is told to the player and the game goes on.
    progression::makeUserFolder(progression::userFilePath("maps/"));
    // A run killed while saving leaves the temporaries of its writes; each is
    // removed only when its own file is written again, which may never come.
    removeStaleTemporaries(progression::userFilePath(""), ".xml");

    // This switch is shared by all TinyXML documents in the process and has to be set before
    // parsing.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    // Without a readable file, as on the first run, the counters stay 0 and first_start stays
    // true.
    if (!progression::loadUserDocument(filePath(), document)) {
        return;
    }
    const TiXmlNode* root = document.FirstChild("QuenvikPersistence");
    const TiXmlNode* general = root ? root->FirstChild("General") : nullptr;
    // FirstChild matches a node's value whatever its kind, so a comment reading just "General"
    // would be found too; ToElement gives null for it.
    if (!general || !general->ToElement()) {
        return;
    }
    for (const TiXmlAttribute* a = general->ToElement()->FirstAttribute(); a; a = a->Next()) {
        const char* key = a->Name();
        const std::int32_t value = progression::readDecimal(a->Value());
        if (std::strcmp(key, "first_start") == 0) {
            first_start = value != 0;
        } else if (std::strcmp(key, "start_in_fullscreen") == 0) {
            start_in_fullscreen = value != 0;
        } else if (std::strcmp(key, "voted") == 0) {
            voted = value != 0;
        } else if (std::strcmp(key, "onlineScore") == 0) {
            // Read from the text itself, since value holds only a whole number. strtod gives 0 for
            // text that is no number but accepts "inf" and "nan", which randomLine has to deal
            // with.
            onlineScore = std::strtod(a->Value(), nullptr);
        } else {
            // A name that is not in the table is ignored, and is gone from the file after the next
            // save.
            for (const CounterField& counter : counters) {
                if (std::strcmp(key, counter.name) == 0) {
                    this->*counter.field = value;
                }
            }
        }
    }
}

Statistics::~Statistics() {
    // Still null if the download list was never asked for, which delete accepts.
    delete downloaded;
    achievements.clear();
}

std::string Statistics::filePath() const {
    return progression::userFilePath("persistence.xml");
}

void Statistics::save() const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    // LinkEndChild hands the node to its parent, so the document frees all of these elements.
    auto* root = new TiXmlElement("QuenvikPersistence");
    document.LinkEndChild(root);
    auto* general = new TiXmlElement("General");
    root->LinkEndChild(general);
    general->SetAttribute("quenviks_killed", quenviks_killed);
    general->SetAttribute("quenviks_saved", quenviks_saved);
    general->SetAttribute("time_played", time_played);
    // Written as 0 whatever the member says: once a file has been saved, later runs no longer
    // count as the first. The member itself keeps its value for the rest of this run.
    general->SetAttribute("first_start", 0);
    general->SetAttribute("start_in_fullscreen", start_in_fullscreen ? 1 : 0);
    general->SetAttribute("voted", voted ? 1 : 0);
    general->SetAttribute("points_collected", points_collected);
    general->SetAttribute("credits_seen", credits_seen);
    general->SetAttribute("levels_started", levels_started);
    general->SetAttribute("game_started", game_started);
    general->SetAttribute("bombs_exploded", bombs_exploded);
    general->SetAttribute("burgers_eaten", burgers_eaten);
    general->SetAttribute("buttons_clicked", buttons_clicked);
    general->SetAttribute("highest_score", highest_score);
    general->SetAttribute("persistence_version", 1);
    general->SetAttribute("onlineScore", formatG(onlineScore));

    // The text is completed in memory first and then handed over in one piece.
    TiXmlPrinter printer;
    document.Accept(&printer);
    progression::writeFileReplacing(filePath(), printer.Str());
}

std::int32_t Statistics::totalPercent() const {
    return std::min(10000, mappacks.averagePercent() * 3 / 4 + trophies.percentFound() / 4);
}

std::string Statistics::completionText() const {
    const std::int32_t total = totalPercent();
    char text[64];
    // The two digits keep the zero of small fractions: a total of 2507 reads "25.07% completed",
    // where a plain %d would give "25.7%".
    std::snprintf(text, sizeof text, "%d.%02d%% completed", total / 100, total % 100);
    return text;
}

MappackManager* Statistics::downloadedPacks() {
    if (!downloaded) {
        // The pointer is set only once the manager is complete. If the list does not parse, the
        // exception passes to the caller and the next call tries again. The manager stays owned by
        // this object.
        downloaded = new MappackManager(vexl::getConfigPath() + "/xml/maps/mappacks_download.xml");
    }
    return downloaded;
}

std::string Statistics::randomLine() const {
    // The order of the test matters: the instance is asked for only when a game exists.
    return randomLine(Game::exists() && Game::instance().arcadeEnabled);
}

std::string Statistics::randomLine(bool arcade) const {
    if (arcade) {
        return "Quenvik Arcade Edition";
    }
    // For values from 0 up, picks 0 to 14 each come from six of the hundred remainders and 15 and
    // 16 from five, so those two are slightly rarer.
    const int pick = globalRandomValue() % 100 % 17;
    const auto n = [](std::int64_t value) { return std::to_string(value); };
    switch (pick) {
    case 0: return "Quenviks killed: " + n(quenviks_killed);
    case 1: return "Quenviks saved: " + n(quenviks_saved);
    // Whole minutes only: 119 shows as 1.
    case 2: return "Time played: " + n(time_played / 60) + " minutes";
    case 3: return "Points collected: " + n(points_collected);
    case 4: return "Levels started: " + n(levels_started);
    case 5: return "Credits seen: " + n(credits_seen) + " times";
    case 6: return "Game started: " + n(game_started) + " times";
    case 7: return "Bombs exploded: " + n(bombs_exploded);
    case 8: return "Burgers eaten: " + n(burgers_eaten);
    case 9: return "Buttons clicked: " + n(buttons_clicked);
    case 10: return "Trophies found: " + n(trophies.countFound()) + "/" + n(trophies.size());
    case 11: return "Pi = 3.14159265";
    case 12: return "zandrelo.example.org";
    case 13: return "Highest score: " + n(highest_score);
    case 14: return "Made by the Zandrelo team";
    case 15: return "Gotta save 'em all!";
    default: {
        // The file may hold any double; the line shows it held within the 64-bit range.
        const double score = std::isfinite(onlineScore) ? std::clamp(onlineScore, -0x1p63, 0x1p63 - 1024.0) : 0.0;
        // Doubles just below 2^63 lie 1024 apart, so the upper bound is the largest one that still
        // fits; converting 2^63 itself would be undefined. Infinities and NaN have become 0, and
        // the cast cuts off the fraction.
        return "Online Score: " + n(static_cast<std::int64_t>(score));
    }
    }
}
