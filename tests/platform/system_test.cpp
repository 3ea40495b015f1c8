// The system layer's decisions: where our folders are, what an input may be, atomic replacement, listings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/read_file.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one set to an empty string, so the destructor
        // removes the first and does not leave it empty.
        had_ = old != nullptr;
        // Copied before the environment changes, since setenv and unsetenv may make the pointer
        // from getenv invalid.
        if (old) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Gives each test a new folder of its own under /tmp and removes it with all it holds, so tests
// can count what is in root without meeting each other's files.
class TempFolder : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name over the X letters in place.
        char tmpl[] = "/tmp/vx_system_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // A test that stops while root is read-only would leave entries that cannot be deleted, so
        // the owner's access is added back first. The error code keeps a failed clean-up from
        // throwing.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // The unnamed stream is closed at the end of the statement, so the text is in the file when
    // this returns. The parent folder must exist already: a failed write is not reported here.
    void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

// A reader that waits for a writer would hang the test: the alarm ends the run instead, which
// fails it.
struct HangGuard {
    // Left at its default, SIGALRM ends the process after 20 seconds. A process has one alarm, so
    // guards must not be nested: the inner destructor would cancel the outer one's alarm.
    HangGuard() { alarm(20); }
    ~HangGuard() { alarm(0); }
};

}  // namespace

// An absolute XDG value wins, even with no HOME. A relative or empty one counts as not set and
// falls back to the folder below HOME, and with neither the answer is an empty string.
TEST(SystemFolders, FollowTheXdgRulesAndIgnoreRelativeValues) {
    struct Case {
        const char *home, *config, *state;
        std::string settings, stateFolder;
    } cases[] = {
        {"/home/p", nullptr, nullptr, "/home/p/.config/vexmire", "/home/p/.local/state/vexmire"},
        {"/home/p", "/cfg", "/st", "/cfg/vexmire", "/st/vexmire"},
        {"/home/p", "relative/cfg", "relative/st", "/home/p/.config/vexmire", "/home/p/.local/state/vexmire"},
        {nullptr, "/cfg", "/st", "/cfg/vexmire", "/st/vexmire"},
        {nullptr, nullptr, nullptr, "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Built anew for each row and undone at the end of it, so no row sees the values of the
        // one before. A null value removes the variable, which differs from the last row's empty
        // strings.
        ScopedEnv home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(SettingsFolder(), c.settings) << (c.home ? c.home : "(no HOME)") << " " << (c.config ? c.config : "-");
        EXPECT_EQ(StateFolder(), c.stateFolder) << (c.home ? c.home : "(no HOME)") << " " << (c.state ? c.state : "-");
    }
}

TEST(SystemFolders, TheExecutableFolderHoldsThisTest) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // Depends on the test program being built under the name test_platform.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "test_platform")) << folder;
    EXPECT_EQ(fs::path(WorkingFolder()), fs::current_path());
}

// Each kind of thing a path can name is made once and opened through the same call. The refusal
// must name the kind of what a link leads to, so the link to the pipe gives the pipe's message.
TEST_F(TempFolder, InputsThatAreNotPlainFilesAreRefusedWithTheirKindWithoutWaiting) {
    Write(root / "plain", "12345");
    fs::create_directory(root / "folder");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink(root / "fifo", root / "link-to-fifo");
    fs::create_symlink("gone", root / "dangling");
    // Points to itself, so following it ends in the system's limit on links.
    fs::create_symlink("loop", root / "loop");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (root / "socket").string();
    // sun_path is a fixed array: the length must be strictly less than its size to leave room for
    // the terminator that strcpy writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // It is bind that makes the socket's name appear in the folder; without it there would be
    // nothing to open.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // "missing" covers a name that is not there, a path that runs through a plain file and a link
    // to nothing. A loop of links is an error but not missing, so a caller can tell an absent file
    // from a broken one.
    struct Case {
        std::string path;
        bool opens, missing;
        const char* why;
    } cases[] = {
        {(root / "plain").string(), true, false, ""},
        {(root / "folder").string(), false, false, "is a folder, not a file"},
        {(root / "fifo").string(), false, false, "is a named pipe (FIFO), not a file"},
        {(root / "link-to-fifo").string(), false, false, "is a named pipe (FIFO), not a file"},
        {"/dev/null", false, false, "is a device, not a file"},
        {"/dev/zero", false, false, "is a device, not a file"},
        {socketPath, false, false, "is a socket, not a file"},
        {(root / "missing").string(), false, true, "cannot be read: No such file or directory"},
        {(root / "plain" / "below").string(), false, true, "cannot be read: Not a directory"},
        {(root / "dangling").string(), false, true, "cannot be read: No such file or directory"},
        {(root / "loop").string(), false, false, "cannot be read: Too many levels of symbolic links"},
    };
    HangGuard guard;
    for (const Case& c : cases) {
        InputFile in = OpenInputFile(c.path);
        EXPECT_EQ(in.file != nullptr, c.opens) << c.path;
        EXPECT_EQ(in.missing, c.missing) << c.path;
        EXPECT_EQ(in.why, c.why) << c.path;
        if (in.file) {
            // Only "plain" opens, so the size is that of its text "12345", and asking for 8 bytes
            // yields 5.
            EXPECT_EQ(in.size, 5);
            char bytes[8] = {};
            EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in.file), 5u);   // reads block as usual once open
            std::fclose(in.file);
        } else {
            // An error number comes with each refusal, those for the wrong kind included.
            EXPECT_NE(in.error, 0) << c.path;
        }
    }
    close(sock);
}

TEST_F(TempFolder, AWholeReadIsRefusedPastItsBoundBeforeAByteIsRead) {
    // Sparse: the size is there, the disk is not used.
    const fs::path big = root / "big";
    Write(big, "");
    // 500 << 20 is 524288000 and the bound 1 << 20 is 1048576, the two numbers in the message
    // expected below.
    fs::resize_file(big, 500u << 20);
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(ReadInputFile(big.string(), 1u << 20, "a test file", &bytes, &why));
    EXPECT_EQ(why, "is 524288000 bytes, more than the 1048576 a test file may have");
    EXPECT_TRUE(bytes.empty());
    // Exactly the bound is still accepted: only a larger file is refused.
    fs::resize_file(big, 1u << 20);
    EXPECT_TRUE(ReadInputFile(big.string(), 1u << 20, "a test file", &bytes, &why)) << why;
    EXPECT_EQ(bytes.size(), 1u << 20);
    bool missing = false;
    // The optional last argument separates a file that is not there from one that is refused.
    EXPECT_FALSE(ReadInputFile((root / "none").string(), 10, "a test file", &bytes, &why, &missing));
    EXPECT_TRUE(missing);
}

TEST_F(TempFolder, MakeFoldersMakesEveryMissingParentWithItsAccess) {
    std::string error;
    const fs::path shared = root / "a" / "b" / "c";
    ASSERT_TRUE(MakeFolders(shared.string(), false, &error)) << error;
    EXPECT_TRUE(fs::is_directory(shared));
    EXPECT_TRUE(MakeFolders(shared.string(), false, &error)) << "an existing folder is fine";
    const fs::path mine = root / "p" / "q";
    // True asks for folders that only the owner can enter. The check below looks at the parent
    // "p", not at "q", since a parent made on the way must be as closed as the folder asked for.
    ASSERT_TRUE(MakeFolders(mine.string(), true, &error)) << error;
    struct stat st;
    ASSERT_EQ(stat((root / "p").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Write(root / "file", "x");
    // A plain file at the end of the path is a failure, unlike a folder that exists already, and
    // it gives the same text as a file in the middle of the path.
    EXPECT_FALSE(MakeFolders((root / "file").string(), false, &error));
    EXPECT_EQ(error, "Not a directory");
    EXPECT_FALSE(MakeFolders((root / "file" / "below").string(), false, &error));
    EXPECT_EQ(error, "Not a directory");
}

TEST_F(TempFolder, AnAtomicReplacementKeepsLinksAndLeavesNothingBesideIt) {
    std::string error;
    const fs::path target = root / "real.ini";
    Write(target, "old");
    fs::create_symlink(target, root / "link.ini");
    // Written through the link: putting a new file at the link's own name would turn the link into
    // a plain file and leave real.ini with its old text.
    ASSERT_TRUE(ReplaceFileAtomically((root / "link.ini").string(), "new text", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "link.ini"));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "new text");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // Write creates the file with 0666 less the umask, so 0644 expects the tests to run with a
    // umask of 022.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // A folder that cannot be written: the old file stays, and no temporary is left.
    if (geteuid() != 0) {
        // Read and execute still let the folder be listed and entered, but no new name can be made
        // in it. Root is not held back by these bits, hence the check around this block.
        fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(ReplaceFileAtomically(target.string(), "lost", &error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        fs::permissions(root, fs::perms::owner_all);
    }
    EXPECT_FALSE(ReplaceFileAtomically((root / "no-folder" / "x.ini").string(), "lost", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // Any further name in root would be a temporary left by one of the replacements above, the
    // failed ones included.
    for (const fs::directory_entry& e : fs::directory_iterator(root))
        EXPECT_TRUE(e.path().filename() == "real.ini" || e.path().filename() == "link.ini") << e.path();
}

TEST_F(TempFolder, AnAtomicReplacementKeepsPermissionsAndWritesThroughALinkToNothing) {
    std::string error;
    const fs::path file = root / "private.ini";
    Write(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(ReplaceFileAtomically(file.string(), "new", &error)) << error;
    // A new file put in the old one's place does not take over its mode by itself; were it not
    // carried over, a private file could become readable by others.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A chain of links, the last pointing to nothing yet, relative to the link's own folder.
    fs::create_directory(root / "dotfiles");
    // Each link is read from its own folder: first.ini leads to dotfiles/second.ini, and
    // "real.ini" there means dotfiles/real.ini, not a file in root or in the working folder.
    fs::create_symlink("dotfiles/second.ini", root / "first.ini");
    fs::create_symlink("real.ini", root / "dotfiles" / "second.ini");
    ASSERT_TRUE(ReplaceFileAtomically((root / "first.ini").string(), "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(root / "first.ini"));
    EXPECT_TRUE(fs::is_symlink(root / "dotfiles" / "second.ini"));
    std::ifstream in(root / "dotfiles" / "real.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "made");
    struct stat st;
    ASSERT_EQ(stat((root / "dotfiles" / "real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(TempFolder, OnlyTheTemporariesOfAReplacementNoLongerWrittenAreRemoved) {
    const fs::path file = root / "vexmire.ini";
    Write(file, "kept");
    // The name to be removed is the file's own name, a dot and six characters. "Writer", "Pipe01"
    // and "Folder" have six as well, so the name alone does not decide: a held lock or another
    // kind keeps them.
    Write(root / "vexmire.ini.aB3dE9", "left by a kill");
    // One another program is writing right now holds its lock.
    Write(root / "vexmire.ini.Writer", "being written");
    int busy = open((root / "vexmire.ini.Writer").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // flock belongs to the open file, not to the process, so a second open of the same name finds
    // it locked even from within this test, which can thus play the other program.
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    // Not ours, or not files: left alone, and a pipe is not waited on.
    Write(root / "vexmire.ini.bak", "x");
    Write(root / "other.ini.aB3dE9", "x");
    ASSERT_EQ(mkfifo((root / "vexmire.ini.Pipe01").c_str(), 0600), 0);
    fs::create_directory(root / "vexmire.ini.Folder");
    RemoveUnfinishedReplacements(file.string());
    // Closing drops the lock, so it must come after the removal; done earlier,
    // "vexmire.ini.Writer" would look abandoned.
    close(busy);
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(root)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"vexmire.ini", "vexmire.ini.Writer", "vexmire.ini.bak", "other.ini.aB3dE9",
                                            "vexmire.ini.Pipe01", "vexmire.ini.Folder"}));
    // Through a link, beside the file it points to.
    fs::create_directory(root / "dotfiles");
    Write(root / "dotfiles" / "real.ini", "x");
    Write(root / "dotfiles" / "real.ini.zzzzzz", "left");
    fs::create_symlink("dotfiles/real.ini", root / "link.ini");
    RemoveUnfinishedReplacements((root / "link.ini").string());
    EXPECT_FALSE(fs::exists(root / "dotfiles" / "real.ini.zzzzzz"));
}

TEST_F(TempFolder, ANewOutputFileNeverReplacesOneUnlessAsked) {
    const fs::path path = root / "shot.png";
    // Starts as true so that the false expected below must have been written by the call.
    bool exists = true;
    std::string error;
    std::FILE* f = CreateOutputFile(path.string(), false, &exists, &error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_FALSE(exists);
    std::fputs("first", f);
    EXPECT_TRUE(FlushToDisk(f));
    std::fclose(f);
    // A null result with exists set means the name was taken, which a caller can tell from other
    // failures.
    EXPECT_EQ(CreateOutputFile(path.string(), false, &exists, &error), nullptr);
    EXPECT_TRUE(exists);
    f = CreateOutputFile(path.string(), true, &exists, &error);
    ASSERT_NE(f, nullptr) << error;
    std::fclose(f);
    // Asking for replacement empties the file at once: "first" is gone although nothing new was
    // written.
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(TempFolder, NamesThatExistIncludeLinksToNothing) {
    Write(root / "file", "x");
    fs::create_symlink("gone", root / "dangling");
    EXPECT_TRUE(NameExists((root / "file").string()));
    // A link to nothing still occupies its name, so NameExists looks at the link itself, while
    // IsFolder below asks about what it leads to.
    EXPECT_TRUE(NameExists((root / "dangling").string()));
    EXPECT_FALSE(NameExists((root / "missing").string()));
    EXPECT_FALSE(NameExists((root / "file" / "below").string()));
    EXPECT_TRUE(IsFolder(root.string()));
    EXPECT_FALSE(IsFolder((root / "file").string()));
    EXPECT_FALSE(IsFolder((root / "dangling").string()));
}

TEST_F(TempFolder, AListingGivesEachEntryItsKindAndWhenItWasWritten) {
    Write(root / "older", "x");
    Write(root / "newer", "y");
    fs::create_directory(root / "sub");
    const auto now = fs::file_time_type::clock::now();
    // Times are set by hand, since two files written one after the other could carry the same
    // stamp.
    fs::last_write_time(root / "older", now - std::chrono::hours(2));
    fs::last_write_time(root / "newer", now - std::chrono::hours(1));
    std::vector<FolderEntry> entries;
    std::string error;
    ASSERT_TRUE(ListFolder(root.string(), &entries, &error)) << error;
    // Just the three made above: the entries "." and ".." are not listed.
    ASSERT_EQ(entries.size(), 3u);
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry& e : entries) byName.emplace(e.name, e);
    EXPECT_TRUE(byName.at("older").isFile);
    EXPECT_FALSE(byName.at("sub").isFile);
    // modified counts nanoseconds: two hours against one hour ago is 3600 seconds times
    // 1000000000.
    EXPECT_EQ(byName.at("newer").modified - byName.at("older").modified, 3600LL * 1000000000);
    EXPECT_FALSE(ListFolder((root / "missing").string(), &entries, &error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(LocalTimes, FollowTheTimeZone) {
    ScopedEnv tz("TZ", "UTC");
    // A changed TZ may not reach the C library's zone data until tzset reads it.
    tzset();
    LocalTime t = ToLocalTime(1766677200);   // 2025-12-25 15:40:00 UTC
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 25);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 40);
    EXPECT_EQ(t.second, 0);
    {
        // In TZ a positive number means west of Greenwich, so 15:40 UTC becomes 5:40 on the same
        // day.
        ScopedEnv west("TZ", "XST10");   // ten hours behind, no summer time
        tzset();
        t = ToLocalTime(1766677200);
        EXPECT_EQ(t.hour, 5);
        EXPECT_EQ(t.day, 25);
    }
    tzset();
}
