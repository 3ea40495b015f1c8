// Resource files: loose files before the pack, the pack's directory rules, buffers and fallbacks.
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "file_writers.h"
#include "platform/system.h"
#include "res/resource_file.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

// One hand-written directory entry: the name's 28 bytes exactly as given, then the offset.
void Entry(Bytes& out, const std::string& name28, int32_t offset) {
    // The field starts as 28 zeros and the copy stops at 28 bytes, so a shorter name ends in NULs
    // while a name of exactly 28 characters has no NUL at all. The tests below rely on that to
    // build an entry whose name never ends.
    Bytes name(28, 0);
    std::memcpy(name.data(), name28.data(), std::min<size_t>(28, name28.size()));
    out.insert(out.end(), name.begin(), name.end());
    // No length is stored: a file ends where the next entry's offset says the following one
    // starts. An entry is 28 + 4 = 32 bytes.
    PutLE32(out, uint32_t(offset));
}

// Makes the 32-byte pack header; another four-character magic gives a pack that must be refused.
// The resize keeps those four bytes and fills the other 28.
Bytes Header(const char* magic = "GWPF") {
    Bytes out(magic, magic + 4);
    out.resize(32, 0xAA);   // reserved bytes are not read
    return out;
}

// Two stored files "A.BIN" (3 bytes) and "B.BIN" (2 bytes), then a zero-length "E.BIN".
Bytes ThreeFilePack() {
    Bytes p = Header();
    // The header and four entries, "END" included, take 32 + 32 * 4 = 160 bytes, so the stored
    // bytes start at offset 160. Neighbouring offsets then give the lengths: 163 - 160 = 3, 165 -
    // 163 = 2 and 165 - 165 = 0.
    int32_t data = 32 + 32 * 4;
    Entry(p, "A.BIN", data);
    Entry(p, "B.BIN", data + 3);
    Entry(p, "E.BIN", data + 5);
    Entry(p, "END", data + 5);
    for (uint8_t b : {1, 2, 3, 4, 5}) p.push_back(b);
    return p;
}

// Gives a test its own folder tree: "work" becomes the current directory, while "exe" and "share"
// are set as the two fallback places for a pack. They start empty, so a test decides which places
// hold data by what it writes there.
class ResourceFile : public ::testing::Test {
protected:
    fs::path root, work;
    fs::path oldCwd;
    void SetUp() override {
        // Saved before anything can fail, because TearDown runs even after a fatal failure in
        // SetUp and goes back to this folder.
        oldCwd = fs::current_path();
        root = MakeTempFolder("vx_res_");
        ASSERT_FALSE(root.empty());
        work = root / "work";
        fs::create_directories(work);
        fs::create_directories(root / "exe");
        fs::create_directories(root / "share");
        fs::current_path(work);
        SetPackFallbackFolders((root / "exe").generic_string().c_str(), (root / "share").generic_string().c_str());
    }
    // The fallback folders and the current directory belong to the whole process, so both are put
    // back for the next test. The process leaves the tree before it is deleted, or its current
    // directory would be one that no longer exists.
    void TearDown() override {
        SetPackFallbackFolders(nullptr, nullptr);
        fs::current_path(oldCwd);
        fs::remove_all(root);
    }
    // A failed ASSERT_TRUE marks the test as failed but returns only from this helper, so the
    // calling test runs on to its next line.
    void Write(const fs::path& path, const Bytes& bytes) { ASSERT_TRUE(WriteWholeFile(path.generic_string(), bytes)); }
    // Loads `name` and returns its bytes, or "null" when the load failed.
    std::string Load(const char* name) {
        // Starts at a length that no test expects, so one the loader did not set cannot pass for a
        // right answer.
        size_t length = 12345;
        // A null buffer of size 0 asks the loader to allocate the memory itself; the caller then
        // owns it and gives it back with std::free.
        uint8_t* p = LoadResourceFile(name, nullptr, 0, &length);
        if (!p) return "null";
        // Built from pointer and length, because the data may hold zero bytes and has no
        // terminator to stop at.
        std::string s(reinterpret_cast<char*>(p), length);
        std::free(p);
        return s;
    }
};

// "B.BIN" shows that the length of the last real file comes from a neighbour that is not a file:
// "E.BIN" and "END" both sit at 165, and 165 - 163 leaves its 2 bytes. "A.BI" checks that a mere
// prefix of a stored name does not match.
TEST_F(ResourceFile, ReadsStoredFilesByDirectoryOrder) {
    Write("VXDATA.GWP", ThreeFilePack());
    EXPECT_EQ(Load("A.BIN"), std::string("\1\2\3"));
    EXPECT_EQ(Load("B.BIN"), std::string("\4\5"));   // the last stored file before "END"
    EXPECT_EQ(Load("a.bin"), "null");                 // names are compared case-sensitively
    EXPECT_EQ(Load("A.BI"), "null");
    EXPECT_EQ(Load("MISSING"), "null");
    EXPECT_EQ(Load("END"), "null");                   // matches the terminator, which has no successor
}

// A null result means failure, so an empty file must still return a pointer that is not null, with
// length 0.
TEST_F(ResourceFile, ZeroLengthStoredFileIsAnEmptyAllocation) {
    Write("VXDATA.GWP", ThreeFilePack());
    size_t length = 99;
    uint8_t* p = LoadResourceFile("E.BIN", nullptr, 0, &length);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, 0u);
    std::free(p);
    // Zero bytes fit a buffer of size 0: the call succeeds, returns the caller's own pointer and
    // leaves the 7 alone.
    uint8_t buffer[1] = {7};
    EXPECT_EQ(LoadResourceFile("E.BIN", buffer, 0), buffer);
    EXPECT_EQ(buffer[0], 7);
}

// The choice is made name by name: a loose "A.BIN" hides the packed one, while "B.BIN" still comes
// from the pack. The loose copy has two bytes instead of three, so a mix of both sources would
// show.
TEST_F(ResourceFile, LooseFileWinsOverThePack) {
    Write("VXDATA.GWP", ThreeFilePack());
    Write("A.BIN", {9, 9});
    EXPECT_EQ(Load("A.BIN"), std::string("\x09\x09"));
    EXPECT_EQ(Load("B.BIN"), std::string("\4\5"));
}

TEST_F(ResourceFile, CallersBufferIsFilledOnlyWhenTheFileFits) {
    Write("VXDATA.GWP", ThreeFilePack());
    Write("LOOSE", {1, 2, 3, 4});
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The 3 bytes land in buffer[2] to buffer[4]. The 0xEE on both sides, at 1 and 5, shows that
    // nothing was written outside the size given.
    EXPECT_EQ(LoadResourceFile("A.BIN", buffer + 2, 3), buffer + 2);
    EXPECT_EQ(buffer[1], 0xEE);
    EXPECT_EQ(buffer[2], 1);
    EXPECT_EQ(buffer[4], 3);
    EXPECT_EQ(buffer[5], 0xEE);
    // The first load left 1, 2, 3 in the buffer, so it is filled again; otherwise the check that
    // refused loads write nothing would mean little.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(LoadResourceFile("A.BIN", buffer, 2), nullptr);   // does not fit: refused, untouched
    EXPECT_EQ(LoadResourceFile("LOOSE", buffer, 3), nullptr);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0xEE);
    // A size equal to the file's length is enough, so the limit is inclusive: 4 bytes fit in 4,
    // where 3 was refused just above.
    EXPECT_EQ(LoadResourceFile("LOOSE", buffer, 4), buffer);
    EXPECT_EQ(buffer[3], 4);
}

TEST_F(ResourceFile, MalformedPacksFailSayingWhatIsDamaged) {
    // Most packs here break a single rule. With two entries the stored bytes start at 32 + 2 * 32
    // = 96, so 96 to 97 is a proper one-byte file. "pack cut short" claims 96 to 200 in a pack of
    // 97 bytes. In the last case the lookup passes over a name without a NUL and reports a plain
    // miss, whereas ReadPackDirectory refuses such an entry outright.
    struct Case { const char* what; Bytes pack; const char* name; const char* reason; } cases[] = {
        {"short header", Bytes{'G', 'W', 'P', 'F', 0, 0}, "A", "damaged (header shorter than 32 bytes)"},
        {"wrong magic", [] { Bytes p = Header("GWPX"); Entry(p, "A", 96); Entry(p, "END", 97); p.push_back(1); return p; }(), "A",
         "damaged (magic is not \"GWPF\")"},
        {"directory ends without END", [] { Bytes p = Header(); Entry(p, "X", 96); return p; }(), "A",
         "damaged (directory ends after 1 entries without \"END\")"},
        {"found entry is the last record", [] { Bytes p = Header(); Entry(p, "A", 64); return p; }(), "A",
         "damaged (directory ends after 1 entries without \"END\")"},
        {"offsets decrease", [] { Bytes p = Header(); Entry(p, "A", 97); Entry(p, "END", 96); p.push_back(1); p.push_back(2); return p; }(), "A",
         "damaged (entry \"A\": offset past the next entry's)"},
        {"pack cut short", [] { Bytes p = Header(); Entry(p, "A", 96); Entry(p, "END", 200); p.push_back(1); return p; }(), "A",
         "damaged (entry \"A\": runs past the end of the pack)"},
        {"negative offset", [] { Bytes p = Header(); Entry(p, "A", -4); Entry(p, "END", 2); return p; }(), "A",
         "damaged (entry \"A\": offset outside the pack)"},
        {"name without NUL never matches", [] { Bytes p = Header(); Entry(p, std::string(28, 'N'), 96); Entry(p, "END", 97); p.push_back(1); return p; }(),
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNN", "found neither in the working directory nor in the pack"},
    };
    // The pack as the system writes paths (backslashes on Windows).
    const std::string path = ShownPath((work / "VXDATA.GWP").generic_string());
    for (const Case& c : cases) {
        Write("VXDATA.GWP", c.pack);
        EXPECT_EQ(Load(c.name), "null") << c.what;
        // The text belongs to the latest load, so it is copied before anything else is loaded. It
        // must name the damage, the pack's full path and the file that was asked for.
        const std::string text = ResourceErrorText();
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(path), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << c.what << ": " << text;
    }
    // The listing gives the same words for the same damage.
    Write("VXDATA.GWP", cases[5].pack);
    // Index 5 is "pack cut short". ReadPackDirectory gives the bare sentence, which the lookup
    // above wraps in "damaged (...)", so a change to the wording has to keep both in step.
    std::FILE* f = std::fopen("VXDATA.GWP", "rb");
    ASSERT_NE(f, nullptr);
    std::string listed;
    // A null list is allowed when just the verdict and the error text are wanted.
    EXPECT_EQ(ReadPackDirectory(f, nullptr, &listed), -1);
    std::fclose(f);
    EXPECT_EQ(listed, "entry \"A\": runs past the end of the pack");
}

// A loose name that exists but cannot be read ends the lookup. The pack holds a good "A.BIN"
// throughout, so falling through to it would return three bytes instead of "null".
TEST_F(ResourceFile, ALooseNameThatCannotBeReadFailsInsteadOfThePack) {
    Write("VXDATA.GWP", ThreeFilePack());
    // The names are relative and land in "work", the current directory. The lambdas run one at a
    // time in the loop, since they all put a different obstacle at the same name.
    struct Case { const char* what; std::function<void()> make; const char* reason; } cases[] = {
        {"a folder", [] { fs::create_directories("A.BIN"); }, "A.BIN in the working directory is a folder"},
        {"a link to nothing", [] { fs::create_symlink("gone", "A.BIN"); }, "A.BIN in the working directory cannot be read: No such file"},
        {"a link to itself", [] { fs::create_symlink("A.BIN", "A.BIN"); }, "cannot be read: Too many levels of symbolic links"},
        {"a pipe", [] { ASSERT_TRUE(MakeNamedPipe("A.BIN")); }, "A.BIN in the working directory is a named pipe (FIFO), not a file"},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(Load("A.BIN"), "null") << c.what;
        EXPECT_NE(std::string(ResourceErrorText()).find(c.reason), std::string::npos) << c.what << ": " << ResourceErrorText();
        // Removes the link itself and not its target, and the folder is empty, so one call clears
        // each kind of obstacle before the next is made.
        fs::remove("A.BIN");
    }
    EXPECT_EQ(Load("A.BIN"), std::string("\1\2\3"));
    // A successful load clears the text that the failures before it left behind.
    EXPECT_STREQ(ResourceErrorText(), "");
    // Permissions hold only for a user other than root.
    Write("A.BIN", {7});
    fs::permissions("A.BIN", fs::perms::none);
    // Root can read the file in spite of its mode, so the refusal is checked only where permission
    // bits count.
    if (PermissionBitsHold()) {
        EXPECT_EQ(Load("A.BIN"), "null");
        EXPECT_NE(std::string(ResourceErrorText()).find("A.BIN in the working directory cannot be read: Permission denied"),
                  std::string::npos) << ResourceErrorText();
    }
}

TEST_F(ResourceFile, APackThatCannotBeReadFailsInsteadOfAnotherPack) {
    // A good pack in a fallback place must never stand in for the one in the working directory.
    Write(root / "exe" / "VXDATA.GWP", ThreeFilePack());
    // Each lambda puts something unusable at the pack's name. The last one creates an empty file
    // and stretches it to one byte past PACK_FILE_MAX, the smallest size that must be refused.
    struct Case { const char* what; std::function<void()> make; std::string reason; } cases[] = {
        {"a folder", [] { fs::create_directories("VXDATA.GWP"); }, "is a folder, not a file"},
        {"a pipe", [] { ASSERT_TRUE(MakeNamedPipe("VXDATA.GWP")); }, "is a named pipe (FIFO), not a file"},
        {"a device", [] { fs::create_symlink("/dev/zero", "VXDATA.GWP"); }, "is a device, not a file"},
        {"a link to nothing", [] { fs::create_symlink("gone", "VXDATA.GWP"); }, "cannot be read: No such file or directory"},
        {"a link to itself", [] { fs::create_symlink("VXDATA.GWP", "VXDATA.GWP"); },
         "cannot be read: Too many levels of symbolic links"},
        {"past the bound", [] { std::fclose(std::fopen("VXDATA.GWP", "wb")); fs::resize_file("VXDATA.GWP", PACK_FILE_MAX + 1); },
         "is " + std::to_string(PACK_FILE_MAX + 1) + " bytes, more than the " + std::to_string(PACK_FILE_MAX) +
             " a pack may have"},
    };
    SetHangAlarm(20);   // a pipe that is waited on ends the run: a failure, not a hang
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(Load("A.BIN"), "null") << c.what;
        // The whole text is compared here, not a part of it, so any change to the wording of a
        // pack failure shows up in this test.
        const std::string expected = "A.BIN: the pack " + (work / "VXDATA.GWP").generic_string() + " " + c.reason;
        EXPECT_EQ(ResourceErrorText(), expected) << c.what;
        EXPECT_EQ(FoundPackPath(), "VXDATA.GWP") << c.what << ": the data is there, not missing";
        // Clears the name for the next case; after the last one it also leaves the working
        // directory without a pack, which the fallback check below the loop needs.
        fs::remove("VXDATA.GWP");
    }
    SetHangAlarm(0);
    EXPECT_EQ(Load("A.BIN"), std::string("\1\2\3"));   // with none there, the fallback
    Write("VXDATA.GWP", ThreeFilePack());
    fs::permissions("VXDATA.GWP", fs::perms::none);
    // The good pack beside the program is still there, so an unreadable pack that was skipped
    // would give three bytes and not "null".
    if (PermissionBitsHold()) {
        EXPECT_EQ(Load("A.BIN"), "null");
        EXPECT_NE(std::string(ResourceErrorText()).find("cannot be read: Permission denied"), std::string::npos)
            << ResourceErrorText();
    }
}

// The bound follows from the file's kind, which the extension decides, and anything not recognised
// counts as a data file. It must hold for loose and packed files alike, with the same wording
// after the place.
TEST_F(ResourceFile, AFilePastTheBoundOfItsKindIsRefusedUnread) {
    // Sparse files: their size is there, the disk is not used.
    struct Case { const char* name; size_t bound; const char* kind; } cases[] = {
        {"LEVEL01.FMP", LEVEL_FILE_MAX, "a level file"},
        {"ROBOT.GFX", SHEET_FILE_MAX, "a sprite sheet"},
        {"ARB11I.FNT", FONT_FILE_MAX, "a font"},
        {"VXM01.WAV", SOUND_FILE_MAX, "a sound"},
        {"OTHER.BIN", OTHER_DATA_FILE_MAX, "a data file"},
    };
    for (const Case& c : cases) {
        const std::string over = "is " + std::to_string(c.bound + 1) + " bytes, more than the " +
                                 std::to_string(c.bound) + " " + c.kind + " may have";
        // Loose.
        Write(c.name, {});
        // One byte past the bound is the smallest size to refuse. Cut to 3 bytes, the same file
        // loads as three zeros, so the size was the reason and not the name.
        fs::resize_file(c.name, c.bound + 1);
        EXPECT_EQ(Load(c.name), "null") << c.name;
        EXPECT_EQ(ResourceErrorText(), std::string(c.name) + " in the working directory " + over);
        fs::resize_file(c.name, 3);
        EXPECT_EQ(Load(c.name), std::string(3, '\0')) << c.name << " within its bound";
        // The loose file has to go first, or it would win over the stored one and the pack would
        // not be tried.
        fs::remove(c.name);
        // Stored in the pack: the directory says how long it is.
        Bytes pack = Header();
        Entry(pack, c.name, 96);
        // The entry runs from 96 to 96 + bound + 1, which makes it bound + 1 bytes long. That sum
        // has to fit an int32_t and stay within PACK_FILE_MAX, or another refusal would come
        // first.
        Entry(pack, "END", int32_t(96 + c.bound + 1));
        Write("VXDATA.GWP", pack);
        // The pack is stretched to the length its directory claims; left at 96 bytes it would be
        // refused as running past its end.
        fs::resize_file("VXDATA.GWP", 96 + c.bound + 1);
        EXPECT_EQ(Load(c.name), "null") << c.name;
        EXPECT_EQ(ResourceErrorText(), std::string(c.name) + " in the pack " + ShownPath((work / "VXDATA.GWP").generic_string()) + " " + over);
        fs::remove("VXDATA.GWP");
    }
}

// With no pack in any place the text says "in a pack"; when one was opened and lacks the name it
// says "in the pack" instead.
TEST_F(ResourceFile, NoLooseFileAndNoPackFails) {
    EXPECT_EQ(Load("A.BIN"), "null");
    EXPECT_NE(std::string(ResourceErrorText()).find("A.BIN was found neither in the working directory nor in a pack"),
              std::string::npos) << ResourceErrorText();
}

TEST_F(ResourceFile, FallbackPacksOnlyWhenTheWorkingDirectoryHasNeither) {
    // Both packs store a one-byte "A.BIN" at offset 96, 'x' beside the program and 's' in the
    // shared folder, so the byte returned tells which pack was read.
    Bytes beside = Header(), installed = Header();
    Entry(beside, "A.BIN", 96);
    Entry(beside, "END", 97);
    beside.push_back('x');
    Entry(installed, "A.BIN", 96);
    Entry(installed, "END", 97);
    installed.push_back('s');
    // The only pack to be found is a damaged one in the last place, so its damage is reported
    // rather than a plain miss.
    Write(root / "share" / "VXDATA.GWP", Header("XXXX"));
    EXPECT_EQ(Load("A.BIN"), "null");
    EXPECT_NE(std::string(ResourceErrorText()).find("the pack " + ShownPath((root / "share" / "VXDATA.GWP").generic_string()) + " is damaged"),
              std::string::npos) << ResourceErrorText();
    Write(root / "share" / "VXDATA.GWP", installed);
    EXPECT_EQ(Load("A.BIN"), "s");
    Write(root / "exe" / "VXDATA.GWP", beside);
    EXPECT_EQ(Load("A.BIN"), "x");   // beside the executable comes first
    Write("VXDATA.GWP", ThreeFilePack());
    EXPECT_EQ(Load("A.BIN"), std::string("\1\2\3"));
    // A valid pack with no files: "END" comes first and points to 32 + 32 = 64, the end of the
    // file. The name is missing there, and neither fallback is asked although both hold it.
    Bytes other = Header();
    Entry(other, "END", 64);
    Write("VXDATA.GWP", other);
    EXPECT_EQ(Load("A.BIN"), "null");   // a pack in the working directory is final
    fs::remove("VXDATA.GWP");
    // With no pack in the working directory, a loose file there still comes before both fallback
    // packs.
    Write("A.BIN", {'l'});
    EXPECT_EQ(Load("A.BIN"), "l");
}

TEST_F(ResourceFile, WithoutDataTheAdviceNamesEveryPlaceLookedAndWhatToDo) {
    // An empty path means that no place holds a pack.
    EXPECT_EQ(FoundPackPath(), "");
    std::vector<DataPlace> places = PackPlaces();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].folder, ".");
    EXPECT_EQ(places[1].folder, (root / "exe").generic_string());
    EXPECT_EQ(places[2].folder, (root / "share").generic_string());
    std::string advice = MissingDataAdvice();
    // The closing bracket and line break are part of the text searched for, so a place must end
    // its line and a longer path that merely starts the same does not match.
    const std::vector<std::string> named = {"VXDATA.GWP", "the working directory (" + ShownPath(fs::current_path().generic_string()) + ")\n",
                                            "beside the program (" + ShownPath((root / "exe").generic_string()) + ")\n",
                                            "the installed data folder (" + ShownPath((root / "share").generic_string()) + ")\n",
                                            MissingDataRemedy()};
    for (const std::string& expected : named)
        EXPECT_NE(advice.find(expected), std::string::npos) << expected << " in: " << advice;
    // The pack a lookup would read, in the order of the places.
    Write(root / "share" / "VXDATA.GWP", ThreeFilePack());
    // Packs are added from the last place to the first, so each new one must take over from the
    // one before. A pack in the working directory is given by its bare name, the others with their
    // folder.
    EXPECT_EQ(FoundPackPath(), (root / "share" / "VXDATA.GWP").generic_string());
    Write(root / "exe" / "VXDATA.GWP", ThreeFilePack());
    EXPECT_EQ(FoundPackPath(), (root / "exe" / "VXDATA.GWP").generic_string());
    Write("VXDATA.GWP", ThreeFilePack());
    EXPECT_EQ(FoundPackPath(), "VXDATA.GWP");
}

// A folder is named by its own letters (UTF-8 stays UTF-8, on Windows too) without its "." and
// ".." steps, as the system writes paths.
TEST_F(ResourceFile, TheAdviceNamesAFolderByItsLettersWithoutItsSteps) {
    const std::string base = root.generic_string();
    // These folders are not created, so the steps must be worked out from the text alone. Steps
    // above the root stay at the root, a leading ".." is kept because nothing before it can cancel
    // it, a trailing slash goes, and a path that cancels out fully becomes ".".
    struct Case { std::string given, shown; } cases[] = {
        {base + "/J\xc3\xbcrgen/Spiele f\xc3\xbcr mich", base + "/J\xc3\xbcrgen/Spiele f\xc3\xbcr mich"},
        {base + "/J\xc3\xbcrgen/./spiele/../data", base + "/J\xc3\xbcrgen/data"},
        {base + "/a/b/../../c/", base + "/c"},
        {"C:/Spiele/../\xe6\x97\xa5\xe6\x9c\xac", "C:/\xe6\x97\xa5\xe6\x9c\xac"},
        {"/x/../..", "/"},
        {"../a/./b", "../a/b"},
        {"a/..", "."},
    };
    for (const Case& c : cases) {
        SetDataFolder(c.given.c_str());
        const std::string advice = MissingDataAdvice();
        EXPECT_NE(advice.find("the data folder given (" + ShownPath(c.shown) + ")\n"), std::string::npos)
            << c.given << " in: " << advice;
    }
    // TearDown resets the fallback folders but not the data folder, so a test that sets one has to
    // clear it itself.
    SetDataFolder(nullptr);
}

// The listing of a pack, entry by entry, and how its directory ended.
std::vector<PackEntryReport> ListPack(Bytes pack, std::string* unended, size_t fileSize = 0) {
    std::vector<PackEntryReport> got;
    std::string error;
    // mkstemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vx_list_XXXXXX";
    int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    // The descriptor is closed at once because the file is written and read again by name.
    close(fd);
    EXPECT_TRUE(WriteWholeFile(tmpl, pack));
    // A fileSize of 0 keeps the pack's own length; a larger one adds zeros at the end without
    // writing them.
    if (fileSize) fs::resize_file(tmpl, fileSize);
    std::FILE* f = std::fopen(tmpl, "rb");
    // A directory without "END" is no failure for the listing: the call still returns 0 and says
    // how the directory ended through `unended`.
    EXPECT_EQ(ListPackEntries(f, [&](const PackEntryReport& r) { got.push_back(r); }, unended, &error), 0) << error;
    std::fclose(f);
    fs::remove(tmpl);
    return got;
}

TEST(PackDirectory, AListingStopsWhereTheDirectoryRunsIntoTheStoredBytes) {
    std::string unended;
    EXPECT_EQ(ListPack(ThreeFilePack(), &unended).size(), 3u);
    EXPECT_EQ(unended, "");
    // 100 MB of zeros and no "END": every entry would be "" at offset 0, but data starts at 0,
    // so the one entry before it is all a directory can hold (a sparse file: no disk is used).
    std::vector<PackEntryReport> got = ListPack(Header(), &unended, 100u << 20);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "");
    EXPECT_EQ(got[0].problem, "");   // a lookup for "" gets its 0 bytes
    EXPECT_EQ(unended, "the directory runs into the stored bytes of \"\" at offset 0 after 1 entries without \"END\"");
    // A real directory whose "END" was lost: the walk stops at the first file's bytes.
    Bytes lost = Header();
    Entry(lost, "A.BIN", 128);
    Entry(lost, "B.BIN", 131);
    Entry(lost, "C.BIN", 133);
    // Three entries end at 32 + 3 * 32 = 128, just where "A.BIN" starts. The 69 bytes of 'A' from
    // there on are enough for two more 32-byte records, which a walk that did not stop would list
    // as entries.
    lost.resize(128 + 5 + 64, 0x41);
    got = ListPack(lost, &unended);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].length, 2);
    EXPECT_EQ(unended, "the directory runs into the stored bytes of \"A.BIN\" at offset 128 after 3 entries without \"END\"");
    // Without any offset inside the pack, the end of the file ends it.
    Bytes far = Header();
    Entry(far, "A", 1 << 30);
    // An offset of 1 << 30 lies far outside this 64-byte pack, so it cannot mark where the stored
    // bytes begin.
    got = ListPack(far, &unended);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(unended, "directory ends after 1 entries without \"END\"");
}

TEST(PackDirectory, ListsEntriesAndNamesWhatIsWrong) {
    Bytes good = ThreeFilePack();
    std::FILE* f = StreamOfBytes(good.data(), good.size());
    std::vector<PackListing> files;
    std::string error;
    ASSERT_EQ(ReadPackDirectory(f, &files, &error), 0) << error;
    std::fclose(f);
    // "END" closes the directory and is not listed as a file.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "A.BIN");
    EXPECT_EQ(files[0].offset, 160);
    EXPECT_EQ(files[0].length, 3);
    EXPECT_EQ(files[2].length, 0);

    // Unlike a lookup, this reading checks the directory as a whole, so a name without a NUL is an
    // error even though nobody asks for it. In the last case "A" claims 96 to 100 while the pack
    // stops at 96.
    struct Case { Bytes pack; const char* message; } cases[] = {
        {Bytes{'G', 'W'}, "header shorter than 32 bytes"},
        {Header("RIFF"), "magic is not \"GWPF\""},
        {[] { Bytes p = Header(); Entry(p, "A", 64); return p; }(), "directory ends after 1 entries without \"END\""},
        {[] { Bytes p = Header(); Entry(p, std::string(28, 'Q'), 64); return p; }(), "entry 0 has no NUL in its 28-byte name"},
        {[] { Bytes p = Header(); Entry(p, "A", 90); Entry(p, "END", 80); return p; }(), "entry \"A\": offset past the next entry's"},
        {[] { Bytes p = Header(); Entry(p, "A", 96); Entry(p, "END", 100); return p; }(), "entry \"A\": runs past the end of the pack"},
    };
    for (Case& c : cases) {
        std::FILE* m = StreamOfBytes(c.pack.data(), c.pack.size());
        EXPECT_EQ(ReadPackDirectory(m, nullptr, &error), -1) << c.message;
        EXPECT_EQ(error, c.message);
        std::fclose(m);
    }
}

}  // namespace

namespace {

// With a data folder set, loose files and the pack are looked for there alone. "A.BIN" exists both
// in the working directory and in the pack beside the program, yet it is not found until the data
// folder has its own pack.
TEST_F(ResourceFile, ADataFolderReplacesTheWorkingDirectoryAndTheFallbacks) {
    fs::path data = root / "data";
    fs::create_directories(data);
    Write("A.BIN", {7});                          // in the working directory: not looked at
    Write(root / "exe" / "VXDATA.GWP", ThreeFilePack());
    Write(data / "B.BIN", {8, 8});
    SetDataFolder(data.generic_string().c_str());
    EXPECT_EQ(Load("B.BIN"), std::string("\x08\x08"));
    EXPECT_EQ(Load("A.BIN"), "null") << "neither the working directory nor a fallback pack counts";
    EXPECT_NE(std::string(ResourceErrorText()).find("A.BIN was found neither in the data folder " + ShownPath(data.generic_string())),
              std::string::npos) << ResourceErrorText();
    // A folder in the place of a file ends the lookup here too, and the text names the data folder
    // instead of the working directory.
    fs::create_directories(data / "C.BIN");
    EXPECT_EQ(Load("C.BIN"), "null");
    EXPECT_NE(std::string(ResourceErrorText()).find("C.BIN in the data folder " + ShownPath(data.generic_string()) + " is a folder"),
              std::string::npos) << ResourceErrorText();
    Write(data / "VXDATA.GWP", ThreeFilePack());
    EXPECT_EQ(Load("A.BIN"), std::string("\1\2\3"));
    EXPECT_EQ(Load("B.BIN"), std::string("\x08\x08"));   // loose before packed there too
    // Clearing the folder brings the working directory back at once, as the next load shows, and
    // keeps the setting from reaching later tests.
    SetDataFolder(nullptr);
    EXPECT_EQ(Load("A.BIN"), std::string("\x07"));
}

}  // namespace
