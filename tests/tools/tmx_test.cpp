// vxmap export-tmx and import-tmx, run as a modder runs them: every level of the data set comes back
// byte for byte, also after Debian's Tiled has read and written it (as TMX and as JSON); a level
// with bytes the game ignores comes back as the same level; and a map that breaks a rule of the
// game is refused with the cell or tile and the rule, and nothing is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "map/map_bytes.h"
#include "support/test_system.h"

using namespace mapbytes;
namespace fs = std::filesystem;

namespace {

// What one command left behind: `status` is the exit code as RunCommand gives it (-1 when the
// command did not end by exiting), and `err` is its stderr, which the tests print when a status is
// not the one expected.
struct Ran {
    int status;
    std::string err;
};

// googletest builds a new fixture for each test, so no test sees another's files. Commands run
// inside `dir` and name their files without a path, while the test code reaches the same files
// through P, Read and Text.
class Tmx : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = MakeTempFolder("vx_tmx_");
        // With an empty `dir`, P would give bare names, and the tests would write into whatever
        // folder they were started from.
        ASSERT_FALSE(dir.empty());
    }
    // Runs after a failed ASSERT as well, so a failing test's files are gone too.
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    // A command run in the test's folder; its status and what it said on stderr.
    Ran Sh(const std::string& command) const {
        // The shell empties err.txt at the start of each command, so `err` holds the words of this
        // command and not of the one before.
        Ran r{RunCommand(InFolder(dir.string(), command + " 2>err.txt")), ""};
        Bytes b;
        if (ReadWholeFile(P("err.txt"), &b)) r.err.assign(b.begin(), b.end());
        return r;
    }
    // Only the program's path is quoted. `args` goes to the shell as written, so one string can
    // carry several arguments, and a file name with a space would have to be quoted by the caller.
    Ran Vxmap(const std::string& args) const { return Sh(ShellWord(BuiltProgram("vxmap")) + " " + args + DiscardOutput()); }
    // Debian's Tiled itself, without a screen.
    Ran Tiled(const std::string& format, const std::string& in, const std::string& out) const {
        SetEnvironment("QT_QPA_PLATFORM", "offscreen");
        return Sh("tiled --export-map " + format + " " + in + " " + out + DiscardOutput());
    }
    Bytes Read(const std::string& name) const {
        Bytes b;
        ReadWholeFile(P(name), &b);
        return b;
    }
    // Built from the byte range and not from a C string, so zero bytes stay in and binary files
    // can be searched.
    std::string Text(const std::string& name) const {
        const Bytes b = Read(name);
        return std::string(b.begin(), b.end());
    }
};

const char* const LEVELS[] = {"LEVEL01.FMP", "LEVEL02.FMP", "LEVEL03.FMP"};

// A level of the data set, as the build made it.
Bytes DataSetLevel(const char* name) {
    // The first folder that has the level wins.
    Bytes b;
    for (const char* folder : {"/data-set/", "/../data/"})
        if (ReadWholeFile(std::string(VX_BINARY_DIR) + folder + name, &b)) break;
    return b;
}

TEST_F(Tmx, EveryLevelOfTheDataSetComesBackByteForByte) {
    for (const char* level : LEVELS) {
        SCOPED_TRACE(level);
        const Bytes original = DataSetLevel(level);
        // Stops here when the level was not found or is far too short, before vxmap is run on it.
        ASSERT_GT(original.size(), 1000u);
        ASSERT_TRUE(WriteWholeFile(P(level), original));
        Ran r = Vxmap(std::string("export-tmx ") + level + " level.tmx");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "level-blocks.png"));
        EXPECT_TRUE(fs::exists(dir / "level-graphics.png"));
        r = Vxmap("import-tmx level.tmx back.FMP");
        ASSERT_EQ(r.status, 0) << r.err;
        // Compared inside EXPECT_TRUE, so a mismatch is reported without printing the bytes of
        // both levels.
        EXPECT_TRUE(Read("back.FMP") == original);
    }
}

TEST_F(Tmx, WhatTiledReadsAndWritesOfOurMapsIsTheSameLevel) {
    for (const char* level : LEVELS) {
        SCOPED_TRACE(level);
        const Bytes original = DataSetLevel(level);
        ASSERT_TRUE(WriteWholeFile(P(level), original));
        ASSERT_EQ(Vxmap(std::string("export-tmx ") + level + " level.tmx").status, 0);
        // Tiled reads our map and writes its own: TMX into another folder (its picture paths then
        // lead back here), and JSON, which Tiled turns into TMX again.
        fs::create_directories(dir / "edited");
        // Every level reuses the same file names, so each step's status is asserted before its
        // output is used; otherwise a file left by the level before could be taken for this one's.
        Ran r = Tiled("tmx", "level.tmx", "edited/level.tmx");
        ASSERT_EQ(r.status, 0) << "tiled: " << r.err;
        r = Vxmap("import-tmx edited/level.tmx from-tiled.FMP");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Read("from-tiled.FMP") == original) << "through Tiled's TMX";
        r = Tiled("json", "level.tmx", "level.json");
        ASSERT_EQ(r.status, 0) << "tiled: " << r.err;
        r = Tiled("tmx", "level.json", "from-json.tmx");
        ASSERT_EQ(r.status, 0) << "tiled: " << r.err;
        r = Vxmap("import-tmx from-json.tmx from-json.FMP");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Read("from-json.FMP") == original) << "through Tiled's JSON";
    }
}

TEST_F(Tmx, BytesTheGameIgnoresMayGoButTheLevelAndItsPictureStay) {
    // A longer palette, an image offset inside a graphic, an unused chunk, a start of its own.
    MapParts m;
    // resize gives the value 7 only to the entries it adds; the colours already there stay.
    m.cmap.resize(800, 7);
    m.after.push_back(Chunk("NOTE", Bytes{'h', 'i', '!'}));
    m.after.push_back(Chunk("STRT", Cells({96, 64})));
    // 33 is 1 * 32 + 1: block 1, and 1 left over.
    m.body[4] = 33;   // block 1, with a low bit the game never reads
    ASSERT_TRUE(WriteWholeFile(P("odd.FMP"), m.Build()));
    ASSERT_EQ(Vxmap("export-tmx odd.FMP odd.tmx").status, 0);
    Ran r = Vxmap("import-tmx odd.tmx back.FMP");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* command : {"info", "cells"}) {
        // Goes through Sh because Vxmap would add its own redirection of standard output, and the
        // text is wanted in a.txt.
        ASSERT_EQ(Sh(ShellWord(BuiltProgram("vxmap")) + " " + command + " odd.FMP >a.txt").status, 0);
        ASSERT_EQ(Sh(ShellWord(BuiltProgram("vxmap")) + " " + command + " back.FMP >b.txt").status, 0);
        EXPECT_EQ(Text("a.txt"), Text("b.txt")) << command;
    }
    ASSERT_EQ(Vxmap("render odd.FMP a.png --whole --ticks 3").status, 0);
    ASSERT_EQ(Vxmap("render back.FMP b.png --whole --ticks 3").status, 0);
    EXPECT_TRUE(Read("a.png") == Read("b.png")) << "vxmap's picture of the level";
    const std::string back = Text("back.FMP");
    EXPECT_NE(back.find("NOTE"), std::string::npos) << "a chunk the game skips is kept";
    // The length 12 is given because the text has zero bytes, at which a plain literal would end
    // after "STRT". It is the name (4 bytes), the size 4 with its high byte first (4 bytes), then
    // 96 (0x60) and 64 (0x40) as two bytes each, low byte first.
    EXPECT_NE(back.find(std::string("STRT\0\0\0\4\x60\0\x40\0", 12)), std::string::npos) << "the start";
}

TEST_F(Tmx, AMapThatBreaksARuleIsRefusedWithItsCellOrTileAndNothingIsWritten) {
    // The numbers expected below (252 blocks, 55 animations, graphics to 196, startX 769) are
    // those of LEVEL02; another level would need others.
    ASSERT_TRUE(WriteWholeFile(P("LEVEL02.FMP"), DataSetLevel("LEVEL02.FMP")));
    ASSERT_EQ(Vxmap("export-tmx LEVEL02.FMP good.tmx").status, 0);
    const std::string good = Text("good.tmx");
    // Changes the first match only, in a copy. When `from` is missing, the result is no map at
    // all, so the case fails on its expected message instead of quietly testing an unbroken map.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        return at == std::string::npos ? std::string("(not found: " + from + ")") : s.replace(at, from.size(), to);
    };
    // The first cell of the BODY layer.
    const std::string csv = "<data encoding=\"csv\">\n";
    // Just past the line break after the tag, where the first number starts; it runs to the next
    // comma.
    const size_t cell = good.find(csv) + csv.size();
    const std::string firstCell = good.substr(cell, good.find(',', cell) - cell);
    // The numbers are Tiled's global ids: 0 is an empty cell, and the 307 tiles of the blocks
    // tileset take 1 to 307. So 310 is graphic 310 - 308 = 2, and 2147483649 is 2^31 + 1, tile id
    // 1 with Tiled's flip bit set.
    auto withCell = [&](const std::string& gid) { return std::string(good).replace(cell, firstCell.size(), gid); };
    // 1100 blocks: more than cells can name.
    const size_t tiles = good.find("<tile id=\"0\"");
    // The first closing tag after tile 0, so the cut takes out the animations along with the
    // blocks.
    const size_t tilesEnd = good.find("</tileset>", tiles);
    std::string manyTiles;
    // The ids run from 0 to 1099, past 1023, the last block a cell can name.
    for (int i = 0; i < 1100; ++i)
        manyTiles += "<tile id=\"" + std::to_string(i) +
                     "\"><properties><property name=\"flags\" value=\"0\"/><property name=\"image0\" value=\"0\"/>"
                     "<property name=\"image1\" value=\"-1\"/><property name=\"image2\" value=\"-1\"/>"
                     "<property name=\"image3\" value=\"-1\"/><property name=\"trigger\" value=\"0\"/></properties></tile>";
    // 307 is 252 blocks + 55 animations; the count is changed too, so that it agrees with the 1100
    // tiles put in.
    const std::string tooMany =
        replace(std::string(good).replace(tiles, tilesEnd - tiles, manyTiles), "tilecount=\"307\"", "tilecount=\"1100\"");
    // The first animation's tile no longer says it is one.
    const std::string noAnimation = replace(good, "<property name=\"animation\"", "<property name=\"not-animation\"");
    // `what` labels a failure, `tmx` is the whole map to import, and `said` is a part of stderr
    // that must appear, not all of it. Some values sit just past a limit: startX 1571 is one more
    // than the last allowed, 1570.
    struct Case {
        const char* what;
        std::string tmx;
        const char* said;
    } cases[] = {
        {"a map narrower than the world", replace(good, "width=\"50\" height=\"50\" tilewidth", "width=\"40\" height=\"50\" tilewidth"),
         "the map is 40 x 50 blocks: a level is 50 x 50 blocks or more"},
        {"tiles of another size", replace(good, "tilewidth=\"32\" tileheight=\"32\" infinite", "tilewidth=\"16\" tileheight=\"32\" infinite"),
         "its tiles are 16 x 32 pixels: blocks are 32 x 32"},
        {"a cell naming no block", withCell("9999"), "cell (0, 0) of layer BODY names tile 9999, which is no block (the level has 252 blocks and 55 animations)"},
        {"a cell naming a graphic", withCell("310"), "cell (0, 0) of layer BODY names graphic 2 of the graphics tileset"},
        {"an empty cell", withCell("0"), "cell (0, 0) of layer BODY is empty"},
        {"a turned cell", withCell("2147483649"), "cell (0, 0) of layer BODY is flipped or turned"},
        {"more blocks than the format holds", tooMany, "the blocks tileset holds 1100 blocks: a cell names blocks 0 to 1023"},
        {"a trigger the game does not know", replace(good, "<property name=\"trigger\" type=\"int\" value=\"0\" />",
                                                     "<property name=\"trigger\" type=\"int\" value=\"99\" />"),
         "tile 0 (block 0) has trigger 99, which the game does not know"},
        {"an image past the graphics", replace(good, "<property name=\"image0\" type=\"int\" value=\"0\" />",
                                               "<property name=\"image0\" type=\"int\" value=\"500\" />"),
         "tile 0 (block 0): image0 is graphic 500, the level has graphics 0 to 196"},
        {"a start outside the world", replace(good, "value=\"769\"", "value=\"1571\""), "the map's startX is '1571', not a whole number from 0 to 1570"},
        {"a compressed layer", replace(good, "<data encoding=\"csv\">", "<data encoding=\"base64\" compression=\"zlib\">"),
         "layer BODY is compressed (zlib)"},
        {"a layer of another name", replace(good, "name=\"BODY\"", "name=\"Ground\""), "the map has a layer named Ground"},
        {"an animation out of its place", noAnimation,
         "tile 252 of the blocks tileset is neither one of the blocks (tiles 0 to 251) nor one of the animations after them"},
        {"not XML", "<map", "not a Tiled map"},
    };
    // Written once, before the loop, so it has to outlast the refusals of all the cases.
    ASSERT_TRUE(WriteWholeFile(P("kept.FMP"), Bytes{'o', 'l', 'd'}));
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(P("bad.tmx"), Bytes(c.tmx.begin(), c.tmx.end()))) << c.what;
        // A file wrongly written in one case would otherwise fail the later ones too. Removing a
        // file that is not there is no error.
        fs::remove(dir / "new.FMP");
        Ran r = Vxmap("import-tmx bad.tmx new.FMP");
        // Exactly 1 and not just any failure, so a vxmap that did not end by exiting (-1) does not
        // count as a refusal.
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("nothing written"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "new.FMP")) << c.what;
        // The same map again, now onto a file that exists: a refusal must neither empty nor
        // replace it.
        EXPECT_EQ(Vxmap("import-tmx bad.tmx kept.FMP").status, 1) << c.what;
        EXPECT_TRUE(Read("kept.FMP") == (Bytes{'o', 'l', 'd'})) << c.what << ": a file there stays as it was";
    }
}

}  // namespace
