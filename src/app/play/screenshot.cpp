// Screenshots: the frame on screen as an indexed-colour PNG with its palette, named by date and time.
#include "app/play/screenshot.h"

#include <png.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/system.h"

// Turns a locked 8-bit surface into a PNG file whose indices and palette match the picture.
// SaveScreenshot copies the pixels out under the lock, then walks a list of folders and, in each,
// up to ten names until WritePalettedPng succeeds. The two talk through errno: EEXIST means the
// name is taken and the next one is tried, while other failures move on to the next folder. A
// write that fails after the file was created removes it again.
int WritePalettedPng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                     const PaletteEntry palette[256], bool replace, std::string* error) {
    // A screenshot never replaces a file that is already there.
    bool exists = false;
    std::FILE* f = CreateOutputFile(path, replace, &exists, error);
    if (!f) {
        if (exists) errno = EEXIST;   // what SaveScreenshot looks at to try the next name
        return -1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Takes a null png as well, so this one branch serves either allocation failing.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        std::remove(path.c_str());
        *error = "out of memory";
        return -1;
    }
    // With no error handler given, libpng jumps back here from any failing call below. f, png and
    // info are set before this point and not changed until the final destroy, so they still hold
    // their values after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path.c_str());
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
    // Rows start pitch bytes apart but only width bytes of each are written, so padding never
    // reaches the file.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(pitch)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool ok = FlushToDisk(f);
    // Kept before fclose, which may change errno.
    int savedErrno = errno;
    // fclose stands first so that it runs even when the flush has failed; a failure of either
    // counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
        *error = std::strerror(savedErrno ? savedErrno : EIO);
        return -1;
    }
    return 0;
}

std::string ScreenshotFolder() { return PicturesFolder(); }

// vexmire-2026-12-25-15-58-03.123.png, local time.
static std::string ScreenshotName(int attempt) {
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    const LocalTime local = ToLocalTime(ms / 1000);
    char name[96];
    // A precision of 0 prints nothing for the value 0, so attempt 0 adds no suffix and attempt 2
    // adds "-2".
    std::snprintf(name, sizeof name, "vexmire-%04d-%02d-%02d-%02d-%02d-%02d.%03ld%s%.0d.png", local.year, local.month,
                  local.day, local.hour, local.minute, local.second, long(ms % 1000),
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
    // Packed copy without row padding, which is why the width is later passed as the pitch. It
    // lets the surface be unlocked before the slow file work.
    std::vector<uint8_t> pixels(size_t(desc.dwWidth) * desc.dwHeight);
    for (uint32_t y = 0; y < desc.dwHeight; ++y)
        std::memcpy(&pixels[size_t(y) * desc.dwWidth], desc.lpSurface + int64_t(y) * desc.lPitch, desc.dwWidth);
    Unlock(surface);

    std::vector<std::string> folders;
    std::string wanted = ScreenshotFolder();
    if (!wanted.empty()) folders.push_back(wanted);
    // The working directory comes last, and is the only choice when there is no pictures folder.
    folders.push_back(".");
    for (const std::string& folder : folders) {
        std::string why;
        if (folder != "." && !MakeFolders(folder, false, &why)) {
            std::fprintf(stderr, "vexmire: warning: screenshots cannot go to %s (%s)\n", ShownPath(folder).c_str(), why.c_str());
            continue;
        }
        std::string error;
        // Attempts 0 to 9; if all ten names are taken, the last error is reported and the next
        // folder gets its turn.
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::string path = (folder == "." ? std::string() : folder + "/") + ScreenshotName(attempt);
            if (WritePalettedPng(path, pixels.data(), int(desc.dwWidth), int(desc.dwHeight), int(desc.dwWidth), palette,
                                 false, &error) == 0) {
                std::printf("vexmire: screenshot saved to %s\n", ShownPath(path).c_str());
                std::fflush(stdout);
                OfferToPlayer(path, true);
                return path;
            }
            if (errno != EEXIST) break;
        }
        std::fprintf(stderr, "vexmire: warning: no screenshot in %s (%s)\n", ShownPath(folder).c_str(), error.c_str());
    }
    return "";
}
