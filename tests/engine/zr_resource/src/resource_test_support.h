#pragma once

#include "engine_test_support.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resource_callback_interface.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zr_test {

// Writes every call it hears into a shared journal as "<name>.<call> <record>".
class JournalListener : public zr_ResourceCallbackInterface {
public:
    JournalListener(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}

    void onResourceLoadStarted(zr_BaseResource* r) override { note("started", r); }
    void onResourceUnload(zr_BaseResource* r) override { note("unload", r); }
    void onResourceLoaded(zr_BaseResource* r) override { note("loaded", r); }
    void onResourceUnloaded(zr_BaseResource* r) override { note("unloaded", r); }
    void onResourceLoadFailed(zr_BaseResource* r) override { note("failed", r); }

private:
    void note(const char* call, zr_BaseResource* r) { journal.push_back(name + "." + call + " " + r->name); }

    std::vector<std::string>& journal;
    std::string name;
};

// A data folder of its own with settings, the resource list and the module.
class ResourceFixture : public ::testing::Test {
protected:
    ResourceFixture() {
        zr_Resource::forgetTextureSize();
    }
    ~ResourceFixture() override {
        module.reset();
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
        zr_Resource::forgetTextureSize();
    }

    void writeSettings(const std::map<std::string, std::string>& values) const {
        std::string text = "<Persistence>";
        for (const auto& [key, value] : values) {
            text += "<" + key + ">" + value + "</" + key + ">";
        }
        folder.write("zr_persistence/zr_resource.xml", text + "</Persistence>");
    }
    void writeList(const std::string& entries) const {
        folder.write("resources.xml", "<?xml version=\"1.0\"?>\n<Resources>\n" + entries + "\n</Resources>\n");
    }
    // A skeleton file without attachments.
    void writeSkeleton(const std::string& fileName) const {
        folder.write(fileName + ".json", R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}]})");
    }
    // Settings, then the module, then its list.
    zr_Resource& start() {
        zr_Persistence::instance = new zr_Persistence;
        module = std::make_unique<zr_Resource>();
        module->loadResourceList();
        return *module;
    }
    // Steps the queue, noting its size before each step, until it is empty.
    std::vector<int> drain() {
        std::vector<int> sizes;
        do {
            sizes.push_back(module->getQueueSize());
            module->update();
        } while (sizes.back() != 0);
        return sizes;
    }

    TempWorkingDir folder;
    std::unique_ptr<zr_Resource> module;
    std::vector<std::string> journal;
};

} // namespace zr_test
