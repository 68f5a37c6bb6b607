#pragma once

#include <cstdint>
#include <vector>

class Achievement;

// The achievements in the order they were added, with the per-user flags of
// "achievements.xml".
class AchievementList {
public:
    // Starts empty, then loads the file into what it holds (nothing yet).
    AchievementList();
    ~AchievementList();
    AchievementList(const AchievementList&) = delete;
    AchievementList& operator=(const AchievementList&) = delete;

    void load();
    // A failure is logged only.
    void save() const;
    // Event masks: 1 a creature died, 3 a level ended. A completed achievement
    // reveals the first uncompleted one of the list.
    void notify(int eventMask);
    void clear();

    std::int32_t countCompleted() const;
    std::int32_t size() const { return static_cast<std::int32_t>(achievements.size()); }
    // Completed share in hundredths of a percent; 0 for an empty list.
    std::int32_t percentComplete() const;

    std::vector<Achievement*> achievements; // owned
};
