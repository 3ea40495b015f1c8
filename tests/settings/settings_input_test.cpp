// The settings file is opened like every input: a pipe or a device in its place is refused, not waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings.h"

namespace fs = std::filesystem;

TEST(SettingsInput, APipeOrADeviceInThePlaceOfTheFileGivesTheDefaultsWithoutWaiting) {
    char tmpl[] = "/tmp/vx_settings_input_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path folder = tmpl;
    ASSERT_EQ(mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero.ini");
    alarm(20);   // a reader that waits ends the run: a failure, not a hang
    for (const char* name : {"pipe.ini", "zero.ini"}) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(LoadSettings(path.c_str()), -1) << name;
        ASSERT_EQ(SettingsWarnings().size(), 1u) << name;
        // The warning says what stands there instead of a file.
        EXPECT_NE(SettingsWarnings()[0].find(", not a file; using the defaults"), std::string::npos) << SettingsWarnings()[0];
        EXPECT_EQ(settings.video.scale, 1);
    }
    alarm(0);
    EXPECT_EQ(fs::status(folder / "pipe.ini").type(), fs::file_type::fifo) << "left as it was";
    fs::remove_all(folder);
}
