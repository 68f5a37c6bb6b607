#pragma once

#include "engine_test_support.h"
#include "progression/user_file.h"

#include <vexl/assets.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh data folder as working directory and a fresh per-user folder inside it.
class ProgressionTest : public ::testing::Test {
protected:
    ProgressionTest() {
        vexl::setConfigPath((data.path() / "user").string() + "/");
        std::filesystem::create_directories(data.path() / "user" / "xml" / "persistence");
        progression::forgetSaveFailure();
        setenv("ZANDRELO_NO_DIALOG", "1", 1); // a failed save tells the player on standard error only
    }
    ~ProgressionTest() override { progression::forgetSaveFailure(); }

    // The configuration folder ends with '/'.
    static std::string userFile(const std::string& relative) {
        return vexl::getConfigPath() + "xml/persistence/" + relative;
    }
    static void writeUser(const std::string& relative, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(userFile(relative)).parent_path());
        std::ofstream(userFile(relative), std::ios::binary) << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    zr_test::TempWorkingDir data;
};

// Makes saving into a folder fail while it lives: the folder becomes read-only
// and, since root writes there anyway, the temporary names of the given files
// are taken by folders. Afterwards the folder takes writes again.
class BlockedFolder {
public:
    BlockedFolder(std::filesystem::path folder, std::initializer_list<std::string> files) : path(std::move(folder)) {
        for (const std::string& file : files) {
            blockers.push_back(path / (file + ".tmp"));
            std::filesystem::create_directory(blockers.back());
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    ~BlockedFolder() {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        for (const std::filesystem::path& blocker : blockers) {
            std::filesystem::remove(blocker);
        }
    }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;

private:
    std::filesystem::path path;
    std::vector<std::filesystem::path> blockers;
};
