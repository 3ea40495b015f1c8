// The vxpack and vxmap command-line tools, run as a person runs them, on hand-built files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "map/map_bytes.h"
#include "png_io.h"
#include "support/test_system.h"

using namespace mapbytes;
namespace fs = std::filesystem;

namespace {

// What one run leaves behind: the status RunCommand gave, and both output streams after TextOf. A
// stream whose file could not be read back stays an empty string.
struct ToolRun {
    int status;
    std::string out, err;
};

// A tool's printed text with the line ends of Windows' text mode read as plain ones.
std::string TextOf(const Bytes& b) {
    std::string text;
    // Only a '\r' directly before a '\n' is dropped, so "a\r\nb" becomes "a\nb" while a lone '\r'
    // stays. The bound check comes first, so a '\r' as the last byte is kept without reading past
    // the end.
    for (size_t i = 0; i < b.size(); ++i)
        if (!(b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n')) text += char(b[i]);
    return text;
}

// Gives each test a fresh folder of its own, so a file one test leaves, such as LEVEL01.FMP,
// cannot be found by another.
class Tools : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = MakeTempFolder("vx_tools_");
        // A fatal failure here makes gtest skip the test's body, so no test writes its files
        // relative to an empty path.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { fs::remove_all(dir); }
    // The tests' own file calls need this full path. The command lines use bare names instead,
    // because Tool runs them inside the folder.
    std::string P(const char* name) { return (dir / name).string(); }
    // Runs a built tool (from `folder`, the build's by default) in the test's folder.
    ToolRun Tool(const std::string& args, const std::string& folder = VX_BINARY_DIR) {
        // The first word is the program and gets the folder put before it. The rest keeps its
        // leading space and goes to the shell as written: "vxpack list A" splits into "vxpack" and
        // " list A". Without a space, substr(0, npos) takes the whole string as the program.
        size_t space = args.find(' ');
        const std::string rest = space == std::string::npos ? "" : args.substr(space);
        std::string cmd = ShellWord(folder + "/" + args.substr(0, space)) + rest + " >out.txt 2>err.txt";
        // The redirections are relative to the test's folder, so each run overwrites the out.txt
        // and err.txt of the run before. A test must not use these two names for its own files,
        // and must keep the returned ToolRun if it needs earlier output.
        ToolRun r{RunCommand(InFolder(dir.string(), cmd)), "", ""};
        Bytes b;
        if (ReadWholeFile(P("out.txt"), &b)) r.out = TextOf(b);
        if (ReadWholeFile(P("err.txt"), &b)) r.err = TextOf(b);
        return r;
    }
};

// A round trip through the tool alone: what create stores, list must describe and extract must
// give back. An empty file and a file from a subfolder are included because their size and stored
// name are the special cases.
TEST_F(Tools, VxpackCreatesListsAndExtracts) {
    WriteWholeFile(P("ROBOT.GFX"), Bytes{1, 2, 3});
    std::fclose(std::fopen(P("EMPTY").c_str(), "wb"));
    fs::create_directories(dir / "sub");
    WriteWholeFile(P("sub/LEVEL01.FMP"), Bytes{9, 8});
    ToolRun r = Tool("vxpack create OUT.GWP ROBOT.GFX EMPTY sub/LEVEL01.FMP");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tool("vxpack list OUT.GWP");
    EXPECT_EQ(r.status, 0);
    // The data starts after the 32-byte header and four 32-byte directory entries, END included:
    // 32 + 4 * 32 = 160. ROBOT.GFX takes 3 bytes, so EMPTY starts at 163, and so does LEVEL01.FMP
    // because EMPTY takes none. The folder "sub/" is not part of the stored name.
    EXPECT_EQ(r.out, "ROBOT.GFX 160 3\nEMPTY 163 0\nLEVEL01.FMP 163 2\n");
    r = Tool("vxpack extract OUT.GWP LEVEL01.FMP -o got.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes got;
    ASSERT_TRUE(ReadWholeFile(P("got.bin"), &got));
    EXPECT_EQ(got, (Bytes{9, 8}));
    r = Tool("vxpack extract OUT.GWP EMPTY -o empty.bin");
    EXPECT_EQ(r.status, 0) << r.err;
    // Extracting an empty entry still has to create the output file; file_size would throw if
    // there were none.
    EXPECT_EQ(fs::file_size(dir / "empty.bin"), 0u);
    // Without -o the bytes go to standard output. None of them is a '\r', so TextOf leaves them as
    // they are.
    r = Tool("vxpack extract OUT.GWP ROBOT.GFX");
    EXPECT_EQ(r.out, std::string("\1\2\3"));
    // Lookups are case-sensitive: the pack holds ROBOT.GFX, so the lower-case name has to fail
    // with status 1.
    r = Tool("vxpack extract OUT.GWP robot.gfx");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vxpack: OUT.GWP: robot.gfx is not in the pack\n");

}

TEST_F(Tools, VxpackCreateRefusesNamesThatWouldLoseFiles) {
    WriteWholeFile(P("ROBOT.GFX"), Bytes{1, 2, 3});
    WriteWholeFile(P("END"), Bytes{4});
    // This name is exactly 28 bytes, one more than fits: the directory's name field is 28 bytes
    // and needs one of them for the closing NUL.
    WriteWholeFile(P("A_NAME_OF_TWENTY_EIGHT_BYTES"), Bytes{1});
    fs::create_directories(dir / "sub");
    WriteWholeFile(P("sub/ROBOT.GFX"), Bytes{5});
    // END is tried both last and first, since its place in the list must not matter. The two
    // ROBOT.GFX files lie in different folders but clash, because the folder is dropped from the
    // stored name.
    struct Case { const char* files; const char* reason; } cases[] = {
        {"ROBOT.GFX END", "'END' is the directory's terminator"},
        {"END ROBOT.GFX", "'END' is the directory's terminator"},
        {"A_NAME_OF_TWENTY_EIGHT_BYTES", "1 to 27 bytes"},
        {"ROBOT.GFX sub/ROBOT.GFX", "'ROBOT.GFX' given twice"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(std::string("vxpack create BAD.GWP ") + c.files);
        EXPECT_EQ(r.status, 1) << c.files;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.files << ": " << r.err;
        // A refused create must leave no pack behind. The cases share the name BAD.GWP, so a file
        // left by one would also fail the cases after it.
        EXPECT_FALSE(fs::exists(dir / "BAD.GWP")) << c.files;
    }
}

// The pack is built by hand because it needs entries that create refuses to write. The listing has
// to go on past each unreadable entry, give its reason, and still end with status 1.
TEST_F(Tools, VxpackListMarksEntriesTheGameCannotRead) {
    // Appends one 32-byte directory entry: the name in a zero-filled 28-byte field, then the
    // offset as four little-endian bytes. A name of 28 bytes fills the field and leaves no NUL; a
    // longer one would be copied past its end.
    auto entry = [](Bytes& p, const std::string& name, int32_t offset) {
        Bytes field(28, 0);
        std::copy(name.begin(), name.end(), field.begin());
        p.insert(p.end(), field.begin(), field.end());
        PutLE32(p, uint32_t(offset));
    };
    Bytes pack = {'G', 'W', 'P', 'F'};
    // The header is 32 bytes, zero after the magic. Six entries follow, so the data begins at 32 +
    // 6 * 32 = 224, and the six data bytes end the pack at 230. Adding an entry moves each of
    // these offsets by 32.
    pack.resize(32, 0);
    entry(pack, "A", 224);
    entry(pack, std::string(28, 'Q'), 226);   // no NUL: a lookup never matches it
    entry(pack, "B", 5000);                   // past the pack's 230 bytes
    entry(pack, "C", 226);
    entry(pack, "A", 228);                    // a lookup for "A" stops at the first
    entry(pack, "END", 230);
    pack.insert(pack.end(), {1, 2, 3, 4, 5, 6});
    WriteWholeFile(P("MIXED.GWP"), pack);
    ToolRun r = Tool("vxpack list MIXED.GWP");
    EXPECT_EQ(r.status, 1);
    // The sizes agree with the distance to the next entry's offset: the first A runs from 224 to
    // 226, and C from 226 to the second A at 228.
    EXPECT_EQ(r.out, "A 224 2\n" + std::string(28, 'Q') +
                         " 226 - unreadable: no NUL in its 28-byte name\n"
                         "B 5000 - unreadable: offset outside the pack\n"
                         "C 226 2\n"
                         "A 228 - unreadable: same name as entry 0, which a lookup finds first\n");
    // The three are the name without a NUL, B and the second A. END closes the directory and is
    // not counted among the five.
    EXPECT_NE(r.err.find("3 of 5 entries cannot be read"), std::string::npos) << r.err;
    // What the listing calls readable, the game reads.
    r = Tool("vxpack extract MIXED.GWP C");
    // C starts at 226, two bytes into the data 1 to 6, so its two bytes are 3 and 4.
    EXPECT_EQ(r.out, std::string("\3\4"));

    Bytes unterminated = {'G', 'W', 'P', 'F'};
    // Forty bytes leave 8 after the header, too few for one 32-byte entry. The directory therefore
    // ends after 0 entries.
    unterminated.resize(40, 0);
    WriteWholeFile(P("BROKEN.GWP"), unterminated);
    r = Tool("vxpack list BROKEN.GWP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ends after 0 entries without \"END\""), std::string::npos) << r.err;
    // Sixty-four bytes are enough for a header, so the wrong magic is the reason given and not the
    // length.
    WriteWholeFile(P("RIFF.GWP"), Bytes(64, 'R'));
    r = Tool("vxpack list RIFF.GWP");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("malformed pack: magic"), std::string::npos) << r.err;
}

// Checks the printed facts of a small valid map, then the effect of one animation tick on its
// cells, then the refusal of a map that is too small.
TEST_F(Tools, VxmapInfoCellsAndRefusals) {
    MapParts m;
    // Each block has a 32-byte record, and its trigger code is the byte at 28 in it. Only codes of
    // blocks that some cell shows are listed, so the expected line has 14 but not the 5 of block
    // 3.
    m.bkdt[32 * 1 + 28] = 14;   // a trigger code on block 1
    m.bkdt[32 * 3 + 28] = 5;    // block 3 is not shown anywhere
    // Layer cells hold a block number times 32, the size of a block record, so 2 * 32 stands for
    // block 2.
    m.body[4] = 2 * 32;         // see-through block 2
    // A layer needs one cell for each of the 50 x 50 blocks, hence 2500. This chunk is what puts
    // the 5 into "layers 0 5".
    m.after.push_back(Chunk("LYR5", Cells(std::vector<int16_t>(2500, 0))));
    WriteWholeFile(P("LEVEL01.FMP"), m.Build());
    ToolRun r = Tool("vxmap info LEVEL01.FMP");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "mapWidth 50\nmapHeight 50\nblockWidth 32\nblockHeight 32\nblockDepth 8\nblockCount 4\n"
              "graphicCount 3\nanimations 1\nlayers 0 5\nseeThroughCells 2\ntriggers 14\n");
    r = Tool("vxmap cells LEVEL01.FMP --ticks 1");
    ASSERT_EQ(r.status, 0) << r.err;
    // Twelve characters are the first six cells, a digit and a space each. The third cell is
    // animated: it shows block 1 at the start, as the run without --ticks confirms, and block 2
    // after one tick.
    EXPECT_EQ(r.out.substr(0, 12), "0 1 2 2 2 0 ");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 50);
    r = Tool("vxmap cells LEVEL01.FMP");
    EXPECT_EQ(r.out.substr(0, 12), "0 1 1 2 2 0 ");

    // Only the header's height changes; the layer data stays as it was. The expected message names
    // the map's size as the reason, and nothing may reach standard output.
    m.h.mapHeight = 40;
    WriteWholeFile(P("SMALL.FMP"), m.Build());
    r = Tool("vxmap info SMALL.FMP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: MAPERR_BADFORMAT: map of 50 x 40 blocks is smaller than 50 x 50\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Tools, VxmapRendersViewsAndTheWholeMap) {
    MapParts m;
    // The blocks repeat as 0 1 2 3 0 1 2 along the cells. Since 50 % 7 is 1, the pattern shifts by
    // one cell from row to row, so a picture drawn a row or column off shows different blocks.
    for (int i = 0; i < 2500; ++i) m.body[i] = int16_t(32 * ((i % 7) % 4));
    WriteWholeFile(P("LEVEL01.FMP"), m.Build());
    ToolRun r = Tool("vxmap render LEVEL01.FMP view.png --camera 10,20");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbaImage view;
    ASSERT_TRUE(ReadPng(P("view.png"), &view));
    // A view is 640 x 480, the whole map 50 * 32 = 1600 pixels each way.
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 480);
    // World pixel (10 + 100, 20 + 100) lies in cell (3, 3), block ((3 + 150) % 7) % 4 = 6 % 4 = 2,
    // graphic 2 at (14, 24): index 100 + 38 = 138; palette entry 138 is (138, 117, 69).
    const uint8_t* p = &view.rgba[(100 * 640 + 100) * 4];
    EXPECT_EQ(p[0], 138);
    EXPECT_EQ(p[1], 117);
    EXPECT_EQ(p[2], 69);
    r = Tool("vxmap render LEVEL01.FMP whole.png --whole --ticks 3");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbaImage whole;
    ASSERT_TRUE(ReadPng(P("whole.png"), &whole));
    EXPECT_EQ(whole.width, 1600);
    EXPECT_EQ(whole.height, 1600);
    // The view at 10,20 is the same pixels as that part of the whole map.
    EXPECT_TRUE(std::equal(p, p + 4, &whole.rgba[((120) * 1600 + 110) * 4]));
    // With a map 1600 wide and a view 640 wide, the last camera x is 960. The option itself is
    // well formed, so this is a failure with status 1 and not a usage error with 2.
    EXPECT_EQ(Tool("vxmap render LEVEL01.FMP v.png --camera 961,0").status, 1);
}

// With each cell see-through, the whole picture is backdrop. Any place where its parts do not join
// then shows as a difference from a single view of the same area.
TEST_F(Tools, VxmapWholeMapLaysTheBackdropWithoutSeams) {
    MapParts m;
    for (int p = 0; p < G; ++p) m.bgfx[2 * G + p] = 0;   // see-through block 2: all holes
    for (int16_t& cell : m.body) cell = 2 * 32;
    WriteWholeFile(P("LEVEL01.FMP"), m.Build());
    Bytes source(256 * 256);
    // The values run from 1 to 1 + 96 + 60 = 157, so they fit a byte and are never 0. Column and
    // row both count: pixel 300 is column 44 of row 1 and gets 1 + 132 % 97 + 1 = 37. A shifted
    // backdrop thus gives different pixels.
    for (int i = 0; i < 256 * 256; ++i) source[i] = uint8_t(1 + (i % 256) * 3 % 97 + (i / 256) % 61);
    WriteWholeFile(P("PARALAYR.GFX"), BuildSpriteSheet(256, 256, 1, source));
    ToolRun r = Tool("vxmap render LEVEL01.FMP whole.png --whole");
    ASSERT_EQ(r.status, 0) << r.err;
    // At a camera on multiples of 256 the game's backdrop sits where it does at camera 0, 0; this
    // view straddles the joins of the whole picture's views at x 640 and y 480.
    r = Tool("vxmap render LEVEL01.FMP view.png --camera 512,256");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbaImage whole, view;
    ASSERT_TRUE(ReadPng(P("whole.png"), &whole));
    ASSERT_TRUE(ReadPng(P("view.png"), &view));
    // Differing pixels are counted and checked once, so a seam gives one failure with its size
    // instead of thousands of messages.
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differing += !std::equal(&view.rgba[(y * 640 + x) * 4], &view.rgba[(y * 640 + x) * 4 + 4],
                                     &whole.rgba[((256 + y) * 1600 + 512 + x) * 4]);
    EXPECT_EQ(differing, 0);
}

TEST_F(Tools, VxmapFindsTheWarpSourceBesideTheLevel) {
    MapParts m;
    for (int p = 0; p < G; ++p) m.bgfx[2 * G + p] = 0;   // see-through block 2: all holes
    for (int16_t& cell : m.body) cell = 2 * 32;
    fs::create_directories(dir / "level");
    WriteWholeFile(P("level/LEVEL01.FMP"), m.Build());
    // Each pixel of the sheet is 77, so the check below holds wherever in the sheet the warp takes
    // its pixel from.
    Bytes warp = BuildSpriteSheet(256, 256, 1, Bytes(256 * 256, 77));
    WriteWholeFile(P("level/PARALAYR.GFX"), warp);
    // The tool runs in the folder above the level's, so the sheet cannot be found in the current
    // folder; the path has to come from the level file's own folder.
    ToolRun r = Tool("vxmap render level/LEVEL01.FMP view.png --camera 0,0");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbaImage view;
    ASSERT_TRUE(ReadPng(P("view.png"), &view));
    const uint8_t* p = &view.rgba[(240 * 640 + 320) * 4];
    EXPECT_EQ(p[0], 77);   // palette entry 77 of the test map is (77, 178, 38)
    EXPECT_EQ(p[1], 178);

    // With none anywhere (a copy of the tool without the built pack beside it): black, with a note.
    fs::remove(dir / "level/PARALAYR.GFX");
    fs::create_directories(dir / "bin");
    ASSERT_TRUE(CopyBuiltProgram("vxmap", (dir / "bin").string()));
    r = Tool("vxmap render level/LEVEL01.FMP view.png --camera 0,0", (dir / "bin").string());
    // A missing backdrop is no error: the picture is still written with status 0, and only the
    // note tells of it.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("see-through blocks show black"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Every tool refuses an input that is not a plain file, or is past its kind's bound, with the
// reason, and never waits on it. `timeout` turns a tool that waits into a failure, not a hang.
TEST_F(Tools, InputsThatAreNoFilesOrTooLargeAreRefusedWithTheirReason) {
    fs::create_directory(dir / "DIR");
    // Nobody writes to this pipe, so a plain open for reading would block for good. ZERO is the
    // other endless case: reading it never reaches an end.
    ASSERT_TRUE(MakeNamedPipe(P("FIFO")));
    fs::create_symlink("/dev/zero", dir / "ZERO");
    fs::create_symlink("/dev/null", dir / "NULL");
    fs::create_symlink("LOOP", dir / "LOOP");
    WriteWholeFile(P("EMPTY"), Bytes{});
    WriteWholeFile(P("SHORT"), Bytes{'F', 'O', 'R', 'M'});
    WriteWholeFile(P("HUGE"), Bytes{});
    // 300 << 20 is 314572800 bytes, above the largest bound in the commands below, 268435456. The
    // same file therefore serves all of them.
    fs::resize_file(dir / "HUGE", 300u << 20);   // sparse: past every bound, no disk used
    // SHEET.GFX and LEVEL01.FMP are valid partners for the commands that take two inputs, so that
    // the file under test is the one refused.
    WriteWholeFile(P("SHEET.GFX"), BuildSpriteSheet(1, 1, 1, Bytes{1}));
    MapParts m;
    WriteWholeFile(P("LEVEL01.FMP"), m.Build());
    struct Input { const char* name; std::string reason; } inputs[] = {
        {"DIR", "is a folder, not a file"},
        {"FIFO", "is a named pipe (FIFO), not a file"},
        {"ZERO", "is a device, not a file"},
        {"NULL", "is a device, not a file"},
        {"LOOP", "cannot be read: Too many levels of symbolic links"},
        {"MISSING", "cannot be read: No such file or directory"},
    };
    // The input's name takes the place of '%'. The second text is the end of the message for HUGE,
    // which differs by command because each kind of file has its own bound.
    struct Command { const char* pattern; const char* huge; } commands[] = {
        {"vxmap info %", "more than the 16777216 a level file may have"},
        {"vxgfx topng % --palette LEVEL01.FMP out.png", "more than the 16777216 a sprite sheet may have"},
        {"vxgfx topng SHEET.GFX --palette % out.png", "more than the 16777216 a level file may have"},
        {"vxpack list %", "more than the 268435456 a pack may have"},
        {"vxpack extract % A", "more than the 268435456 a pack may have"},
        {"vxpack create OUT.GWP %", "more than the 268435456 a file in a pack may have"},
        {"vxplay --replay % --verify", "more than the 67108864 a replay may have"},
        {"vxplay --input % --ticks 1", "more than the 16777216 an input script may have"},
    };
    for (const Command& c : commands) {
        // Returns the filled-in command line with its result, so that a failed check can say which
        // command it was.
        auto run = [&](const char* name) {
            std::string args = c.pattern;
            args.replace(args.find('%'), 1, name);
            // Tool puts its folder before the first word, which here is `timeout`, so the folder
            // is /usr/bin and the tool itself follows as an argument with its full path.
            return std::make_pair(args, Tool("timeout 20 " + std::string(VX_BINARY_DIR) + "/" + args, "/usr/bin"));
        };
        for (const Input& in : inputs) {
            auto [args, r] = run(in.name);
            EXPECT_NE(r.status, 0) << args;
            // `timeout` ends with 124 when it had to stop the program. That is nonzero too, so
            // without this check a tool that waited would pass the one above.
            EXPECT_NE(r.status, 124) << args << ": waited on its input";
            EXPECT_NE(r.err.find(std::string(in.name) + " " + in.reason), std::string::npos) << args << ": " << r.err;
        }
        auto [args, r] = run("HUGE");
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.err.find(std::string("HUGE is 314572800 bytes, ") + c.huge), std::string::npos) << args << ": " << r.err;
    }
    // Empty and short files: what is missing from them.
    EXPECT_EQ(Tool("vxmap info EMPTY").err, "error: MAPERR_BADFORMAT: file of 0 bytes is too short for a map\n");
    EXPECT_EQ(Tool("vxgfx topng SHORT --palette LEVEL01.FMP out.png").err,
              "vxgfx: the sheet SHORT is 4 bytes, shorter than its 16-byte header\n");
    // SHORT does begin with FORM, but four bytes are not a whole header, so it has to be refused
    // as well.
    EXPECT_EQ(Tool("vxgfx topng SHEET.GFX --palette SHORT out.png").err,
              "vxgfx: SHORT is not a level file (4 bytes without a FORM ... FMAP header)\n");
    EXPECT_NE(Tool("vxpack list EMPTY").err.find("EMPTY: malformed pack: header shorter than 32 bytes"), std::string::npos);
}

}  // namespace

// Every tool's command line as the game's: --help on standard output with 0, a bad option or a
// missing or extra argument refused with its reason and the usage on standard error with 2, and
// nothing done then.
TEST_F(Tools, CommandLinesGiveHelpAndRefuseWhatTheyDoNotTake) {
    struct Case {
        const char* args;
        int status;
        const char* out;   // on standard output, or "" for nothing at all
        const char* err;   // on standard error, or "" for nothing at all
    } cases[] = {
        {"vxmap --help", 0, "Usage: vxmap [OPTIONS] [SUBCOMMAND]", ""},
        {"vxmap render --help", 0, "--camera X,Y", ""},
        {"vxmap cells -h", 0, "--ticks N", ""},
        {"vxmap", 2, "", "vxmap: a command is needed: info, cells, render, check, export-tmx or import-tmx"},
        {"vxmap draw LEVEL01.FMP", 2, "", "were not expected: LEVEL01.FMP draw"},
        {"vxmap info", 2, "", "Usage: vxmap info [OPTIONS] LEVEL"},
        {"vxmap info A B", 2, "", "not expected: B"},
        {"vxmap cells A --ticks -1", 2, "", "--ticks: Value -1 not in range"},
        {"vxmap render A B --camera 1", 2, "", "--camera: not two numbers X,Y"},
        {"vxmap render A B --whole --camera 1,2", 2, "", "excludes"},
        {"vxmap --nope", 2, "", "not expected: --nope"},
        {"vxpack --help", 0, "extract", ""},
        {"vxpack extract --help", 0, "-o OUT", ""},
        {"vxpack", 2, "", "vxpack: a command is needed: create, list or extract"},
        {"vxpack create OUT.GWP", 2, "", "FILE is required"},
        {"vxpack list A B", 2, "", "not expected: B"},
        {"vxpack extract PACK", 2, "", "NAME is required"},
        {"vxgfx topng --help", 0, "--palette LEVEL01.FMP", ""},
        {"vxgfx frompng --help", 0, "--frame-height H", ""},
        {"vxgfx topng A.GFX OUT.png", 2, "", "--palette is required"},
        {"vxgfx frompng IN.png OUT.GFX --frame-height 0", 2, "", "--frame-height: Value 0 not in range"},
        {"vxgfx frompng IN.png OUT.GFX --frame-height x", 2, "", "--frame-height"},
        {"vxgfx blur A B", 2, "", "not expected"},
        {"vxplay --help", 0, "--replay FILE.vxr", ""},
        {"vxplay --ticks", 2, "", "--ticks: 1 required"},
        {"vxplay --every 0", 2, "", "--every: not a whole number from 1"},
        {"vxplay --seed 4294967296", 2, "", "--seed: not a whole number from 0 to 4294967295"},
        {"vxplay --verify", 2, "", "--verify requires --replay"},
        {"vxplay --replay A.vxr --record B.vxr", 2, "", "excludes"},
        {"vxplay --replay A.vxr --seed 3", 2, "", "excludes"},
        {"vxplay extra", 2, "", "not expected: extra"},
        {"vxdata --help", 0, "--preview DIR", ""},
        {"vxdata --out", 2, "", "--out: 1 required"},
        {"vxdata build", 2, "", "not expected: build"},
    };
    for (const Case& c : cases) {
        // The files named in these commands do not exist in the test's folder. A usage error must
        // still come out as 2, which means the command line is judged before a file is looked for.
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        // An empty expectation needs a branch of its own: find("") succeeds in any text, so it
        // would not show that the stream is empty.
        if (*c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << ": " << r.out;
        } else {
            EXPECT_EQ(r.out, "") << c.args;
        }
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.args;
        }
        // Each usage error also has to point to --help, whatever its reason.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("--help lists them"), std::string::npos) << c.args << ": " << r.err;
        }
    }
}
