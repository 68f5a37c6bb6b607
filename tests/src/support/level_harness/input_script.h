#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

// What a player does at one level step.
enum class ScriptAction {
    Left,  // hold the steering key to the left (releases the right one)
    Right, // hold the steering key to the right (releases the left one)
    Stop,  // release the steering keys
    Jump,  // press the jump key once
    Bark,  // press the bark key once
};

struct ScriptLine {
    int step = 0; // level step counted from 0 after loading
    ScriptAction action = ScriptAction::Stop;
};

// A recorded input: lines of "<step> <action> [<action>...]", '#' starts a comment.
class InputScript {
public:
    // Throws std::runtime_error naming the file and line of the first fault, or a missing file.
    static InputScript read(const std::filesystem::path& file);
    static InputScript parse(std::istream& in, const std::string& name);

    // In step order; actions of one step keep their written order.
    std::vector<ScriptLine> lines;
};
