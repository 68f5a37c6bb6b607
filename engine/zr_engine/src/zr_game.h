#pragma once

#include "zr_message/src/zr_message_listener.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class zr_Entity;

// The engine's game object: the fixed-step run loop, the order of the engine
// modules within a step, the frame with its loading scene and the pause
// messages. Its static members start and stop the engine modules and read the
// engine clock. The game derives from it.
class zr_Game : public zr_MessageListener {
public:
    using ClockSource = std::function<std::chrono::steady_clock::time_point()>;

    // Needs the engine modules. Reads settings group "zr_game" ("fps",
    // "performance_mode", "loading_scene"), registers the entity creators,
    // builds the loading scene (loading its file, if any, to the end of the
    // load queue) and listens for ZR_MESSAGE_PAUSE and ZR_MESSAGE_RESUME.
    zr_Game();
    // Stops listening and deletes the loading scene (taking it out of the scene).
    ~zr_Game() override;
    zr_Game(const zr_Game&) = delete;
    zr_Game& operator=(const zr_Game&) = delete;

    // ZR_MESSAGE_PAUSE stops drawing until ZR_MESSAGE_RESUME; steps go on.
    void onMessage(const zr_Message& message) override;

    // Whether the run loop ends: the framework's window no longer runs.
    virtual bool shouldQuit();
    // One frame; the loading scene joins the scene while resources are queued
    // and leaves it once a frame finds the queue empty.
    virtual void draw();
    // One fixed step of the engine modules.
    virtual void update();
    // Steps at the fixed rate of the engine clock, catching up every missed
    // step before the next frame (performance mode 3: a frame after every
    // step), until shouldQuit. Sleeps while the next step is more than about
    // 2 ms away. A step that took a quit signal or the window's close is
    // followed by no frame: under software GL a frame of a window another
    // program made huge costs seconds, and nobody sees it.
    virtual void run();
    // The next step becomes due one step length from now: time spent outside
    // the loop is not caught up.
    void resetStepClock();

    // Seconds since the clock's first reading, in whole milliseconds. Never goes
    // backwards.
    static double getTime();
    // Test hook: the source gives "now" in place of the steady clock (an empty
    // source restores it); the next reading takes a new origin.
    static void setClockSource(ClockSource source);

    // Creates the engine modules whose instance is still null (the property
    // traits and the log backends always), in start-up order.
    static void initModules();
    // Deletes the modules that exist, in shut-down order, and nulls them.
    static void shutdownModules();
    // Test hook: told "create <module>" and "delete <module>" as initModules
    // and shutdownModules act, and "step <module>" as update steps one.
    static inline std::function<void(const std::string&)> moduleTrace;

    std::int32_t getPerformanceMode() const { return performanceMode; }
    double getStepLength() const { return stepLength; }
    zr_Entity* getLoadingScene() const { return loadingScene; }
    bool isPausedByMessage() const { return pausedByMessage; }

protected:
    // Shows the finished frame through the framework's buffer swap.
    virtual void present();
    // Waits idle for about the duration.
    virtual void sleepFor(std::chrono::nanoseconds duration);
    // Whether the step just run took a quit signal or the window's close.
    bool quitTaken() const;

    std::int32_t performanceMode = 2;
    double stepLength = 1.0 / 60.0;
    double lastStepTime = 0.0;
    zr_Entity* loadingScene = nullptr; // owned
    bool pausedByMessage = false;
};
