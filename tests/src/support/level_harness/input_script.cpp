/*
 * Turns the text of an input script into a flat list of steps and actions. read opens the file and
 * hands its stream to parse, which works line by line and throws at the first malformed one, so a
 * caller gets a whole script or none. Blank and comment-only lines are skipped but still counted
 * in the reported line number.
 */
#include "input_script.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

const std::map<std::string, ScriptAction> actionNames = {
    {"left", ScriptAction::Left}, {"right", ScriptAction::Right}, {"stop", ScriptAction::Stop},
    {"jump", ScriptAction::Jump}, {"bark", ScriptAction::Bark},
};

} // namespace

InputScript InputScript::read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("no input script " + file.string());
    }
    return parse(in, file.string());
}

InputScript InputScript::parse(std::istream& in, const std::string& name) {
    InputScript script;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + why);
        };
        std::size_t used = 0;
        int step = 0;
        try {
            step = std::stoi(first, &used);
        } catch (const std::exception&) {
            // The word is not empty here, so a count of 0 fails the check below, as does a partly
            // numeric word: "12x" uses 2 of 3 characters.
            used = 0;
        }
        if (used != first.size() || step < 0) {
            fail("a line starts with its step, a whole number from 0, not '" + first + "'");
        }
        std::string word;
        bool any = false;
        while (words >> word) {
            const auto it = actionNames.find(word);
            if (it == actionNames.end()) {
                fail("unknown action '" + word + "' (left, right, stop, jump, bark)");
            }
            script.lines.push_back({step, it->second});
            any = true;
        }
        if (!any) {
            fail("step " + first + " without an action");
        }
    }
    // LevelHarness::play walks the list once, front to back, and would deliver a smaller step late
    // if it stood behind a larger one.
    std::stable_sort(script.lines.begin(), script.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.step < b.step; });
    return script;
}
