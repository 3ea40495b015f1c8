// vxembed: makes the game executable's resources: placeholder logo and icon, the caption font, the
// C++ source that carries resource files into the executable, and the Windows icon file.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_writers.h"

namespace {

// Turns one command line into one output file: main picks a Make function by mode, which builds
// the whole result in memory, writes it with a single WriteWholeFile and returns the exit code.
// The logo and icon modes compute a colour per pixel, reduce it to an index with Nearest and pack
// the indices with BuildBmp, so both rely on the same 256-entry palette. The logo and font modes
// draw glyphs through Face, which keeps the font bytes and FreeType handles together until it is
// destroyed. The source and ico modes wrap the bytes of the given files without changing them.
struct Rgb {
    double r, g, b;
};

// A fixed 256-colour palette: a 6 x 6 x 6 cube and 40 greys; the nearest entry stands for any colour.
std::vector<Rgb> PlaceholderPalette() {
    std::vector<Rgb> p;
    // Cube entries take indices 0 to 215 as r * 36 + g * 6 + b, in steps of 51 so that level 5
    // reaches 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back({r * 51.0, g * 51.0, b * 51.0});
    // The greys take indices 216 to 255, which brings the palette to exactly the 256 entries a
    // byte can index.
    for (int i = 0; i < 40; ++i) p.push_back({i * 255.0 / 39, i * 255.0 / 39, i * 255.0 / 39});
    return p;
}

// The squared distance is weighted so that green differences count most and blue least. The strict
// comparison keeps the first of equal entries: black is both 0 and 216, and the answer is 0.
uint8_t Nearest(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0;
    double bestD = 1e30;
    for (size_t i = 0; i < palette.size(); ++i) {
        double dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        double d = dr * dr * 0.9 + dg * dg * 1.2 + db * db * 0.7;
        if (d < bestD) bestD = d, best = int(i);
    }
    return uint8_t(best);
}

// An uncompressed 8-bit BMP, bottom-up rows padded to 4 bytes.
Bytes BuildBmp(int width, int height, const std::vector<uint8_t>& pixels, const std::vector<Rgb>& palette) {
    // Rounds up to a multiple of four: a width of 33 gives 36, while 320 stays 320.
    int stride = (width + 3) & ~3;
    // File header, info header and 256 four-byte colours come to 1078 bytes, where the pixels
    // start. The writes below must add up to this.
    uint32_t dataOffset = 14 + 40 + 256 * 4;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    PutLE32(out, dataOffset + uint32_t(stride * height));
    PutLE32(out, 0);
    PutLE32(out, dataOffset);
    PutLE32(out, 40);
    PutLE32(out, uint32_t(width));
    // A positive height tells BMP readers that the rows run from bottom to top, which the pixel
    // loop below has to match.
    PutLE32(out, uint32_t(height));
    PutLE16(out, 1);
    PutLE16(out, 8);
    PutLE32(out, 0);
    PutLE32(out, uint32_t(stride * height));
    PutLE32(out, 2835);
    PutLE32(out, 2835);
    PutLE32(out, 256);
    PutLE32(out, 0);
    // All 256 entries are written even for a shorter palette, because dataOffset counts them; the
    // rest become black.
    for (int i = 0; i < 256; ++i) {
        Rgb c = i < int(palette.size()) ? palette[size_t(i)] : Rgb{0, 0, 0};
        // BMP stores blue, green, red and a spare byte. Rounding matters for the greys, whose
        // values are fractions: 6.54 becomes 7.
        out.push_back(uint8_t(std::lround(c.b)));
        out.push_back(uint8_t(std::lround(c.g)));
        out.push_back(uint8_t(std::lround(c.r)));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) out.push_back(pixels[size_t(y) * width + x]);
        for (int x = width; x < stride; ++x) out.push_back(0);
    }
    return out;
}

// Owns a FreeType library and one face opened from memory. FreeType does not copy the font data,
// so bytes must stay unchanged while the face is open. Pass a Face by reference, since its
// destructor releases the handles.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Bytes bytes;   // FreeType reads them until the face is done
    bool Open(const std::string& path, int pixels) {
        // This wording serves a file that can be read but that FreeType refuses.
        std::string why = "is no font FreeType can read";
        // The steps stop at the first failure. Handles not reached stay null, and the destructor
        // skips them.
        if (!ReadWholeFile(path, &bytes, &why, 64u << 20, "a font face") || FT_Init_FreeType(&library) ||
            FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face)) {
            std::fprintf(stderr, "vxembed: the font %s %s\n", path.c_str(), why.c_str());
            return false;
        }
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        return true;
    }
    ~Face() {
        // The face goes first, because closing the library also destroys the faces that belong to
        // it.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Coverage of `text` drawn with its baseline at `baseline`, centred on width.
std::vector<uint8_t> RenderLine(Face& f, const char* text, int width, int height, int baseline) {
    std::vector<uint8_t> cover(size_t(width) * height, 0);
    int total = 0;
    // The first pass only adds up the advances, which FreeType gives in 1/64 pixel, to find the
    // width for centring. Characters that fail to load are left out here and in the drawing pass,
    // so the two agree.
    for (const char* p = text; *p; ++p)
        if (!FT_Load_Char(f.face, FT_ULong(uint8_t(*p)), FT_LOAD_RENDER)) total += int(f.face->glyph->advance.x >> 6);
    // A 200-pixel line on a width of 320 starts at 60. A line wider than the image starts at a
    // negative x and is clipped on both sides.
    int x = (width - total) / 2;
    for (const char* p = text; *p; ++p) {
        if (FT_Load_Char(f.face, FT_ULong(uint8_t(*p)), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = f.face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // bitmap_top counts upwards from the baseline while rows count downwards, hence
                // the subtraction: baseline 92 and a top of 36 put the first row at 56.
                int px = x + g->bitmap_left + int(col), py = baseline - g->bitmap_top + int(row);
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                uint8_t a = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                uint8_t& c = cover[size_t(py) * width + px];
                // Where glyphs overlap, the stronger coverage wins, so a later glyph's empty
                // corner cannot erase an earlier one.
                if (a > c) c = a;
            }
        x += int(g->advance.x >> 6);
    }
    return cover;
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range run past the two colours.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The stand-in logo until the data set brings its own: a title over a dark warp of rings.
int MakeLogo(const std::string& out, const std::string& fontPath) {
    const int W = 320, H = 240;
    Face title, sub;
    if (!title.Open(fontPath, 52) || !sub.Open(fontPath, 13)) return 1;
    std::vector<uint8_t> titleCover = RenderLine(title, "VEXMIRE", W, H, 92);
    std::vector<uint8_t> subCover = RenderLine(sub, "EARLY PREVIEW", W, H, 120);
    std::vector<Rgb> palette = PlaceholderPalette();
    std::vector<uint8_t> pixels(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Rings are centred on column 160, row 70; stretching dy by 1.6 flattens them into
            // wide ellipses.
            double dx = x - W / 2.0, dy = (y - 70) * 1.6;
            // Subtracting three times the angle twists the rings into a spiral. The factor must be
            // whole, or a seam would show where atan2 jumps by a full turn.
            double ring = 0.5 + 0.5 * std::sin(std::sqrt(dx * dx + dy * dy) * 0.18 - std::atan2(dy, dx) * 3);
            Rgb c = Mix(Rgb{8, 10, 40}, Rgb{20, 70, 110}, ring * (1.0 - y / double(H) * 0.6));
            // A dark rim under the title keeps it readable; then the title's steel, then its shine.
            size_t i = size_t(y) * W + x;
            auto near = [&](int ox, int oy) {
                int nx = x + ox, ny = y + oy;
                return nx >= 0 && ny >= 0 && nx < W && ny < H ? titleCover[size_t(ny) * W + nx] : 0;
            };
            // Each sample looks from this pixel towards the title, so the offset of +3 rows
            // darkens up to three rows above the letters, and -2 up to two rows below.
            int rim = std::max({near(-2, 0), near(2, 0), near(0, -2), near(0, 3), near(2, 3)});
            c = Mix(c, Rgb{0, 0, 0}, rim / 255.0);
            double t = titleCover[i] / 255.0;
            // Runs from yellow at row 50 to orange at row 95. Rows outside that span overshoot,
            // but count only where the title has coverage.
            Rgb steel = Mix(Rgb{255, 236, 150}, Rgb{230, 90, 30}, (y - 50) / 45.0);
            c = Mix(c, steel, t);
            c = Mix(c, Rgb{170, 230, 255}, subCover[i] / 255.0);
            pixels[i] = Nearest(palette, c);
        }
    return WriteWholeFile(out, BuildBmp(W, H, pixels, palette)) ? 0 : 1;
}

// The stand-in icon: a 32 x 32 robot eye; index 0 is the transparent colour.
int MakeIcon(const std::string& out) {
    const int S = 32;
    std::vector<Rgb> palette = PlaceholderPalette();
    std::vector<uint8_t> pixels(size_t(S) * S, 0);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // The centre lies between pixels 15 and 16, which keeps the 32-pixel circle
            // symmetrical.
            double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
            if (r > 15) continue;
            Rgb c = r > 13 ? Rgb{20, 20, 30} : r > 8 ? Rgb{60, 110, 200} : r > 4 ? Rgb{255, 140, 30} : Rgb{255, 255, 200};
            uint8_t index = Nearest(palette, c);
            // A visible pixel must not become transparent, so a colour nearest to black would move
            // to entry 1, a dark blue.
            pixels[size_t(y) * S + x] = index == 0 ? 1 : index;
        }
    return WriteWholeFile(out, BuildBmp(S, S, pixels, palette)) ? 0 : 1;
}

// The caption font of the launcher's buttons, in the "VXUF" layout the window layer reads.
int MakeFont(const std::string& out, const std::string& fontPath, int size) {
    Face f;
    if (!f.Open(fontPath, size)) return 1;
    Bytes records, coverage;
    // Covers the character codes 32 to 126.
    const int first = 32, count = 95;
    int ascent = int(f.face->size->metrics.ascender >> 6);
    int lineHeight = int(f.face->size->metrics.height >> 6);
    for (int ch = first; ch < first + count; ++ch) {
        if (FT_Load_Char(f.face, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
            // A character that fails to load still gets a full 10-byte record, so the record of ch
            // stays at (ch - 32) * 10 after the header; 'A' (65) is at 330.
            for (int i = 0; i < 10; ++i) records.push_back(0);
            continue;
        }
        FT_GlyphSlot g = f.face->glyph;
        records.push_back(uint8_t(g->advance.x >> 6));
        records.push_back(uint8_t(g->bitmap.width));
        records.push_back(uint8_t(g->bitmap.rows));
        // Offsets can be negative and are kept as two's complement: -1 is stored as 255.
        records.push_back(uint8_t(int8_t(g->bitmap_left)));
        records.push_back(uint8_t(int8_t(g->bitmap_top)));
        records.push_back(0);
        // Where this glyph's pixels begin, counted from the start of the coverage block. It has to
        // be taken before the loop below appends them.
        PutLE32(records, uint32_t(coverage.size()));
        // Rows are packed to the bitmap's width, leaving out any padding implied by the pitch.
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
                coverage.push_back(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]);
    }
    Bytes file = {'V', 'X', 'U', 'F', uint8_t(lineHeight), uint8_t(ascent), uint8_t(first), uint8_t(count)};
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), coverage.begin(), coverage.end());
    return WriteWholeFile(out, file) ? 0 : 1;
}

// A C++ source defining EMBEDDED_RESOURCES (app/launcher/embedded_resources.h) from NAME=FILE pairs.
int MakeSource(const std::string& out, int argc, char** argv) {
    std::string src = "// Generated by vxembed: the resources built into the game executable.\n"
                      "#include \"app/launcher/embedded_resources.h\"\n\n";
    // Collected apart from src because the table refers to the arrays, which must be defined
    // before it.
    std::string table;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // The split is at the first '=', so the path may contain more of them; an empty name is
        // refused.
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "vxembed: expected NAME=FILE, got %s\n", arg.c_str());
            return 1;
        }
        std::string name = arg.substr(0, eq), path = arg.substr(eq + 1);
        Bytes data;
        if (!ReadWholeFile(path, &data)) {
            std::fprintf(stderr, "vxembed: cannot read %s\n", path.c_str());
            return 1;
        }
        // Arrays are numbered by argument position, so a resource name need not be a valid C++
        // identifier.
        src += "static const uint8_t resource" + std::to_string(i) + "[] = {";
        for (size_t j = 0; j < data.size(); ++j) {
            if (j % 24 == 0) src += "\n   ";
            src += " " + std::to_string(data[j]) + ",";
        }
        src += "\n};\n";
        table += "    {\"" + name + "\", resource" + std::to_string(i) + ", sizeof(resource" + std::to_string(i) + ")},\n";
    }
    // The closing null entry is not part of the count: two pairs give three rows and a count of 2.
    src += "\nconst Resource EMBEDDED_RESOURCES[] = {\n" + table + "    {nullptr, nullptr, 0},\n};\n";
    src += "const size_t EMBEDDED_RESOURCE_COUNT = " + std::to_string(argc) + ";\n";
    Bytes bytes(src.begin(), src.end());
    return WriteWholeFile(out, bytes) ? 0 : 1;
}

// A Windows icon file holding the given PNG images as they are (an ICO entry may be a whole PNG),
// each entry's size taken from its image header.
int MakeIco(const std::string& out, int argc, char** argv) {
    std::vector<Bytes> images;
    for (int i = 0; i < argc; ++i) {
        Bytes png;
        static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The size test comes first, as the signature, the IHDR name and the width and height at
        // 16 and 20 fill the first 24 bytes.
        if (!ReadWholeFile(argv[i], &png) || png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0 ||
            std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
            std::fprintf(stderr, "vxembed: %s is not a PNG file\n", argv[i]);
            return 1;
        }
        images.push_back(std::move(png));
    }
    Bytes file;
    PutLE16(file, 0);
    PutLE16(file, 1);   // an icon, not a cursor
    PutLE16(file, uint16_t(images.size()));
    // Image data follows the 6-byte header and one 16-byte entry per image; with two images the
    // first starts at 38.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const Bytes& png : images) {
        auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
        uint32_t w = be32(16), h = be32(20);
        if (w == 0 || h == 0 || w > 256 || h > 256) {
            std::fprintf(stderr, "vxembed: an icon image is %u x %u; 1 to 256 pixels a side fit\n", w, h);
            return 1;
        }
        file.push_back(uint8_t(w & 0xff));   // 256 is written as 0
        file.push_back(uint8_t(h & 0xff));
        file.push_back(0);   // no colour table
        file.push_back(0);
        PutLE16(file, 1);    // planes
        PutLE16(file, 32);   // bits per pixel
        PutLE32(file, uint32_t(png.size()));
        PutLE32(file, offset);
        offset += uint32_t(png.size());
    }
    // The same order as the entries, or the offsets written above would point at the wrong images.
    for (const Bytes& png : images) file.insert(file.end(), png.begin(), png.end());
    return WriteWholeFile(out, file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Needing more than two arguments makes argv[2] valid in every branch below. A known mode with
    // the wrong number of arguments falls through to the usage text and exit code 2.
    std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "logo" && argc == 4) return MakeLogo(argv[2], argv[3]);
    if (mode == "icon" && argc == 3) return MakeIcon(argv[2]);
    if (mode == "font" && argc == 5) return MakeFont(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "source") return MakeSource(argv[2], argc - 3, argv + 3);
    if (mode == "ico" && argc > 3) return MakeIco(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr,
                 "usage: vxembed logo OUT.bmp FONT.ttf | icon OUT.bmp | font OUT FONT.ttf PIXELS |\n"
                 "       vxembed source OUT.cpp NAME=FILE... | ico OUT.ico IMAGE.png...\n");
    return 2;
}
