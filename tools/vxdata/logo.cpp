// Draws the launcher logo (title over the warp, the robot and a blob) and the program icon.
#include "logo.h"

#include "font.h"
#include "sprites.h"

static Img Scale(const Img& src, int factor) {
    Img out(src.w * factor, src.h * factor);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = src.at(x / factor, y / factor);
    return out;
}

bool BuildLogo(const Settings& settings, Img* logo) {
    Img img(320, 240);
    Img warp = WarpSourceImage();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t c = warp.at((x * 3 / 4 + 40) % 256, (y * 3 / 4 + 90) % 256);
            int fade = y < 100 ? 0 : (y - 100) / 22;   // darker toward the buttons
            img.at(x, y) = c == 255 ? c : Col(RampOf(c), ShadeOf(c) - 2 - fade);
        }
    // Deck floor the robot stands on, seen in perspective.
    for (int y = 196; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            double depth = (y - 195) / 45.0;
            bool seam = ((x - 160) * 6 / (y - 180) + 400) % 12 == 0 || (y % 9 == 0);
            img.at(x, y) = Dither(R_STEEL, 2.5 + depth * 3 + (seam ? -1.5 : 0), x, y);
        }
    for (int x = 0; x < 320; ++x) img.at(x, 196) = Col(R_CYAN, 11), img.at(x, 197) = Col(R_CYAN, 6);

    // The title: bold slanted letters with a metallic gradient, dark outline and a cyan rim.
    int tw, th;
    std::vector<double> cover;
    if (!RenderTextCoverage(settings, "VEXMIRE", 54, 0.22, &tw, &th, &cover)) return false;
    int tx = (320 - tw) / 2, ty = 8;
    Img title(tw, th);
    int top = th, bottom = 0;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (cover[size_t(y) * tw + x] > 0.4) top = std::min(top, y), bottom = std::max(bottom, y);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            if (cover[size_t(y) * tw + x] <= 0.4) continue;
            double v = double(y - top) / std::max(1, bottom - top);
            // Chrome: bright sky above the horizon line, dark band, warm ground below.
            double s = v < 0.48 ? 15 - v * 10 : v < 0.55 ? 4 : 8 + (v - 0.55) * 14;
            int ramp = v < 0.52 ? R_GREY : R_ORANGE;
            title.at(x, y) = Dither(ramp, std::min(s, 15.0), x, y);
        }
    Outline(title, 3);
    Img rim = title;
    Outline(rim, 1);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (rim.at(x, y) && !title.at(x, y)) rim.at(x, y) = Col(R_DEEPBLUE, 1);
    img.blit(rim, tx + 2, ty + 3);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (title.at(x, y) && !(cover[size_t(y) * tw + x] > 0.4)) title.at(x, y) = Col(R_CYAN, 6);
    img.blit(title, tx, ty);

    // Subtitle in the HUD font's face.
    if (!RenderTextCoverage(settings, "EARLY PREVIEW", 13, 0.2, &tw, &th, &cover)) return false;
    Img sub(tw, th);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            if (cover[size_t(y) * tw + x] > 0.45) sub.at(x, y) = Col(R_CYAN, cover[size_t(y) * tw + x] > 0.8 ? 14 : 11);
    Outline(sub, 1);
    img.blit(sub, (320 - tw) / 2 + 30, 86);

    // The robot on the left, a red blob on the right, both standing on the deck.
    Img robot = RenderRobot(3, 2.45, 38, 96, 76, 100);
    img.blit(robot, 8, 102);
    Sheet red = BlobSheet(true);
    img.blit(Scale(red.frames[2], 2), 246, 146);
    Sheet blue = BlobSheet(false);
    img.blit(blue.frames[5], 232, 172);
    // A bolt in flight between them.
    Sheet bolt = Shot1Sheet();
    img.blit(bolt.frames[0], 150, 122);
    img.blit(bolt.frames[0], 190, 130);
    *logo = img;
    return true;
}

Bytes BmpBytes(const Img& img, const Palette256& palette) {
    int rowBytes = (img.w + 3) & ~3;
    uint32_t pixelOffset = 14 + 40 + 1024, size = pixelOffset + uint32_t(rowBytes * img.h);
    Bytes out = {'B', 'M'};
    PutLE32(out, size);
    PutLE32(out, 0);
    PutLE32(out, pixelOffset);
    PutLE32(out, 40);
    PutLE32(out, uint32_t(img.w));
    PutLE32(out, uint32_t(img.h));
    PutLE16(out, 1);
    PutLE16(out, 8);
    PutLE32(out, 0);
    PutLE32(out, uint32_t(rowBytes * img.h));
    PutLE32(out, 2835);
    PutLE32(out, 2835);
    PutLE32(out, 256);
    PutLE32(out, 0);
    for (const PaletteEntry& e : palette.e) out.insert(out.end(), {e.blue, e.green, e.red, 0});
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) out.push_back(img.at(x, y));
        for (int x = img.w; x < rowBytes; ++x) out.push_back(0);
    }
    return out;
}

Img BuildIcon(int size) {
    Img img(size, size);
    double r = size * 0.18;
    // A rounded deep-blue tile with a lit rim, the robot's head and shoulders on it.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = std::max(0.0, std::max(r - x - 0.5, x + 0.5 - (size - r)));
            double dy = std::max(0.0, std::max(r - y - 0.5, y + 0.5 - (size - r)));
            if (dx * dx + dy * dy > r * r) continue;
            double v = double(x + y) / (2 * size);
            img.at(x, y) = Dither(R_DEEPBLUE, 7 - v * 6, x, y);
        }
    if (size <= 24) {
        // Too small for the whole robot: its head alone reads better.
        Img head = RobotHead(size - 2, size - 2);
        img.blit(head, 1, 1);
        return img;
    }
    Img robot = RenderRobot(3, size / 44.0, size * 0.48, size * 0.90, size, size);
    img.blit(robot, 0, 0);
    return img;
}
