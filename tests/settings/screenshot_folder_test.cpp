// Where screenshots go: XDG_PICTURES_DIR from the environment or user-dirs.dirs, else ~/Pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/play/screenshot.h"
#include "support/test_system.h"

namespace {

// Holds an environment variable's value and puts it back when the scope ends. The value is copied,
// because the pointer from getenv need not outlive a change to the environment. A variable that
// was unset is kept apart from an empty one by the flag, and is unset again through the null
// pointer.
struct SavedVariable {
    const char* name;
    std::string value;
    bool set;
    explicit SavedVariable(const char* n) : name(n), value(std::getenv(n) ? std::getenv(n) : ""), set(std::getenv(n)) {}
    ~SavedVariable() { SetEnvironment(name, set ? value.c_str() : nullptr); }
};

TEST(ScreenshotFolder, FollowsThePicturesFolderOfTheUsersDirectories) {
    // These stand before the first SetEnvironment, so they hold the values from outside the test.
    SavedVariable home("HOME"), config("XDG_CONFIG_HOME"), pictures("XDG_PICTURES_DIR");
    std::string root = MakeTempFolder("vx-pictures-");
    struct Case {
        const char* environment;   // XDG_PICTURES_DIR, null for unset
        const char* userDirs;      // the user-dirs.dirs line, null for no file
        const char* expected;      // with H for the home folder
    } cases[] = {
        {nullptr, nullptr, "H/Pictures/vexmire"},
        {"/shots", nullptr, "/shots/vexmire"},
        {"relative", nullptr, "H/Pictures/vexmire"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "H/Bilder/vexmire"},
        {nullptr, "  XDG_PICTURES_DIR=\"/srv/pics\"  ", "/srv/pics/vexmire"},
        {nullptr, "XDG_PICTURES_DIR=\"$(rm -rf x)\"", "H/Pictures/vexmire"},
        {nullptr, "# XDG_PICTURES_DIR=\"/no\"", "H/Pictures/vexmire"},
        {"/env/wins", "XDG_PICTURES_DIR=\"/file/loses\"", "/env/wins/vexmire"},
    };
    SetEnvironment("HOME", root.c_str());
    SetEnvironment("XDG_CONFIG_HOME", (root + "/conf").c_str());
    std::filesystem::create_directories(root + "/conf");
    for (const Case& c : cases) {
        SetEnvironment("XDG_PICTURES_DIR", c.environment);
        // The file of the case before has to go, or a case with no userDirs would still read it.
        std::filesystem::remove(root + "/conf/user-dirs.dirs");
        if (c.userDirs) std::ofstream(root + "/conf/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.userDirs << "\n";
        std::string expected = c.expected;
        // "H/Bilder/vexmire" becomes root + "/Bilder/vexmire". Absolute paths begin with a slash
        // and stay as they are.
        if (expected[0] == 'H') expected = root + expected.substr(1);
        EXPECT_EQ(ScreenshotFolder(), expected) << (c.userDirs ? c.userDirs : "no user-dirs.dirs");
    }
    SetEnvironment("XDG_PICTURES_DIR", nullptr);
    SetEnvironment("HOME", nullptr);
    SetEnvironment("XDG_CONFIG_HOME", nullptr);
    // With neither a pictures folder nor a home there is nothing to build a path from, and the
    // answer is empty.
    EXPECT_EQ(ScreenshotFolder(), "");
    std::filesystem::remove_all(root);
}

}  // namespace
