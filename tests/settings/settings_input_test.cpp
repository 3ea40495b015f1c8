// The settings file is opened like every input: a pipe or a device in its place is refused, not waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/settings.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

TEST(SettingsInput, APipeOrADeviceInThePlaceOfTheFileGivesTheDefaultsWithoutWaiting) {
    const fs::path folder = MakeTempFolder("vx_settings_input_");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(MakeNamedPipe((folder / "pipe.ini").string()));
    fs::create_symlink("/dev/zero", folder / "zero.ini");
    SetHangAlarm(20);   // a reader that waits ends the run: a failure, not a hang
    for (const char* name : {"pipe.ini", "zero.ini"}) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(LoadSettings(path.c_str()), -1) << name;
        ASSERT_EQ(SettingsWarnings().size(), 1u) << name;
        // The warning says what stands there instead of a file.
        EXPECT_NE(SettingsWarnings()[0].find(", not a file; using the defaults"), std::string::npos) << SettingsWarnings()[0];
        EXPECT_EQ(settings.video.scale, 1);
    }
    SetHangAlarm(0);
    EXPECT_EQ(fs::status(folder / "pipe.ini").type(), fs::file_type::fifo) << "left as it was";
    fs::remove_all(folder);
}
