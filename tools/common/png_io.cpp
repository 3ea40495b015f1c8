// PNG reading and writing with libpng.
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/system.h"

// Converts between pixels in memory and PNG files with libpng. Writing expands palette indices
// into RGB or RGBA one row at a time, while reading lets libpng's simplified interface deliver the
// whole picture as RGBA. Both print the path and a reason to stderr when they fail, and return
// false.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                     const PaletteEntry palette[256], bool transparentZero) {
    std::string error;
    FILE* f = CreateOutputFile(path, true, nullptr, &error);
    if (!f) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the calls below also
    // lands in this branch. The null tests must come first, as png_jmpbuf needs a valid `png`.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "%s: cannot write PNG\n", path.c_str());
        return false;
    }
    png_init_io(png, f);
    const int channels = transparentZero ? 4 : 3;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 transparentZero ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * channels);
    for (int y = 0; y < height; ++y) {
        // `pitch` is the distance in bytes between rows and may exceed `width`: at 320, row 2
        // starts at byte 640.
        const uint8_t* src = pixels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            const PaletteEntry& c = palette[src[x]];
            uint8_t* p = &row[size_t(x) * channels];
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            // Transparency follows the index, not the colour: another entry with the same colour
            // as entry 0 stays opaque.
            if (transparentZero) p[3] = src[x] == 0 ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

bool ReadPng(const std::string& path, RgbaImage* image) {
    InputFile in = OpenInputFile(path);
    if (!in.file) {
        std::fprintf(stderr, "%s %s\n", path.c_str(), in.why.c_str());
        return false;
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    const bool begun = png_image_begin_read_from_stdio(&img, in.file);
    // The pixels are still to be read from this stream, so it stays open until the function
    // returns, by whichever path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in.file, std::fclose);
    if (!begun) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), img.message);
        return false;
    }
    // The header's size decides the allocation: no picture of ours is anywhere near this.
    if (img.width > 16384 || img.height > 16384) {
        std::fprintf(stderr, "%s: %u x %u pixels, more than the 16384 x 16384 a picture may have\n", path.c_str(),
                     img.width, img.height);
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    image->width = int(img.width);
    image->height = int(img.height);
    // Four bytes a pixel: 320 x 200 takes 256000 bytes, and the largest size let through takes 1
    // GiB.
    image->rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, image->rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}
