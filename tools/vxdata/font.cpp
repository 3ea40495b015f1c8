// Rasterises the HUD font with FreeType: bold sans, slanted, shaded in one ramp with a dark outline.
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "file_writers.h"
#include "sprites.h"

// Rasterises a font face into shaded palette glyphs, packs them into the font file, and separately
// renders a text line as plain coverage. BuildFont yields one glyph per code in code order and
// FONT_ROWS high; FontBytes relies on both, as its offset table is indexed by position.
// RenderTextCoverage shares only the face setting and opens its own FreeType library. In both
// users of FreeType the file bytes must outlive the face, and the face is released before the
// library.
bool BuildFont(const Settings& settings, std::vector<Glyph>* glyphs) {
    std::string face = settings.str("font.face", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    int pixelSize = settings.integer("font.pixels", 19);
    double slant = settings.num("font.slant", 0.2);
    int baseline = settings.integer("font.baseline", 16);
    int ramp = settings.integer("font.ramp", R_ORANGE);
    int digitAdvance = settings.integer("font.digit_advance", 14);

    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "vxdata: FreeType does not start\n");
        return false;
    }
    FT_Face ft;
    // Read like every input (a pipe in its place is refused, not waited on); FreeType keeps
    // reading the bytes until the face is done.
    Bytes faceBytes;
    // Stands as the message for bytes that were read but that FreeType refuses.
    std::string why = "is no font FreeType can read";
    // The face is opened only after a successful read, so on either failure no face exists and
    // just the library needs releasing.
    if (!ReadWholeFile(face, &faceBytes, &why, 64u << 20, "a font face") ||
        FT_New_Memory_Face(lib, faceBytes.data(), FT_Long(faceBytes.size()), 0, &ft)) {
        std::fprintf(stderr, "vxdata: the font face %s %s (Debian package fonts-dejavu-core)\n", face.c_str(),
                     why.c_str());
        FT_Done_FreeType(lib);
        return false;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelSize));
    // The oblique is made here by shearing the upright bold face, leaning right.
    FT_Matrix shear = {0x10000, FT_Fixed(slant * 0x10000), 0, 0x10000};
    // FreeType matrices are 16.16 fixed point: 0x10000 is 1.0 and a slant of 0.2 becomes 13107.
    // The transform applies to glyphs loaded afterwards, so it is set before the loop.
    FT_Set_Transform(ft, &shear, nullptr);

    glyphs->clear();
    // Every pass pushes exactly one glyph, even when loading fails, so code c stays at position c
    // - 32: 'A' (65) is entry 33.
    for (int code = 32; code < 128; ++code) {
        Glyph g;
        if (code == '[') {
            // The life marker: a robot head, 16 wide so markers stand 14 apart.
            Img head = RobotHead(15, 15);
            g.img = Img(16, FONT_ROWS);
            g.img.blit(head, 0, 3);
            glyphs->push_back(g);
            continue;
        }
        if (code == 127 || FT_Load_Char(ft, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
            g.img = Img(8, FONT_ROWS);
            glyphs->push_back(g);
            continue;
        }
        FT_GlyphSlot slot = ft->glyph;
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 864 (13.5) gives
        // 14.
        int advance = int((slot->advance.x + 32) >> 6);
        // Digits and the space share one advance, so that numbers padded with spaces line up.
        bool digit = code >= '0' && code <= '9';
        if (digit || code == ' ') advance = digitAdvance;
        int width = advance + 2;
        Img img(width, FONT_ROWS);
        std::vector<double> cover(size_t(width) * FONT_ROWS, 0.0);
        // Starts one column in, leaving room for the outline. A digit is centred in the shared
        // advance: a natural 12 in 14 shifts by 1. The slot is read again because advance has been
        // replaced by now.
        int left = 1 + slot->bitmap_left + (digit ? (digitAdvance - int((slot->advance.x + 32) >> 6)) / 2 : 0);
        // bitmap_top counts upwards from the baseline: with baseline 16 and a top of 14, drawing
        // starts at row 2.
        int top = baseline - slot->bitmap_top;
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                int px = left + int(x), py = top + int(y);
                // Parts that stick out of the cell through a large size or slant are cut off.
                if (px < 0 || py < 0 || px >= width || py >= FONT_ROWS) continue;
                cover[size_t(py) * width + px] = bm.buffer[y * bm.pitch + x] / 255.0;
            }
        for (int y = 0; y < FONT_ROWS; ++y)
            for (int x = 0; x < width; ++x) {
                double c = cover[size_t(y) * width + x];
                // Faint pixels stay 0 and so transparent.
                if (c < 0.28) continue;
                // Four shades: a gradient from yellow-white at the top to orange at the foot, and a
                // darker step where coverage is partial, which softens the edges.
                int shade = y < baseline - 9 ? 15 : y < baseline - 4 ? 13 : y <= baseline ? 11 : 10;
                // With baseline 16, rows 0-6 start at shade 15, 7-11 at 13, 12-16 at 11 and lower
                // ones at 10, so the darkest letter pixel is shade 7.
                if (c < 0.62) shade -= 3;
                img.at(x, y) = Col(ramp, shade);
            }
        Outline(img, 1);
        g.img = img;
        glyphs->push_back(g);
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return true;
}

// Codes a row as signed counts: -n stands for n transparent pixels, +n is followed by n indices.
// The row 0 0 0 5 6 becomes FD 02 05 06. No end mark is written; the row ends when the glyph's
// width is reached.
static void EncodeRow(Bytes& out, const Img& img, int y) {
    int x = 0;
    while (x < img.w) {
        if (img.at(x, y) == 0) {
            int n = 0;
            while (x + n < img.w && img.at(x + n, y) == 0 && n < 128) ++n;
            // A signed byte goes down to -128, so longer gaps are split into several runs.
            out.push_back(uint8_t(-n));
            x += n;
        } else {
            int n = 0;
            while (x + n < img.w && img.at(x + n, y) != 0 && n < 127) ++n;
            // Capped at 127, the largest positive signed byte; 128 would read back as a gap.
            out.push_back(uint8_t(n));
            for (int i = 0; i < n; ++i) out.push_back(img.at(x + i, y));
            x += n;
        }
    }
}

Bytes FontBytes(const std::vector<Glyph>& glyphs) {
    Bytes table, data;
    for (const Glyph& g : glyphs) {
        // Taken before the width byte is added, so the offset points at that byte. It counts from
        // the end of the table, which is 384 bytes for 96 glyphs.
        PutLE32(table, uint32_t(data.size()));
        data.push_back(uint8_t(g.img.w));
        for (int y = 0; y < FONT_ROWS; ++y) EncodeRow(data, g.img, y);
    }
    table.insert(table.end(), data.begin(), data.end());
    return table;
}

// Works in two passes: the first measures the line to size the buffer, the second draws into it.
bool RenderTextCoverage(const Settings& settings, const std::string& text, int pixelSize, double slant,
                        int* width, int* height, std::vector<double>* cover) {
    std::string face = settings.str("font.face", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face ft;
    Bytes faceBytes;
    std::string why = "is no font FreeType can read";
    if (!ReadWholeFile(face, &faceBytes, &why, 64u << 20, "a font face") ||
        FT_New_Memory_Face(lib, faceBytes.data(), FT_Long(faceBytes.size()), 0, &ft)) {
        std::fprintf(stderr, "vxdata: the font face %s %s\n", face.c_str(), why.c_str());
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelSize));
    FT_Matrix shear = {0x10000, FT_Fixed(slant * 0x10000), 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
    // FreeType's descender is negative below the baseline; it is negated to give a positive row
    // count.
    int ascent = int(ft->size->metrics.ascender >> 6), descent = int(-ft->size->metrics.descender >> 6);
    int pen = 2, w = 0;
    for (char ch : text) {
        if (FT_Load_Char(ft, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT)) continue;
        // A slanted letter can reach beyond its advance, so its real right edge counts as well as
        // the pen.
        w = std::max(w, pen + int(ft->glyph->metrics.width >> 6) + int(ft->glyph->metrics.horiBearingX >> 6) + 4);
        pen += int((ft->glyph->advance.x + 32) >> 6);
    }
    *width = std::max(w, pen + 4);
    *height = ascent + descent + 4;
    cover->assign(size_t(*width) * *height, 0.0);
    pen = 2;
    for (char ch : text) {
        // Skips and pen steps must mirror the measuring pass, or letters would drift out of the
        // measured width.
        if (FT_Load_Char(ft, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot slot = ft->glyph;
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                int px = pen + slot->bitmap_left + int(x), py = 2 + ascent - slot->bitmap_top + int(y);
                if (px < 0 || py < 0 || px >= *width || py >= *height) continue;
                double c = slot->bitmap.buffer[y * slot->bitmap.pitch + x] / 255.0;
                double& dst = (*cover)[size_t(py) * *width + px];
                // Neighbouring letter boxes may overlap; keeping the larger coverage stops the
                // empty corner of one from erasing the other.
                dst = std::max(dst, c);
            }
        pen += int((slot->advance.x + 32) >> 6);
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(lib);
    return true;
}
