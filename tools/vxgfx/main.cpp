// vxgfx: converts sprite sheets (".GFX") to PNG pictures and back, so any sheet can be redrawn by hand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "file_writers.h"
#include "png_io.h"
#include "res/resource_file.h"
#include "tool_options.h"

namespace {

// Converts between a sprite sheet, which is a 16-byte header followed by one palette index per
// pixel, and a PNG with the frames stacked in one column. Both directions first take the 256
// colours from a level file through LoadLevelPalette, since the sheet itself holds indices only.
// ToPng checks the header against the file size and hands the indices on as they are; FromPng
// looks up each pixel's exact colour to get its index back. Errors are reported where they are
// found and end the run with exit code 1, before an output file is begun.
uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Chunk lengths in the level file are big-endian, unlike the numbers in a sheet's header.
uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// The palette of a level file: its "CMAP" chunk.
bool LoadLevelPalette(const std::string& path, PaletteEntry palette[256]) {
    Bytes f;
    std::string why;
    if (!ReadWholeFile(path, &f, &why, LEVEL_FILE_MAX, "a level file")) {
        std::fprintf(stderr, "vxgfx: %s %s\n", path.c_str(), why.c_str());
        return false;
    }
    // The size is tested first, so that both comparisons stay inside the data.
    if (f.size() < 12 || std::memcmp(f.data(), "FORM", 4) != 0 || std::memcmp(f.data() + 8, "FMAP", 4) != 0) {
        std::fprintf(stderr, "vxgfx: %s is not a level file (%zu bytes without a FORM ... FMAP header)\n", path.c_str(),
                     f.size());
        return false;
    }
    // Chunks start after the 12-byte FORM header, and each needs 8 bytes for its name and length
    // before it can be read.
    for (size_t pos = 12; pos + 8 <= f.size();) {
        uint32_t n = Be32(f, pos + 4);
        // The loop condition keeps this subtraction from going below zero. A chunk that claims
        // more bytes than are left ends the search, and the file counts as having no palette.
        if (n > f.size() - pos - 8) break;
        // A full palette is 256 colours of 3 bytes, 768 in all; a shorter CMAP is passed over and
        // the search goes on.
        if (std::memcmp(f.data() + pos, "CMAP", 4) == 0 && n >= 768) {
            for (int i = 0; i < 256; ++i)
                palette[i] = {f[pos + 8 + 3 * i], f[pos + 9 + 3 * i], f[pos + 10 + 3 * i], 0};
            return true;
        }
        pos += 8 + n;
    }
    std::fprintf(stderr, "vxgfx: %s has no palette (CMAP chunk)\n", path.c_str());
    return false;
}

int ToPng(const std::string& sheetPath, const std::string& palettePath, const std::string& out) {
    PaletteEntry palette[256];
    if (!LoadLevelPalette(palettePath, palette)) return 1;
    Bytes f;
    std::string why;
    if (!ReadWholeFile(sheetPath, &f, &why, SHEET_FILE_MAX, "a sprite sheet")) {
        std::fprintf(stderr, "vxgfx: the sheet %s %s\n", sheetPath.c_str(), why.c_str());
        return 1;
    }
    if (f.size() < 16) {
        std::fprintf(stderr, "vxgfx: the sheet %s is %zu bytes, shorter than its 16-byte header\n", sheetPath.c_str(),
                     f.size());
        return 1;
    }
    // Three little-endian numbers at 0, 4 and 8; the last four header bytes are not looked at.
    int32_t width = int32_t(Le32(f, 0)), frameHeight = int32_t(Le32(f, 4)), frames = int32_t(Le32(f, 8));
    // The limits on width and height keep the 64-bit product from overflowing for any frame count.
    // The size must match exactly: two frames of 64 x 64 need 8192 + 16 = 8208 bytes.
    if (width <= 0 || frameHeight <= 0 || frames <= 0 || width > 16384 || frameHeight > 16384 ||
        uint64_t(width) * uint64_t(frameHeight) * uint64_t(frames) != f.size() - 16) {
        std::fprintf(stderr, "vxgfx: %s: header (%d x %d, %d frames) does not match its %zu bytes\n",
                     sheetPath.c_str(), width, frameHeight, frames, f.size());
        return 1;
    }
    // Frames lie one after another in the sheet, so the same bytes read as one picture of
    // frameHeight * frames rows.
    return WriteIndexedPng(out, f.data() + 16, width, frameHeight * frames, width, palette, true) ? 0 : 1;
}

int FromPng(const std::string& in, int frameHeight, const std::string& palettePath, const std::string& out) {
    PaletteEntry palette[256];
    if (!LoadLevelPalette(palettePath, palette)) return 1;
    RgbaImage img;
    if (!ReadPng(in, &img)) return 1;
    // Testing for zero first also protects the remainder from a division by zero.
    if (frameHeight <= 0 || img.height % frameHeight != 0) {
        std::fprintf(stderr, "vxgfx: %s is %d rows high, not a whole number of %d-row frames\n", in.c_str(),
                     img.height, frameHeight);
        return 1;
    }
    // Lowest index first, so a colour that appears twice maps to its first entry; index 0 only
    // stands for transparent pixels (and for black when nothing else is black).
    std::map<uint32_t, uint8_t> lookup;
    // Counting down lets lower indices overwrite higher ones: a colour at 5 and 9 ends up as 5.
    for (int i = 255; i >= 1; --i) lookup[uint32_t(palette[i].red) << 16 | palette[i].green << 8 | palette[i].blue] = uint8_t(i);
    // emplace leaves an existing key alone, so index 0 never displaces another entry of the same
    // colour.
    lookup.emplace(uint32_t(palette[0].red) << 16 | palette[0].green << 8 | palette[0].blue, 0);
    // Starts as all zeros, which is why clear pixels can simply be skipped below.
    Bytes pixels(size_t(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            if (p[3] == 0) continue;
            if (p[3] != 255) {
                std::fprintf(stderr, "vxgfx: %s: pixel (%d, %d) is partly transparent; use fully clear or opaque\n",
                             in.c_str(), x, y);
                return 1;
            }
            // Only exact matches count; a colour that is slightly off is refused instead of being
            // moved to a neighbour.
            auto it = lookup.find(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
            if (it == lookup.end()) {
                std::fprintf(stderr, "vxgfx: %s: pixel (%d, %d) colour #%02x%02x%02x is not in the palette\n",
                             in.c_str(), x, y, p[0], p[1], p[2]);
                return 1;
            }
            pixels[size_t(y) * img.width + x] = it->second;
        }
    // The division is exact, thanks to the height check above. Writing waits until every pixel has
    // passed, so a refused picture leaves an existing sheet as it was.
    if (!WriteWholeFile(out, BuildSpriteSheet(img.width, frameHeight, img.height / frameHeight, pixels))) {
        std::fprintf(stderr, "vxgfx: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vxgfx: turns a sprite sheet (.GFX) into an indexed PNG in the level's palette and back.", "vxgfx"};
    SetUpToolOptions(app);
    app.footer("Frames are stacked top to bottom; palette index 0 is the transparent colour.");
    // This default only matters to frompng, because topng requires the option.
    std::string in, out, palette = "LEVEL01.FMP";
    int frameHeight = 0;
    CLI::App* topng = app.add_subcommand("topng", "A sheet as one PNG, its frames stacked top to bottom");
    topng->add_option("SHEET", in, "The sprite sheet (SHEET.GFX)")->required();
    topng->add_option("OUT", out, "The PNG to write")->required();
    topng->add_option("--palette", palette, "The level file whose palette the picture takes")
        ->type_name("LEVEL01.FMP")
        ->required();
    CLI::App* frompng = app.add_subcommand("frompng", "A PNG in the level's palette as a sheet");
    frompng->add_option("IN", in, "The PNG to read")->required();
    frompng->add_option("OUT", out, "The sprite sheet to write (OUT.GFX)")->required();
    frompng->add_option("--frame-height", frameHeight, "The height of one frame")
        ->type_name("H")
        ->required()
        ->check(CLI::Range(1, 1 << 20));
    frompng->add_option("--palette", palette, "The level file whose palette the picture is in (default ./LEVEL01.FMP)")
        ->type_name("LEVEL01.FMP");

    // A negative code means carry on; anything else is the exit code to return at once.
    if (int code = ParseToolOptions(app, argc, argv); code >= 0) return code;
    if (topng->parsed()) return ToPng(in, palette, out);
    return FromPng(in, frameHeight, palette, out);
}
