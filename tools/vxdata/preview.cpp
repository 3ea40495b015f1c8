// PNG previews of the data set: contact sheets, remap swatch, font, whole level, a mock game screen.
#include <cstdio>

#include "dataset.h"
#include "png_io.h"

// Renders the finished data set into PNG files for looking at. Each picture is composed as palette
// indices in an Img, enlarged by whole factors where that helps, and written by one common save
// helper with the palette it belongs to. Glyphs are decoded from the font file's own bytes and
// levels are drawn from their built blocks, so the pictures show the generated data itself. One
// success flag is carried through all the saves: after the first failure no further file is
// written, and the message comes at the end.
static bool Save(const std::string& path, const Img& img, const Palette256& pal, bool transparent = false) {
    return WriteIndexedPng(path, img.px.data(), img.w, img.h, img.w, pal.e, transparent);
}

// Repeats pixels without blending, since averaging palette indices would give unrelated colours.
// With fx = 4, output columns 0 to 3 all read source column 0.
static Img Scale(const Img& src, int fx, int fy) {
    Img out(src.w * fx, src.h * fy);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = src.at(x / fx, y / fy);
    return out;
}

// The nearest palette entries to two checkerboard greys, so index 0 reads as "nothing here".
static void Checker(Img& img, int cell) {
    // Only index 0 is replaced, so this must run after the sprites have been placed.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (!img.at(x, y)) img.at(x, y) = ((x / cell + y / cell) & 1) ? Col(R_GREY, 5) : Col(R_GREY, 7);
}

static Img ContactSheet(const Sheet& sheet, int scale) {
    int n = int(sheet.frames.size());
    // Leaves two empty pixels before, between and after the frames: eight frames of width 30 need
    // 32 * 8 + 2 = 258 columns.
    Img out((sheet.width + 2) * n + 2, sheet.frameHeight + 4);
    for (int i = 0; i < n; ++i) out.blit(sheet.frames[i], 2 + i * (sheet.width + 2), 2);
    Checker(out, 4);
    return Scale(out, scale, scale);
}

// Decodes one glyph of the run-length font the way the game draws it (skips keep what is below).
static int DrawGlyph(Img& dst, const Bytes& font, int code, int x, int y) {
    auto le32 = [&](size_t at) { return uint32_t(font[at]) | uint32_t(font[at + 1]) << 8 | uint32_t(font[at + 2]) << 16 | uint32_t(font[at + 3]) << 24; };
    // The font starts with 96 little-endian offsets of 4 bytes, one for each code from 32 on,
    // which makes 384 bytes; the offsets count from the end of that table. 'A' (65) has its entry
    // at byte 132.
    size_t p = 384 + le32(size_t(code - 32) * 4);
    int w = font[p++];
    for (int row = 0; row < 21; ++row) {
        int col = 0;
        while (col < w) {
            // The control byte is signed: -3 moves three columns on without drawing, 4 copies the
            // next four bytes as pixels. A row has no end mark; it is over when the runs add up to
            // the width.
            int8_t c = int8_t(font[p++]);
            if (c < 0) col -= c;
            else
                for (int i = 0; i < c; ++i) dst.set(x + col++, y + row, font[p++]);
        }
    }
    return w;
}

static void DrawString(Img& dst, const Bytes& font, const std::string& text, int x, int y) {
    // Neighbouring glyphs share two columns, so a glyph 14 wide advances the pen by 12. The cast
    // keeps bytes above 127 from turning into negative codes.
    for (char ch : text) x += DrawGlyph(dst, font, static_cast<unsigned char>(ch), x, y) - 2;
}

static const Bytes& FileData(const DataSet& set, const std::string& name) {
    for (const PackFile& f : set.files)
        if (f.name == name) return f.data;
    // Static, so that the reference returned for an unknown name outlives the call.
    static Bytes none;
    return none;
}

// The level at rest: warp under see-through cells, background images, foreground images.
static Img RenderLevel(const DataSet& set, const LevelBuild& lv, int x0, int y0, int w, int h) {
    // Relies on the warp being the last sheet of the set.
    const Img& warp = set.sheets.back().second.frames[0];
    Img out(w, h);
    // Takes every second warp pixel; the mask wraps the coordinates at the picture's 256-pixel
    // period.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.at(x, y) = warp.at(((x0 + x) * 2) & 255, ((y0 + y) * 2) & 255);
    // Pass 0 lays down images[0], pass 1 puts images[1] over it. The inclusive upper bounds take
    // in cells cut by the right and lower edges.
    for (int pass = 0; pass < 2; ++pass)
        for (int cy = y0 / 32; cy <= (y0 + h) / 32; ++cy)
            for (int cx = x0 / 32; cx <= (x0 + w) / 32; ++cx) {
                if (cx >= lv.width || cy >= lv.height) continue;
                const BlockDef& b = lv.blocks[CellBlock(lv, cx, cy)];
                int v = lv.cells[size_t(cy) * lv.width + cx];
                // Cell value 0 gets no background image, which leaves the warp visible there.
                if (pass == 0 && v == 0) continue;
                int g = pass == 0 ? b.images[0] : b.images[1];
                if (g < 0) continue;
                out.blit(lv.graphics[g], cx * 32 - x0, cy * 32 - y0, pass == 1 || (b.flags & 0x10));
            }
    return out;
}

bool WritePreviews(const DataSet& set, const std::string& dir) {
    const Palette256& pal = set.palette;
    uint8_t remap[4][256];
    BuildRemaps(pal, remap);
    // Row 0 shows the palette itself and rows 1 to 4 what each remap table turns that entry into,
    // so a column reads as one colour and its four replacements.
    Img swatch(256, 5);
    for (int i = 0; i < 256; ++i) {
        swatch.at(i, 0) = uint8_t(i);
        for (int t = 0; t < 4; ++t) swatch.at(i, t + 1) = remap[t][i];
    }
    bool ok = Save(dir + "/remap-swatch.png", swatch, pal) && Save(dir + "/remap-swatch-x4.png", Scale(swatch, 4, 24), pal);

    for (const auto& [name, sheet] : set.sheets) {
        std::string base = name.substr(0, name.find('.'));
        int scale = sheet.width >= 128 ? 2 : sheet.width >= 48 ? 4 : 6;
        ok = ok && Save(dir + "/" + base + ".png", ContactSheet(sheet, scale), pal);
    }

    // Every glyph on a grid, then the HUD strings on a mock game screen.
    const Bytes& font = FileData(set, "ARB11I.FNT");
    // 96 codes in 16 columns and 6 rows of 26 pixels; 'A' is number 33 and lands in column 1, row
    // 2.
    Img glyphs(16 * 26 + 8, 6 * 26 + 8, Col(R_SLATE, 4));
    for (int code = 32; code < 128; ++code)
        DrawGlyph(glyphs, font, code, 4 + ((code - 32) % 16) * 26, 4 + ((code - 32) / 16) * 26);
    ok = ok && Save(dir + "/font-glyphs.png", Scale(glyphs, 3, 3), pal);

    Img screen = RenderLevel(set, set.level, 495, 1120, 640, 480);
    const Sheet& robot = set.sheets[0].second;
    // World position minus the view's corner: the robot at 800, 1520 appears at 305, 400.
    screen.blit(robot.frames[0], 800 - 495, 1520 - 1120);
    screen.blit(set.sheets[1].second.frames[0], 250, 140);
    screen.blit(set.sheets[2].second.frames[3], 470, 220);
    char score[16];
    std::snprintf(score, sizeof score, "%7d", 1234);
    DrawString(screen, font, "Score:", 16, 16);
    DrawString(screen, font, score, 96, 16);
    DrawString(screen, font, "High:", 464, 16);
    DrawString(screen, font, "1000000", 528, 16);
    DrawString(screen, font, "Lives:", 16, 40);
    DrawString(screen, font, "[[[", 192 - 14 * 3, 40);
    DrawString(screen, font, "Ammo: 99", 16, 428);
    const Img& icons = set.sheets[9].second.frames[0];
    // Only the top 15 rows, which hold the first weapon's icon.
    screen.blit(icons.crop(0, 0, icons.w, 15), 16, 412);
    ok = ok && Save(dir + "/game-screen.png", screen, pal);

    ok = ok && Save(dir + "/level.png", RenderLevel(set, set.level, 0, 0, 1600, 1600), pal);
    // Starts at 1 because the first level was saved just above as level.png; index 1 becomes
    // level2.png and uses its own palette.
    for (size_t i = 1; i < set.levels.size(); ++i)
        ok = ok && Save(dir + "/level" + std::to_string(i + 1) + ".png",
                        RenderLevel(set, set.levels[i].build, 0, 0, 1600, 1600), set.levels[i].colours);
    ok = ok && Save(dir + "/logo.png", Scale(set.logo, 2, 2), pal);
    // The seven icon widths plus eight gaps of 8 pixels, tall enough for the 256-pixel icon with a
    // margin.
    Img iconRow(16 + 24 + 32 + 48 + 64 + 128 + 256 + 8 * 8, 256 + 16);
    int x = 8;
    for (const Img& icon : set.icons) iconRow.blit(icon, x, 8), x += icon.w + 8;
    Checker(iconRow, 8);
    ok = ok && Save(dir + "/icons.png", iconRow, pal);
    if (!ok) std::fprintf(stderr, "vxdata: a preview could not be written\n");
    return ok;
}
