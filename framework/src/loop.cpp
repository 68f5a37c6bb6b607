#include "vexl/loop.h"

#include "vexl/app.h"
#include "vexl/finally.h"
#include "vexl/input.h"
#include "vexl/opengl.h"
#include "vexl/window.h"

namespace vexl {

void Window::mainLoop() {
    const Finally releaseWork([this] { currentWork.reset(); });
    while (running) {
        stepFrame();
        // The program ends: a first frame's drawing alone takes a quarter of a
        // second of shader building.
        if (App::quitSignalled()) {
            break;
        }
        draw();
        swapBuffers();
    }
}

void Window::stepFrame() {
    limiter.beginFrame(clock, sleep);
    for (unsigned i = 0; i < limiter.stepsPerFrame; ++i) {
        limiter.countStep();
        vexl::updateInput();
        if (currentWork) {
            currentWork->step();
        }
        // By index: a job added while stepping is first stepped in a later traversal.
        const std::size_t jobCount = jobs.size();
        for (std::size_t j = 0; j < jobCount; ++j) {
            jobs[j]->step();
        }
        if (!running && currentWork) {
            currentWork->handleQuitRequest();
        }
        while (changeWork) {
            changeWork = false;
            currentWork = std::move(nextWork);
            nextWork.reset();
            // An empty work switches to none: the frame shows the hint again.
            if (currentWork) {
                currentWork->onActivate();
            }
        }
    }
}

void Window::draw() {
    if (currentWork) {
        currentWork->draw();
    } else {
        drawNoWorkMessage();
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        jobs[j]->draw();
    }
}

void Window::setWork(std::shared_ptr<Work> work) {
    if (!currentWork) {
        currentWork = std::move(work);
        return;
    }
    nextWork = std::move(work);
    changeWork = true;
}

void Window::drawNoWorkMessage() { print("No work set. Use vexl::setWork", -50, -5); }

void Window::addJob(std::shared_ptr<Job> job) { jobs.push_back(std::move(job)); }

void setWork(std::shared_ptr<Work> work) { windowPointer->setWork(std::move(work)); }

void setWork(Work* work) {
    // Owned before the window is asked for, so a missing window does not leak it;
    // shared_ptr deletes the work itself when it cannot allocate.
    std::shared_ptr<Work> owned(work);
    windowPointer->setWork(std::move(owned));
}

std::shared_ptr<Work> getWork() { return windowPointer->getWork(); }
void addJob(std::shared_ptr<Job> job) { windowPointer->addJob(std::move(job)); }
bool running() { return windowPointer->running; }
bool quitPending() { return App::quitSignalled() || (windowPointer && windowPointer->closeWaiting()); }
void quit() { windowPointer->quit(); }

void cancelQuit() {
    if (windowPointer) {
        windowPointer->cancelQuit();
    }
}

void setStepsPerSecond(unsigned steps) { windowPointer->setStepsPerSecond(steps); }
unsigned getStepsPerSecond() { return windowPointer->getStepsPerSecond(); }
void resetFrameLimiter() { windowPointer->resetFrameLimiter(); }

void App::mainLoop() { windowPointer->mainLoop(); }

} // namespace vexl
