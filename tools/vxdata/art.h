// Shared pieces of the data-set generator: images of palette indices, the palette, noise, text sources.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "file_writers.h"
#include "platform/surface.h"

// An 8-bit picture of palette indices; 0 is transparent wherever the game uses a colour key.
struct Img {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Img() = default;
    Img(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    uint8_t get(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x]; }
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void blit(const Img& src, int dx, int dy, bool keyed = true);
    Img crop(int x, int y, int cw, int ch) const;
};

// Stacks frames of one size vertically, the layout of a sprite sheet.
Img StackFrames(const std::vector<Img>& frames);

// --- palette -----------------------------------------------------------------------------------
// Ramps of 16 shades from dark to light; ramp r, shade s is index 1 + 16 r + s.
constexpr int RAMP_SHADES = 16;
enum Ramp {
    R_STEEL, R_GLOWBLUE, R_CRIMSON, R_WARM, R_DEEPBLUE, R_CYAN, R_GREEN, R_RED, R_ORANGE,
    R_VIOLET, R_BRASS, R_OLIVE, R_RUST, R_SLATE, R_GREY, RAMP_COUNT
};
inline uint8_t Col(int ramp, int shade) {
    if (shade < 0) shade = 0;
    if (shade > 15) shade = 15;
    return uint8_t(1 + 16 * ramp + shade);
}
inline int ShadeOf(uint8_t index) { return index == 0 || index == 255 ? -1 : (index - 1) % 16; }
inline int RampOf(uint8_t index) { return index == 0 || index == 255 ? -1 : (index - 1) / 16; }

struct Palette256 {
    PaletteEntry e[256];
};
// Builds the palette from data/palette.txt; false with a message on stderr on failure.
bool LoadPalette(const std::string& path, Palette256* out);
// 768 bytes red, green, blue.
Bytes PaletteBytes(const Palette256& pal);
// The four remap tables of the game's light effects, built the way the game builds them.
void BuildRemaps(const Palette256& pal, uint8_t tables[4][256]);

// --- deterministic randomness and noise --------------------------------------------------------
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int range(int n) { return int(next() % uint32_t(n)); }
    double unit() { return (next() >> 8) / double(1 << 24); }
};
uint32_t Hash(int x, int y, uint32_t seed);
double HashUnit(int x, int y, uint32_t seed);
// Smooth value noise that repeats every `period` pixels in both directions.
double TileNoise(double x, double y, int period, uint32_t seed);
// Ordered-dither threshold in 0..1 for a pixel.
double Bayer(int x, int y);
// A shade as a real number turned into a palette index with ordered dithering.
uint8_t Dither(int ramp, double shade, int x, int y);

// --- text sources ------------------------------------------------------------------------------
// "key = value" settings, '#' comments; later keys override earlier ones.
struct Settings {
    std::map<std::string, std::string> values;
    double num(const std::string& key, double fallback) const;
    int integer(const std::string& key, int fallback) const { return int(num(key, fallback)); }
    std::string str(const std::string& key, const std::string& fallback) const;
};
bool LoadSettings(const std::string& path, Settings* out);
bool ReadTextLines(const std::string& path, std::vector<std::string>* lines);

inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
inline double Mix(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double x) {
    double t = Clamp((x - e0) / (e1 - e0), 0, 1);
    return t * t * (3 - 2 * t);
}
