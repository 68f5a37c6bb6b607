#include "fuzz_targets.h"

#include "engine_test_support.h"
#include "level_fixture.h"

#include "map/map.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace zr_fuzz {
namespace {

// The level of the map tests, kept for the whole run: a headless level with the physics
// world, the creature kinds and the skeletons listed, never drawn.
class FuzzLevel : public zr_test::LevelFixture {
public:
    void TestBody() override {}

    // False when the map is refused.
    bool play(std::string_view text)
    {
        std::filesystem::current_path(dir.path());
        dir.write("xml/maps/fuzz.xml", std::string(text));
        try {
            map->load("xml/maps/fuzz.xml");
        } catch (const std::runtime_error&) {
            return false; // the map's own refusal
        }
        for (int step = 0; step < 300; ++step) {
            clock.advanceMs(16);
            map->update();
            manager().update();
            physics().update();
        }
        map->clear();
        manager().processPending();
        return true;
    }

private:
    zr_test::ManualEngineClock clock;
};

} // namespace

// A level built from the map and stepped for five seconds of game time.
bool runMap(std::string_view input)
{
    static FuzzLevel* level = new FuzzLevel; // lives to the end of the process, as the game's level
    return level->play(input);
}

} // namespace zr_fuzz
