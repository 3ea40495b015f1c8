// What the headless game tests share: where the built data set is, ending a game the way the
// program's exit does, and a game's start in a folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The data set this build generated (loose files and the pack), or "" when there is none: every
// build makes it, so a test that finds none fails rather than checking nothing.
std::filesystem::path BuiltDataSetDir();
// Destroys the game window if there is one, drops the messages it left, and releases what only
// the program's end releases (sprite images and the warp texture).
void EndGameAndRelease();

// The real game ready to start on the built data set, headless: a temporary folder of its own as
// the working directory with the settings file there read and applied, the null devices cleared,
// the clocks set, the warp texture made and the window classes registered. TearDown undoes it all.
class HeadlessGameTest : public ::testing::Test {
protected:
    HeadlessGameTest(const char* folderPrefix, int64_t calendarTime)
        : folderPrefix_(folderPrefix), calendarTime_(calendarTime) {}
    void SetUp() override;
    void TearDown() override;
    // The frame the null display shows now, row after row without the pitch.
    static std::vector<uint8_t> Shown();

    std::filesystem::path folder, home;
    std::string settingsPath;

private:
    const char* folderPrefix_;
    int64_t calendarTime_;
};
