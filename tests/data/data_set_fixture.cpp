// Builds the data set under the build tree once, guarded by a lock so parallel tests share it.
#include "data_set_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/test_system.h"

// Rebuilds the data set when its stamp is missing or older than the vxdata program or a listed
// source text, then serves files as raw bytes. ReadDataFile goes through DataSetDir, so a
// process's first read may run the build. Later calls reuse the remembered folder without checking
// times again.
const std::vector<std::string> kGameFiles = {
    "LEVEL01.FMP", "LEVEL02.FMP", "LEVEL03.FMP", "ROBOT.GFX",   "REDBLOB.GFX", "BLUEBLOB.GFX", "FIREBLOB.GFX", "BULLET1.GFX", "BULLET2.GFX",
    "BULLET3.GFX", "ALBLT1.GFX",  "EXPLODE1.GFX", "VXICONS.GFX", "PARALAYR.GFX", "ARB11I.FNT",  "LASR1.WAV",
    "EXPL1S.WAV",  "SPACDOOR.WAV", "THUD1.WAV",  "VXM01.WAV",    "VXM03.WAV"};

bool RunVxdata(const std::string& dir) {
    std::string cmd = ShellWord(BuiltProgram("vxdata")) + " --data " + ShellWord(VX_SOURCE_DIR "/data") + " --out " +
                      ShellWord(dir) + DiscardOutput();
    return RunCommand(cmd) == 0;
}

// A file whose time can't be read gets the earliest time, so a missing stamp means stale while a
// missing source never looks newer.
static std::filesystem::file_time_type MTime(const std::string& path) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    return error ? std::filesystem::file_time_type::min() : time;
}

const std::string& DataSetDir() {
    static std::string dir;
    if (!dir.empty()) return dir;
    std::string candidate = std::string(VX_BINARY_DIR) + "/test-data-set";
    // Taken before the times are read, so a process that waited here sees the finished stamp and
    // skips the build.
    FileLock lock(candidate + ".lock");
    std::string stamp = candidate + "/VXDATA.GWP";
    auto tool = MTime(BuiltProgram("vxdata")), made = MTime(stamp);
    bool stale = made == std::filesystem::file_time_type::min() || made < tool;
    // A source text not listed here won't trigger a rebuild when edited.
    for (const char* src : {"level.txt", "palette.txt", "level2.txt", "palette2.txt", "level3.txt", "palette3.txt",
                            "music.txt", "recipes.txt"})
        if (MTime(std::string(VX_SOURCE_DIR) + "/data/" + src) > made) stale = true;
    if (stale && !RunVxdata(candidate)) std::fprintf(stderr, "vxdata failed\n");
    dir = candidate;
    return dir;
}

// A file that can't be opened gives an empty vector, not an error.
FileBytes ReadFileAt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FileBytes ReadDataFile(const std::string& name) { return ReadFileAt(DataSetDir() + "/" + name); }
