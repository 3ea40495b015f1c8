// The Windows side of system.h: the user's known folders, UTF-8 names through the wide calls,
// inputs that are not files, and files replaced in place.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/system.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

// Checks the platform's file calls against the real Windows file system. The fixture makes a fresh
// folder whose name has letters outside ASCII, so paths built from its root also put the UTF-8
// conversion to the test. Results are often confirmed by a second route, the standard library
// given the same path through this helper, so that the calls under test do not vouch for
// themselves. The tests without the fixture look at the user's own folders, the executable's
// folder and the local time.
fs::path FromUtf8(const std::string& path) { return fs::u8path(path); }

class WindowsTempFolder : public ::testing::Test {
protected:
    std::string root;   // UTF-8, with letters outside ASCII in its name
    void SetUp() override {
        std::string base = MakeTempFolder("vx_system_");
        ASSERT_FALSE(base.empty());
        // A hex escape swallows every hex digit after it; here each one is followed by a
        // backslash, a space, the letter r or the end, so the literal needs no splitting.
        root = base + "/J\xc3\xb6rg \xe6\x97\xa5\xe6\x9c\xac";   // "Jörg 日本"
        std::string error;
        // The root does not exist yet, so this one call has to make three levels: the root, deeper
        // and still.
        ASSERT_TRUE(MakeFolders(root + "/deeper/still", false, &error)) << error;
        base_ = base;
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ec;
        fs::remove_all(FromUtf8(base_), ec);
    }
    // Binary mode keeps carriage returns visible to the caller. A file that cannot be opened reads
    // as an empty string.
    std::string Read(const std::string& path) {
        std::ifstream in(FromUtf8(path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    // The folder above root, kept because removing root alone would leave its parent behind.
    std::string base_;
};

}  // namespace

TEST(WindowsFolders, AreTheUsersKnownFoldersWithVexmireInThem) {
    struct Case { const char* what; std::string folder; const char* below; } cases[] = {
        {"settings", SettingsFolder(), "/AppData/Roaming/Vexmire"},
        {"state", StateFolder(), "/AppData/Local/Vexmire"},
        {"pictures", PicturesFolder(), "/Vexmire"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.folder.empty()) << c.what;
        EXPECT_EQ(c.folder.find('\\'), std::string::npos) << c.what << ": " << c.folder;
        const std::string tail = c.below;
        // Without this check a shorter folder would make the subtraction below wrap round and
        // substr throw.
        ASSERT_GE(c.folder.size(), tail.size()) << c.folder;
        EXPECT_EQ(c.folder.substr(c.folder.size() - tail.size()), tail) << c.what;
        // Only the parent has to exist; the last folder may not have been made yet on this
        // machine.
        EXPECT_TRUE(IsFolder(c.folder.substr(0, c.folder.rfind('/')))) << c.what << ": " << c.folder;
    }
}

TEST(WindowsFolders, TheExecutableFolderHoldsThisTest) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(FromUtf8(folder) / "test_platform.exe")) << folder;
    // Compared as paths, not strings, so the kind of slash does not matter.
    EXPECT_EQ(FromUtf8(WorkingFolder()), fs::current_path());
}

TEST_F(WindowsTempFolder, NamesOutsideAsciiGoThroughEveryCall) {
    const std::string file = root + "/r\xc3\xa9glages.ini";   // "réglages.ini"
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(file, "a = 1\r\n", &error)) << error;
    EXPECT_TRUE(NameExists(file));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_TRUE(IsFolder(root + "/deeper/still"));
    InputFile in = OpenInputFile(file);
    ASSERT_NE(in.file, nullptr) << in.why;
    // Five characters and the two of the line ending.
    EXPECT_EQ(in.size, 7);
    // Zero-filled and larger than the file, so the seven bytes read are followed by a terminator
    // for the string comparison.
    char bytes[16] = {};
    // Binary: the carriage return is read as it was written.
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in.file), 7u);
    std::fclose(in.file);
    EXPECT_STREQ(bytes, "a = 1\r\n");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root, &entries, &error)) << error;
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry& e : entries) byName.emplace(e.name, e);
    // The new file and "deeper"; "still" lies one level down and must not be listed.
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_TRUE(byName.at("r\xc3\xa9glages.ini").isFile);
    EXPECT_FALSE(byName.at("deeper").isFile);
}

TEST_F(WindowsTempFolder, AReplacementTakesTheOldFilesPlaceAndLeavesNothingBesideIt) {
    const std::string file = root + "/vexmire.ini";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(file, "old", &error)) << error;
    // A reader holding the old file open does not stop the replacement.
    InputFile reader = OpenInputFile(file);
    ASSERT_NE(reader.file, nullptr) << reader.why;
    ASSERT_TRUE(ReplaceFileAtomically(file, "new text", &error)) << error;
    std::fclose(reader.file);
    EXPECT_EQ(Read(file), "new text");
    // The parent folder is missing: the call must fail with a reason, not create it.
    EXPECT_FALSE(ReplaceFileAtomically(root + "/no-folder/x.ini", "lost", &error));
    EXPECT_FALSE(error.empty());
    // A bare name, in the working folder: the file there is replaced as well.
    const fs::path home = fs::current_path();
    fs::current_path(FromUtf8(root));
    // The result is kept and checked only after the working folder is put back, because a failing
    // ASSERT returns at once and would leave the whole process in the temporary folder.
    const bool bare = ReplaceFileAtomically("vexmire.ini", "by its bare name", &error);
    fs::current_path(home);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(Read(file), "by its bare name");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root, &entries, &error)) << error;
    for (const FolderEntry& e : entries) EXPECT_TRUE(e.name == "vexmire.ini" || e.name == "deeper") << e.name;
}

TEST_F(WindowsTempFolder, InputsThatAreNotFilesAreRefusedWithTheirKind) {
    struct Case { std::string path; bool missing; const char* why; } cases[] = {
        {root + "/deeper", false, "is a folder, not a file"},
        {"NUL", false, "is a device, not a file"},
        {root + "/absent.bin", true, "cannot be read: No such file or directory"},
        {root + "/absent/below.bin", true, "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        InputFile in = OpenInputFile(c.path);
        EXPECT_EQ(in.file, nullptr) << c.path;
        EXPECT_EQ(in.missing, c.missing) << c.path;
        EXPECT_EQ(in.why, c.why) << c.path;
        // A folder and a device need an error number too, although nothing is missing.
        EXPECT_NE(in.error, 0) << c.path;
        if (in.file) std::fclose(in.file);
    }
}

TEST_F(WindowsTempFolder, ANewOutputFileNeverReplacesOneUnlessAsked) {
    const std::string path = root + "/shot.png";
    // Starts as true so that the false expected below must come from the call.
    bool exists = true;
    std::string error;
    std::FILE* f = CreateOutputFile(path, false, &exists, &error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_FALSE(exists);
    std::fputs("first\n", f);
    EXPECT_TRUE(FlushToDisk(f));
    std::fclose(f);
    EXPECT_EQ(Read(path), "first\n");   // no carriage return added
    EXPECT_EQ(CreateOutputFile(path, false, &exists, &error), nullptr);
    EXPECT_TRUE(exists);
    f = CreateOutputFile(path, true, &exists, &error);
    ASSERT_NE(f, nullptr) << error;
    std::fclose(f);
    // Nothing was written the second time, so size 0 shows that the old six bytes were dropped.
    EXPECT_EQ(fs::file_size(FromUtf8(path)), 0u);
}

TEST_F(WindowsTempFolder, AListingGivesWhenEachEntryWasWritten) {
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(root + "/older", "x", &error)) << error;
    ASSERT_TRUE(ReplaceFileAtomically(root + "/newer", "y", &error)) << error;
    const auto now = fs::file_time_type::clock::now();
    // Times are set by hand from one reading of the clock, so the gap is exactly an hour however
    // fast the two files were written.
    fs::last_write_time(FromUtf8(root + "/older"), now - std::chrono::hours(2));
    fs::last_write_time(FromUtf8(root + "/newer"), now - std::chrono::hours(1));
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root, &entries, &error)) << error;
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry& e : entries) byName.emplace(e.name, e);
    EXPECT_EQ(byName.at("newer").modified - byName.at("older").modified, 3600LL * 1000000000);
    // The difference above would also hold with a wrong epoch; comparing with the system clock
    // shows that modified counts nanoseconds from the same start.
    const auto age = std::chrono::system_clock::now().time_since_epoch() -
                     std::chrono::nanoseconds(byName.at("newer").modified);
    EXPECT_LT(std::chrono::abs(age - std::chrono::hours(1)), std::chrono::minutes(5));
    EXPECT_FALSE(ListFolder(root + "/missing", &entries, &error));
    EXPECT_FALSE(error.empty());
}

TEST(WindowsLocalTime, IsTheCalendarOfTheGivenSecond) {
    // The test does not set the time zone: whatever it is, minutes and seconds are the UTC ones
    // for every zone a whole or half hour away, and the date is at most a day off.
    LocalTime t = ToLocalTime(1766677200);   // 2025-12-25 15:40:00 UTC
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.month, 12);
    EXPECT_GE(t.day, 24);
    // At UTC+14, for example, it is already 05:40 on the 26th.
    EXPECT_LE(t.day, 26);
    // Half-hour zones turn 40 into 10; quarter-hour ones give 25 (40 + 45 = 85) or 55 (40 + 15).
    EXPECT_TRUE(t.minute == 40 || t.minute == 10 || t.minute == 25 || t.minute == 55) << t.minute;
    EXPECT_EQ(t.second, 0);
}
