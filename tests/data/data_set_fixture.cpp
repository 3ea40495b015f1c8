// Builds the data set under the build tree once, guarded by a lock so parallel tests share it.
#include "data_set_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

const std::vector<std::string> kGameFiles = {
    "LEVEL01.FMP", "ROBOT.GFX",   "REDBLOB.GFX", "BLUEBLOB.GFX", "FIREBLOB.GFX", "BULLET1.GFX", "BULLET2.GFX",
    "BULLET3.GFX", "ALBLT1.GFX",  "EXPLODE1.GFX", "VXICONS.GFX", "PARALAYR.GFX", "ARB11I.FNT",  "LASR1.WAV",
    "EXPL1S.WAV",  "SPACDOOR.WAV", "THUD1.WAV",  "VXM01.WAV",    "VXM03.WAV"};

bool RunVxdata(const std::string& dir) {
    std::string cmd = std::string(VX_BINARY_DIR) + "/vxdata --data " + VX_SOURCE_DIR + "/data --out " + dir + " > /dev/null";
    return std::system(cmd.c_str()) == 0;
}

static long MTime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_mtime) : -1;
}

const std::string& DataSetDir() {
    static std::string dir;
    if (!dir.empty()) return dir;
    std::string candidate = std::string(VX_BINARY_DIR) + "/test-data-set";
    int lock = open((candidate + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::string stamp = candidate + "/VXDATA.GWP";
    long tool = MTime(std::string(VX_BINARY_DIR) + "/vxdata"), made = MTime(stamp);
    bool stale = made < 0 || made < tool;
    for (const char* src : {"level.txt", "palette.txt", "music.txt", "recipes.txt"})
        if (MTime(std::string(VX_SOURCE_DIR) + "/data/" + src) > made) stale = true;
    if (stale && !RunVxdata(candidate)) std::fprintf(stderr, "vxdata failed\n");
    if (lock >= 0) flock(lock, LOCK_UN), close(lock);
    dir = candidate;
    return dir;
}

FileBytes ReadFileAt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FileBytes ReadDataFile(const std::string& name) { return ReadFileAt(DataSetDir() + "/" + name); }
