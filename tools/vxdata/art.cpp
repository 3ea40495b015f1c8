// Images, palette ramps, remap tables, noise and the text sources of the data-set generator.
#include "art.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/read_file.h"

// Parses the text sources into settings and a 256-colour palette, edits pictures of palette
// indices, and derives remap tables and repeatable noise. LoadSettings and LoadPalette both read
// through ReadTextLines, so its size limit and line-end handling apply to both. LoadPalette fixes
// the index layout that Col, Dither and BuildRemaps count on: 0 reserved, ramps from 1, then
// spares, 255 white. The noise functions hold no state, so equal coordinates and seed give equal
// results; Hash feeds HashUnit, which feeds TileNoise.
void Img::blit(const Img& src, int dx, int dy, bool keyed) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            uint8_t c = src.px[size_t(y) * src.w + x];
            // Keyed, a zero source pixel leaves the target as it was; unkeyed, it erases. set()
            // drops pixels outside the target, so src may hang over any edge.
            if (!keyed || c) set(dx + x, dy + y, c);
        }
}

Img Img::crop(int x0, int y0, int cw, int ch) const {
    Img out(cw, ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) out.at(x, y) = get(x0 + x, y0 + y);
    // get() yields 0 outside the source, so a crop past the edge is padded with transparent pixels
    // and keeps the size asked for.
    return out;
}

Img StackFrames(const std::vector<Img>& frames) {
    if (frames.empty()) return Img();
    Img out(frames[0].w, frames[0].h * int(frames.size()));
    // The step is the first frame's height: with 32-row frames, frame 2 starts at row 64. A taller
    // frame would be overwritten by its successor.
    for (size_t i = 0; i < frames.size(); ++i) out.blit(frames[i], 0, int(i) * frames[0].h, false);
    return out;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>* lines) {
    // The sources in data/ are a few kilobytes each.
    std::vector<uint8_t> bytes;
    std::string why;
    // The cap is 16 MiB. On failure the caller's lines stay untouched, as they are cleared only
    // after the read.
    if (!ReadInputFile(path, 16u << 20, "a data source", &bytes, &why)) {
        std::fprintf(stderr, "vxdata: %s %s\n", path.c_str(), why.c_str());
        return false;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    lines->clear();
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at '\n' only, so a CRLF file would leave '\r' behind and break exact
        // comparisons such as the "map" line of the level.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return true;
}

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    // A blank string has no first position, and substr(npos) would throw, hence the early "".
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool LoadSettings(const std::string& path, Settings* out) {
    std::vector<std::string> lines;
    if (!ReadTextLines(path, &lines)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Without '#', find gives npos and the whole line is kept. A value can therefore never
        // contain '#'.
        std::string line = lines[i].substr(0, lines[i].find('#'));
        if (Trim(line).empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "%s:%zu: expected key = value\n", path.c_str(), i + 1);
            return false;
        }
        // Only the first '=' splits, so a value may hold more of them.
        out->values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return true;
}

double Settings::num(const std::string& key, double fallback) const {
    auto it = values.find(key);
    // The fallback covers a missing key only; a value that does not start with a number reads as
    // 0.
    return it == values.end() ? fallback : std::atof(it->second.c_str());
}

std::string Settings::str(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// --- palette -----------------------------------------------------------------------------------

static bool ParseHex(const std::string& s, double rgb[3]) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        std::string part = s.substr(1 + 2 * i, 2);
        long v = std::strtol(part.c_str(), &end, 16);
        // Anything but two hex digits leaves end short of the terminator. "#ff8000" gives 255,
        // 128, 0.
        if (*end) return false;
        rgb[i] = double(v);
    }
    return true;
}

bool LoadPalette(const std::string& path, Palette256* out) {
    // Must follow the order of enum Ramp, since the file's ramps are matched by position and
    // numbered the same way.
    static const char* names[RAMP_COUNT] = {"steel", "glowblue", "crimson", "warm", "deepblue",
                                            "cyan", "green", "red", "orange", "violet", "brass",
                                            "olive", "rust", "slate", "grey"};
    std::vector<std::string> lines;
    if (!ReadTextLines(path, &lines)) return false;
    for (auto& e : out->e) e = {0, 0, 0, 0};
    // With 15 ramps the spares start at 241 and run to 254, which is 14 of them.
    int ramp = 0, spare = 1 + 16 * RAMP_COUNT;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Comments start with ';' here because '#' introduces a colour.
        std::istringstream in(lines[i].substr(0, lines[i].find(';')));
        std::string word;
        if (!(in >> word)) continue;
        if (word == "ramp") {
            std::string name, stops[3];
            double c[3][3];
            in >> name >> stops[0] >> stops[1] >> stops[2];
            // The count is tested first, so names[ramp] is never read past its end.
            if (ramp >= RAMP_COUNT || name != names[ramp] || !ParseHex(stops[0], c[0]) ||
                !ParseHex(stops[1], c[1]) || !ParseHex(stops[2], c[2])) {
                std::fprintf(stderr, "%s:%zu: expected 'ramp %s #dark #mid #light'\n", path.c_str(), i + 1,
                             ramp < RAMP_COUNT ? names[ramp] : "?");
                return false;
            }
            // Mid stop sits at shade 7.5; each half eases so the ends do not bunch up.
            for (int s = 0; s < 16; ++s) {
                // Shades 0 and 15 hit the outer stops exactly. Shade 7 has t = 0.467, 93% of the
                // way to the mid stop; shade 8 has 0.533, 7% beyond it.
                double t = s / 15.0, rgb[3];
                for (int k = 0; k < 3; ++k)
                    rgb[k] = t < 0.5 ? Mix(c[0][k], c[1][k], t * 2) : Mix(c[1][k], c[2][k], (t - 0.5) * 2);
                PaletteEntry& e = out->e[1 + 16 * ramp + s];
                e.red = uint8_t(std::lround(rgb[0]));
                e.green = uint8_t(std::lround(rgb[1]));
                e.blue = uint8_t(std::lround(rgb[2]));
            }
            ++ramp;
        } else if (word == "spare") {
            std::string hex;
            double c[3];
            in >> hex;
            if (spare > 254 || !ParseHex(hex, c)) {
                std::fprintf(stderr, "%s:%zu: bad spare colour or too many spares\n", path.c_str(), i + 1);
                return false;
            }
            out->e[spare++] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 0};
        } else {
            std::fprintf(stderr, "%s:%zu: unknown word '%s'\n", path.c_str(), i + 1, word.c_str());
            return false;
        }
    }
    if (ramp != RAMP_COUNT || spare != 255) {
        std::fprintf(stderr, "%s: need %d ramps and %d spares\n", path.c_str(), RAMP_COUNT,
                     255 - (1 + 16 * RAMP_COUNT));
        return false;
    }
    out->e[255] = {255, 255, 255, 0};
    return true;
}

Bytes PaletteBytes(const Palette256& pal) {
    Bytes out;
    for (const PaletteEntry& e : pal.e) {
        out.push_back(e.red);
        out.push_back(e.green);
        out.push_back(e.blue);
    }
    return out;
}

// Each table derives a target colour per entry, then stores the palette index with the smallest
// summed channel difference to it.
void BuildRemaps(const Palette256& pal, uint8_t tables[4][256]) {
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) {
            int r = pal.e[i].red, g = pal.e[i].green, b = pal.e[i].blue, tr, tg, tb;
            switch (t) {
                case 0: tr = r / 2, tg = g / 2, tb = b / 2; break;
                case 1: tr = r > 225 ? 255 : r + 30, tg = g > 225 ? 255 : g + 30, tb = b; break;
                case 2: tr = r / 2, tg = g / 2, tb = b > 127 ? 255 : 2 * b; break;
                default: tr = r, tg = g / 4, tb = b / 4; break;
            }
            // The largest possible distance is 3 * 255 = 765, so the first candidate always
            // replaces this start value. Ties keep the lower index; 0 and 255 are never
            // candidates.
            int best = 50000, bestIndex = 0;
            for (int j = 1; j <= 254; ++j) {
                int d = std::abs(pal.e[j].red - tr) + std::abs(pal.e[j].green - tg) + std::abs(pal.e[j].blue - tb);
                if (d < best) best = d, bestIndex = j;
            }
            // Strongly green entries are not darkened: (40, 120, 50) passes with 60 against 40 and
            // 50. Black passes too, so index 0 stays 0 in this table.
            if (t == 0 && g / 2 >= r && g / 2 >= b) bestIndex = i;
            tables[t][i] = uint8_t(bestIndex);
        }
}

// --- noise -------------------------------------------------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates are well defined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps 24 bits and divides by 2^24, so the result reaches 0 but never 1.
double HashUnit(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / double(0x1000000); }

double TileNoise(double x, double y, int period, uint32_t seed) {
    // Three octaves, each lattice wrapped to the period so tiles join seamlessly.
    double sum = 0, amp = 1, norm = 0;
    int cells = 4;
    for (int o = 0; o < 3; ++o) {
        // With period 64 and 4 cells, x = 64 gives lattice column 4, which wraps to 0 and so
        // matches x = 0.
        double fx = x * cells / period, fy = y * cells / period;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        double tx = fx - ix, ty = fy - iy;
        // Eases the blend so its slope is zero at lattice points, which hides the grid.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto v = [&](int a, int b) {
            // The second modulo mends negative remainders: -1 % 4 is -1, then 3. The seed shift
            // gives each octave its own pattern.
            return HashUnit(((a % cells) + cells) % cells, ((b % cells) + cells) % cells, seed + o * 77);
        };
        double top = Mix(v(ix, iy), v(ix + 1, iy), tx), bottom = Mix(v(ix, iy + 1), v(ix + 1, iy + 1), tx);
        sum += amp * Mix(top, bottom, ty);
        norm += amp;
        amp *= 0.5;
        cells *= 2;
    }
    // Dividing by the summed weights, 1.75, brings the result back to 0..1.
    return sum / norm;
}

double Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step keeps thresholds between 0.03125 and 0.96875, so they are never 0 or 1.
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t Dither(int ramp, double shade, int x, int y) {
    int base = int(std::floor(shade));
    // Shade 7.5 becomes 8 on half of the 16 positions and 7 on the rest; a whole shade never
    // moves. Col clamps, so an overshoot cannot reach a neighbouring ramp.
    if (shade - base > Bayer(x, y)) ++base;
    return Col(ramp, base);
}
