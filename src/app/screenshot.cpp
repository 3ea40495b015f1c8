// Screenshots: the frame on screen as an indexed-colour PNG with its palette, named by date and time.
#include "app/screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

// Writes the frame on screen to disk as an 8-bit palette PNG. SaveScreenshot copies the surface's
// pixels into a tightly packed buffer, then tries the folder that ScreenshotFolder works out from
// the environment or user-dirs.dirs, and after it the current directory. WritePalettedPng does the
// file work and unlinks its partial file when a step after opening fails. The two are tied through
// errno: EEXIST after a failed write is what makes SaveScreenshot try another name.
int WritePalettedPng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                     const PaletteEntry palette[256], bool replace, std::string* error) {
    // O_EXCL: a screenshot never replaces a file that is already there.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL), 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    // From here the FILE owns the descriptor, so later exits call fclose alone; a failed fdopen
    // still needs close.
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        *error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        unlink(path.c_str());
        *error = "out of memory";
        return -1;
    }
    // libpng reports errors by jumping back here, so this has to come before the first call that
    // writes. png and info are not assigned between here and a jump, which keeps their values
    // defined after it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        unlink(path.c_str());
        *error = "libpng could not write it";
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    // Rows start pitch bytes apart, which may be more than width; the size_t casts keep the offset
    // from overflowing an int.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(pitch)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fflush hands stdio's buffer to the kernel and fsync then waits for the disk, so a write
    // error shows up before success is reported.
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    int savedErrno = errno;
    // fclose stands first so that the file is closed even when the flush failed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
        *error = std::strerror(savedErrno ? savedErrno : EIO);
        return -1;
    }
    return 0;
}

// XDG_PICTURES_DIR as user-dirs.dirs gives it: "$HOME/..." or an absolute path, nothing expanded
// beyond that leading $HOME.
static std::string PicturesFromUserDirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && config[0] == '/') ? std::string(config) : home.empty() ? "" : home + "/.config";
    if (file.empty()) return "";
    std::ifstream in(file + "/user-dirs.dirs");
    std::string line, value;
    // There is no break on a match: a later assignment replaces an earlier one, as it would in a
    // shell.
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    }
    // With home as /home/me, "$HOME/Pictures" becomes /home/me/Pictures; substr(5) drops the five
    // characters of $HOME. A value that is still relative after this is refused below.
    if (value.rfind("$HOME", 0) == 0) {
        if (home.empty()) return "";
        value = home + value.substr(5);
    }
    return !value.empty() && value[0] == '/' ? value : "";
}

// The environment variable wins over user-dirs.dirs, and that over ~/Pictures. An empty result
// means there was no absolute path and no HOME to build one from.
std::string ScreenshotFolder() {
    const char* homeVariable = std::getenv("HOME");
    std::string home = homeVariable ? homeVariable : "";
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    std::string folder = pictures && pictures[0] == '/' ? pictures : PicturesFromUserDirs(home);
    if (folder.empty() && !home.empty()) folder = home + "/Pictures";
    return folder.empty() ? "" : folder + "/vexmire";
}

static bool MakeFolder(const std::string& folder) {
    // Makes each parent before its child: "/a/b" gives "/a", then the whole path once no slash is
    // left. Starting at 1 skips the root slash.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // mkdir also gives EEXIST for a plain file of that name, so the end result is checked to be a
    // directory.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// vexmire-2026-12-25-15-58-03.123.png, local time.
static std::string ScreenshotName(int attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char name[96];
    // "%.0d" prints nothing for zero, so attempt 0 ends in ".123.png" and attempt 2 in
    // ".123-2.png".
    std::snprintf(name, sizeof name, "vexmire-%04d-%02d-%02d-%02d-%02d-%02d.%03ld%s%.0d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000000,
                  attempt ? "-" : "", attempt);
    return name;
}

std::string SaveScreenshot(Surface* surface, const PaletteEntry palette[256]) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (!surface || !palette || Lock(surface, nullptr, &desc, DDLOCK_WAIT) != DD_OK) {
        std::fprintf(stderr, "vexmire: warning: no screenshot: the picture cannot be read now\n");
        return "";
    }
    // The copy lets the surface be unlocked before the slow encoding and disk work. It also drops
    // any padding between rows, so the width serves as pitch later.
    std::vector<uint8_t> pixels(size_t(desc.dwWidth) * desc.dwHeight);
    for (uint32_t y = 0; y < desc.dwHeight; ++y)
        std::memcpy(&pixels[size_t(y) * desc.dwWidth], desc.lpSurface + int64_t(y) * desc.lPitch, desc.dwWidth);
    Unlock(surface);

    std::vector<std::string> folders;
    std::string wanted = ScreenshotFolder();
    if (!wanted.empty()) folders.push_back(wanted);
    folders.push_back(".");
    for (const std::string& folder : folders) {
        if (folder != "." && !MakeFolder(folder)) {
            std::fprintf(stderr, "vexmire: warning: screenshots cannot go to %s (%s)\n", folder.c_str(),
                         std::strerror(errno));
            continue;
        }
        std::string error;
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::string path = (folder == "." ? std::string() : folder + "/") + ScreenshotName(attempt);
            if (WritePalettedPng(path, pixels.data(), int(desc.dwWidth), int(desc.dwHeight), int(desc.dwWidth), palette,
                                 false, &error) == 0) {
                std::printf("vexmire: screenshot saved to %s\n", path.c_str());
                std::fflush(stdout);
                return path;
            }
            // A taken name is worth another attempt with a new suffix; after another error the
            // next folder is tried.
            if (errno != EEXIST) break;
        }
        std::fprintf(stderr, "vexmire: warning: no screenshot in %s (%s)\n", folder.c_str(), error.c_str());
    }
    return "";
}
