// Block graphics: every floor, wall, panel, obstacle and door frame of the level, lit from the top left.
#include "tiles.h"

#include <cmath>

#include "sprites.h"

// Paints palette-indexed pictures pixel by pixel and returns each one by value, so nothing is kept
// between calls. Work goes from back to front: a textured base, then edges, then fittings, with
// later strokes overwriting earlier ones, so the order of the drawing lines is part of the result.
// Some pictures start from others: strip, vent and landing pad build on FloorTile, the wall lip is
// cut from WallTop, and crates, barrels and consoles draw over a copy of the caller's floor. Side
// masks use 1 for north, 2 for east, 4 for south and 8 for west. Many strokes use 31 as the last
// row or column, so TILE has to be 32.
static void Fill(Img& img, int x0, int y0, int x1, int y1, uint8_t c) {
    // Both corners are inclusive, and a reversed range draws nothing. DoorLintel relies on that
    // when its panels have slid away completely.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.set(x, y, c);
}

// A raised rectangle: light top and left edges, dark bottom and right ones.
static void Bevel(Img& img, int x0, int y0, int x1, int y1, int ramp, int face, int light, int dark) {
    // The face goes down first, then the rows, then the columns. The columns therefore win the
    // corners: bottom left ends light and top right ends dark.
    Fill(img, x0, y0, x1, y1, Col(ramp, face));
    for (int x = x0; x <= x1; ++x) img.set(x, y0, Col(ramp, light)), img.set(x, y1, Col(ramp, dark));
    for (int y = y0; y <= y1; ++y) img.set(x0, y, Col(ramp, light)), img.set(x1, y, Col(ramp, dark));
}

// Covers 2 x 2 pixels with (x, y) at its top left. A base of 5 gives shades 9, 6, 6 and 2, so the
// base should sit near the shade of the surrounding metal.
static void Rivet(Img& img, int x, int y, int ramp, int base) {
    img.set(x, y, Col(ramp, base + 4));
    img.set(x + 1, y, Col(ramp, base + 1));
    img.set(x, y + 1, Col(ramp, base + 1));
    img.set(x + 1, y + 1, Col(ramp, base - 3));
}

// The centre is in continuous coordinates and is compared with pixel centres. A centre of 16 lies
// on the line between pixels 15 and 16, while 16.5 is the middle of pixel 16.
static void Disc(Img& img, double cx, double cy, double r, uint8_t c) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) img.set(x, y, c);
}

// Base is the shade where the noise is 0.5, and amount is the swing for one whole unit of noise.
// With base 4.6 and amount 1.6, noise of 0.75 gives 4.6 + 0.25 * 1.6 = 5.0.
static Img NoisyFill(int ramp, double base, double amount, uint32_t seed) {
    Img img(TILE, TILE);
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x)
            img.at(x, y) = Dither(ramp, base + (TileNoise(x, y, TILE, seed) - 0.5) * amount, x, y);
    return img;
}

// The variant feeds the noise seed, and some kinds also use it to switch on a detail. A kind
// without its own case gets the riveted steel plate of the default branch.
Img FloorTile(int kind, int variant) {
    uint32_t seed = uint32_t(kind * 31 + variant * 7 + 1);
    switch (kind) {
        case FL_TREAD: {
            Img img = NoisyFill(R_STEEL, 4.6, 1.6, seed);
            // Raised diamond tread: short diagonal bars alternating direction.
            for (int cy = 0; cy < TILE; cy += 8)
                for (int cx = 0; cx < TILE; cx += 8) {
                    // Neighbouring 8-pixel cells alternate like a chessboard. Cell (0, 0) gets a
                    // bar rising from (2, 5) to (5, 2), and cell (8, 0) one falling from (10, 2)
                    // to (13, 5).
                    bool flip = ((cx + cy) / 8) & 1;
                    for (int i = 0; i < 4; ++i) {
                        int x = cx + 2 + i, y = flip ? cy + 2 + i : cy + 5 - i;
                        img.set(x, y, Col(R_STEEL, 8));
                        // On a falling bar the next step's light pixel lands on this dark one, so
                        // only the last dark pixel remains. On a rising bar all four stay as a
                        // shadow below it.
                        img.set(x + 1, y + 1, Col(R_STEEL, 2));
                    }
                }
            // The corners (31, 0) and (0, 31) are written at i = 0 and again at i = 31. The later,
            // light value stays.
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 0, Col(R_STEEL, 6)), img.set(0, i, Col(R_STEEL, 6));
                img.set(i, 31, Col(R_STEEL, 2)), img.set(31, i, Col(R_STEEL, 2));
            }
            return img;
        }
        case FL_GRATE: {
            Img img(TILE, TILE, Col(R_STEEL, 1));
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x) {
                    // The pattern repeats every 8 columns and 4 rows, both divisors of 32, so bars
                    // line up across tiles. Rows are tested before columns, which lets the
                    // crossbars run unbroken over the uprights and leaves openings 7 wide and 2
                    // high.
                    int gx = x % 8, gy = y % 4;
                    if (gy == 0) img.at(x, y) = Col(R_STEEL, 7);
                    else if (gy == 3) img.at(x, y) = Col(R_STEEL, 3);
                    else if (gx == 0) img.at(x, y) = Col(R_STEEL, 5);
                    else img.at(x, y) = Dither(R_DEEPBLUE, 1.0 + TileNoise(x, y, TILE, seed) * 1.5, x, y);
                }
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 31, Col(R_STEEL, 2)), img.set(31, i, Col(R_STEEL, 2));
                img.set(0, i, Col(R_STEEL, 7));
            }
            return img;
        }
        case FL_CARPET: {
            Img img = NoisyFill(R_SLATE, 4.4, 1.2, seed);
            // The two values of k split the tile into four 16-pixel squares, each with light top
            // and left edges and dark bottom and right ones.
            for (int i = 0; i < TILE; ++i)
                for (int k : {0, 16}) {
                    img.set(i, k, Col(R_SLATE, 6)), img.set(k, i, Col(R_SLATE, 6));
                    img.set(i, k + 15, Col(R_SLATE, 2)), img.set(k + 15, i, Col(R_SLATE, 2));
                }
            // Odd variants get a dot in the middle of the top left square, which spans pixels 0 to
            // 15.
            if (variant & 1) Fill(img, 7, 7, 8, 8, Col(R_CYAN, 5));
            return img;
        }
        case FL_HANGAR: {
            Img img = NoisyFill(R_WARM, 5.0, 1.8, seed);
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 0, Col(R_WARM, 7)), img.set(0, i, Col(R_WARM, 7));
                img.set(i, 31, Col(R_WARM, 2)), img.set(31, i, Col(R_WARM, 2));
            }
            // Drawn before the stain pass, which lowers whatever shade it finds by one and so
            // dirties rivets and edges along with the plate.
            Rivet(img, 3, 3, R_WARM, 5), Rivet(img, 27, 3, R_WARM, 5);
            Rivet(img, 3, 27, R_WARM, 5), Rivet(img, 27, 27, R_WARM, 5);
            // Oil stains and tyre scuffs, different per variant.
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x)
                    if (TileNoise(x + variant * 11, y, TILE, seed + 9) > 0.68)
                        img.at(x, y) = Col(R_WARM, ShadeOf(img.at(x, y)) - 1);
            return img;
        }
        case FL_HAZARD: {
            Img img(TILE, TILE);
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x) {
                    // Bands are 8 steps wide along x + y: (0, 0) is grey and (8, 0) orange. The
                    // pair repeats every 16 steps, so stripes continue into the next tile.
                    bool stripe = ((x + y) / 8) & 1;
                    double wear = TileNoise(x, y, TILE, seed) - 0.5;
                    img.at(x, y) = stripe ? Dither(R_ORANGE, 8.2 + wear * 2.0, x, y)
                                          : Dither(R_GREY, 2.2 + wear * 1.5, x, y);
                }
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 0, Col(R_STEEL, 7)), img.set(i, 31, Col(R_STEEL, 2));
            }
            return img;
        }
        case FL_MESH: {
            // Expanded metal over a dark pit: diamond openings between raised strands.
            Img img(TILE, TILE);
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x) {
                    // Adding 32 keeps x - y positive (its lowest value is -31), because % on a
                    // negative number would give a negative remainder and miss the v == 7 test.
                    int u = (x + y) % 8, v = (x - y + 32) % 8;
                    double wear = TileNoise(x, y, TILE, seed) - 0.5;
                    // Strands are tested before shadows, so crossings stay bright. Moving one
                    // pixel down from a strand turns u = 0 into 1 and v = 0 into 7, which puts
                    // both shadow lines beneath their strands.
                    if (u == 0 || v == 0) img.at(x, y) = Dither(R_RUST, 7.5 + wear * 2.0, x, y);
                    else if (u == 1 || v == 7) img.at(x, y) = Col(R_RUST, 3);
                    else img.at(x, y) = Dither(R_STEEL, 1.2 + wear, x, y);
                }
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 0, Col(R_STEEL, 8)), img.set(0, i, Col(R_STEEL, 7));
                img.set(i, 1, Col(R_STEEL, 5)), img.set(1, i, Col(R_STEEL, 5));
                img.set(i, 31, Col(R_STEEL, 2)), img.set(31, i, Col(R_STEEL, 2));
            }
            Rivet(img, 2, 2, R_STEEL, 6), Rivet(img, 28, 2, R_STEEL, 6);
            return img;
        }
        case FL_HEX: {
            // Honeycomb tiles: each cell lit on its upper left, its seams dark.
            Img img(TILE, TILE);
            for (int y = 0; y < TILE; ++y)
                for (int x = 0; x < TILE; ++x) {
                    // Each pixel belongs to the nearest cell centre. The second nearest distance
                    // is kept as well, because the seam is found from the difference between the
                    // two.
                    double best = 1e9, second = 1e9, bx = 0, by = 0;
                    for (int row = -1; row <= 2; ++row)
                        for (int col = -1; col <= 2; ++col) {
                            // Odd rows shift by half a cell. The layout repeats every 16 pixels
                            // across and 32 down, so it joins up between tiles, and the centres
                            // outside the tile give border pixels the neighbours they need.
                            double cx = col * 16 + (row & 1) * 8, cy = row * 16;
                            // The factor 1.3 makes vertical distance count for more than
                            // horizontal distance when choosing the cell.
                            double d = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) * 1.3;
                            if (d < best) second = best, best = d, bx = cx, by = cy;
                            else if (d < second) second = d;
                        }
                    // This is zero on the border between two cells and grows inwards. In row 0,
                    // pixel 7 lies between centres 0 and 16 with distances of about 7.5 and 8.5,
                    // so its edge of 1.0 makes it seam; pixel 6 gets about 3.0 and is plain face.
                    double edge = std::sqrt(second) - std::sqrt(best);
                    // Positive when the pixel lies up and left of its cell centre. It picks the
                    // light or dark rim and tilts the shading of the face.
                    double lit = ((bx - x) + (by - y)) / 16.0;
                    double wear = TileNoise(x, y, TILE, seed) - 0.5;
                    img.at(x, y) = edge < 1.2 ? Col(R_SLATE, 2) : edge < 2.2 ? Col(R_SLATE, lit > 0 ? 8 : 4)
                                                                      : Dither(R_SLATE, 5.4 + lit * 0.8 + wear, x, y);
                }
            if (variant & 1) Disc(img, 16.5, 16.5, 2.2, Col(R_GREEN, 9));
            return img;
        }
        default: {
            Img img = NoisyFill(R_STEEL, 5.2, 1.4, seed);
            for (int i = 0; i < TILE; ++i) {
                img.set(i, 0, Col(R_STEEL, 7)), img.set(0, i, Col(R_STEEL, 7));
                img.set(i, 31, Col(R_STEEL, 2)), img.set(31, i, Col(R_STEEL, 3));
            }
            // Variants cycle in threes: remainder 0 stays a plain plate, 1 gets a seam and 2 a
            // hatch.
            if (variant % 3 == 1) {
                // A half seam splits the plate.
                for (int i = 1; i < 31; ++i) img.set(i, 15, Col(R_STEEL, 3)), img.set(i, 16, Col(R_STEEL, 7));
            } else if (variant % 3 == 2) {
                // An inspection hatch.
                for (int i = 9; i <= 22; ++i) {
                    // Dark top and left edges with light bottom and right ones reverse the bevel
                    // of a raised plate, so the hatch looks sunken.
                    img.set(i, 9, Col(R_STEEL, 3)), img.set(9, i, Col(R_STEEL, 3));
                    img.set(i, 22, Col(R_STEEL, 7)), img.set(22, i, Col(R_STEEL, 7));
                }
                Fill(img, 14, 11, 17, 11, Col(R_STEEL, 2));
            }
            Rivet(img, 3, 3, R_STEEL, 5), Rivet(img, 27, 3, R_STEEL, 5);
            Rivet(img, 3, 27, R_STEEL, 5), Rivet(img, 27, 27, R_STEEL, 5);
            return img;
        }
    }
}

// Frames must be above zero because it is used as a divisor for the lamp phase.
Img StripTile(int kind, int frame, int frames) {
    Img img = FloorTile(kind, 0);
    Fill(img, 12, 0, 19, 31, Col(R_STEEL, 2));
    Fill(img, 13, 0, 18, 31, Col(R_STEEL, 1));
    for (int k = 0; k < 4; ++k) {
        // Each lamp's brightness follows a chase running north: lamp k lights on step (frame + k).
        int phase = (frame + (3 - k)) % frames;
        // A lamp is brightest in its own step, drops to 11 in the following step and rests at 6
        // for the others.
        int shade = phase == 0 ? 15 : phase == 1 ? 11 : 6;
        // Lamps start at rows 2, 10, 18 and 26. The gap of 8 also holds from the last lamp to the
        // first lamp of a tile below.
        int y = k * 8 + 2;
        Fill(img, 14, y, 17, y + 3, Col(R_CYAN, shade - 2));
        Fill(img, 15, y + 1, 16, y + 2, Col(R_CYAN, shade));
        if (phase == 0) img.set(14, y, Col(R_CYAN, 15));
    }
    return img;
}

Img VentTile(int kind, int frame, int frames) {
    Img img = FloorTile(kind, 0);
    // Three discs from large to small leave a rim around the pit. The middle one is shifted half a
    // pixel down and right, so more of the light ring shows at the upper left.
    Disc(img, 16, 16, 13, Col(R_STEEL, 7));
    Disc(img, 16.5, 16.5, 12, Col(R_STEEL, 2));
    Disc(img, 16, 16, 11, Col(R_STEEL, 0));
    // The whole animation covers a quarter turn. The blades repeat every quarter, so the step
    // after the last frame matches frame 0.
    double turn = frame * (3.14159265358979 / 2) / frames;
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            double dx = x + 0.5 - 16, dy = y + 0.5 - 16, r = std::sqrt(dx * dx + dy * dy);
            // Only the ring between hub and rim is painted, which leaves the rim discs untouched.
            if (r > 10.5 || r < 2.5) continue;
            // The term that grows with r shifts the angle further out from the hub and bends the
            // blades into a swirl.
            double a = std::atan2(dy, dx) - turn + r * 0.08;
            // Gives the position within a quarter turn, from 0 up to 1. Adding 100 pi, which is
            // exactly 200 quarter turns, makes the angle positive for fmod without changing that
            // position.
            double blade = std::fmod(a + 100 * 3.14159265358979, 3.14159265358979 / 2) / (3.14159265358979 / 2);
            // Metal fills the first 42 percent of each quarter, and the pit shows through the
            // rest. At r = 10 the shade climbs from 2 at blade = 0 to 7 at blade = 0.4.
            if (blade < 0.42) img.at(x, y) = Col(R_STEEL, int(4 + blade * 12 - r * 0.15));
        }
    Disc(img, 16, 16, 3, Col(R_STEEL, 8));
    img.set(15, 15, Col(R_STEEL, 12));
    return img;
}

// A set bit means that side is open and gets no heavy frame; a mask of 0 frames all four sides.
// Pixels inside the struts stay 0.
Img GlassTile(int openSides) {
    Img img(TILE, TILE, 0);
    // Thin struts on every cell edge, a heavy bevelled frame on the sides that meet solid floor.
    for (int i = 0; i < TILE; ++i) {
        img.set(i, 0, Col(R_DEEPBLUE, 9)), img.set(0, i, Col(R_DEEPBLUE, 9));
        img.set(i, 31, Col(R_DEEPBLUE, 5)), img.set(31, i, Col(R_DEEPBLUE, 5));
    }
    for (int i = 2; i < 30; i += 4) img.set(i, 1, Col(R_CYAN, 6)), img.set(1, i, Col(R_CYAN, 6));
    auto frame = [&](int side) {
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < TILE; ++i) {
                // The frame is four pixels deep, bright outside and dark inside. The offset per
                // side adds the lighting: the top runs 11, 7, 7, 4 and the bottom 7, 3, 3, 0.
                int shade = t == 0 ? 9 : t == 3 ? 2 : 5;
                if (side == 0) img.set(i, t, Col(R_STEEL, shade + 2));
                if (side == 1) img.set(31 - t, i, Col(R_STEEL, shade - 1));
                if (side == 2) img.set(i, 31 - t, Col(R_STEEL, shade - 2));
                if (side == 3) img.set(t, i, Col(R_STEEL, shade + 1));
            }
    };
    // Where two framed sides share a corner, the side with the higher number is drawn later and
    // owns it.
    for (int s = 0; s < 4; ++s)
        if (!(openSides & (1 << s))) frame(s);
    // Rivets where struts cross.
    img.set(0, 0, Col(R_CYAN, 10));
    return img;
}

// Bits say where floor adjoins. Only north, west and east draw anything, so a mask of 0 or of
// south alone returns an empty tile.
Img RailTile(int floorSides) {
    Img img(TILE, TILE, 0);
    auto post = [&](int x, int y) {
        Fill(img, x, y, x + 3, y + 3, Col(R_STEEL, 6));
        img.set(x, y, Col(R_STEEL, 12)), img.set(x + 1, y, Col(R_STEEL, 10));
        // The dark right and bottom edges follow the body fill, which would otherwise cover them.
        Fill(img, x + 3, y, x + 3, y + 3, Col(R_STEEL, 2));
        Fill(img, x, y + 3, x + 3, y + 3, Col(R_STEEL, 2));
    };
    if (floorSides & 1) {
        // Floor to the north: a deck edge with the railing along it.
        Fill(img, 0, 0, 31, 5, Col(R_STEEL, 4));
        Fill(img, 0, 0, 31, 0, Col(R_STEEL, 8));
        Fill(img, 0, 5, 31, 7, Col(R_STEEL, 1));
        // The orange lip alternates between shades 7 and 9 every four pixels: x from 0 to 3 gives
        // 7, and x from 4 to 7 gives 9.
        for (int x = 0; x < TILE; ++x) img.set(x, 2, Col(R_ORANGE, 7 + ((x / 4) & 1) * 2));
        Fill(img, 0, 9, 31, 10, Col(R_STEEL, 9));
        Fill(img, 0, 11, 31, 11, Col(R_STEEL, 3));
        // Posts stand 16 pixels apart, so the spacing carries on across a row of rail tiles. The
        // side rails use the same distance with rows 6 and 22.
        post(2, 8), post(18, 8);
    }
    // The side edges come after the north edge and overwrite it where they meet in a corner tile.
    for (int side : {8, 2}) {
        if (!(floorSides & side)) continue;
        // A deck edge with a hazard lip along the floor and a lit rail on posts beyond it.
        bool west = side == 8;
        int edge = west ? 0 : 24;
        Fill(img, edge, 0, edge + 7, 31, Col(R_STEEL, 5));
        Fill(img, west ? 0 : 31, 0, west ? 0 : 31, 31, Col(R_STEEL, west ? 9 : 8));
        for (int y = 0; y < TILE; ++y) img.set(west ? 2 : 29, y, Col(R_ORANGE, 7 + ((y / 4) & 1) * 2));
        Fill(img, west ? 8 : 22, 0, west ? 9 : 23, 31, Col(R_STEEL, 1));
        // Columns 12 to 13 and 18 to 19 mirror each other, but the highlight stays on the left and
        // the shadow on the right in both, because the light does not move.
        int bar = west ? 12 : 18;
        Fill(img, bar, 0, bar + 1, 31, Col(R_STEEL, 10));
        Fill(img, bar, 0, bar, 31, Col(R_STEEL, 13));
        Fill(img, bar + 2, 0, bar + 2, 31, Col(R_STEEL, 3));
        // Each post is four wide and starts one pixel before the bar, so it covers the bar and its
        // shadow line and has to be drawn after them.
        post(bar - 1, 6), post(bar - 1, 22);
    }
    return img;
}

// A set bit in joinSides means the wall continues on that side, so the end edge is left out there
// and the run looks unbroken.
static void WallFaceBase(Img& img, int joinSides, int variant) {
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            // Face darkens toward its foot; a faint noise keeps it from looking flat.
            double s = 6.2 - y * 0.07 + (TileNoise(x, y, TILE, 40 + variant) - 0.5) * 1.2;
            img.at(x, y) = Dither(R_SLATE, s, x, y);
        }
    Fill(img, 0, 0, 31, 0, Col(R_SLATE, 12));
    Fill(img, 0, 1, 31, 1, Col(R_SLATE, 9));
    Fill(img, 0, 2, 31, 2, Col(R_SLATE, 3));
    // Recessed panel.
    for (int x = 4; x <= 27; ++x) img.set(x, 6, Col(R_SLATE, 2)), img.set(x, 24, Col(R_SLATE, 8));
    // The dark top and left with light bottom and right make the panel look pressed into the wall.
    for (int y = 6; y <= 24; ++y) img.set(4, y, Col(R_SLATE, 2)), img.set(27, y, Col(R_SLATE, 8));
    if (variant & 1) Fill(img, 8, 14, 23, 15, Col(R_SLATE, 3)), Fill(img, 8, 16, 23, 16, Col(R_SLATE, 8));
    Rivet(img, 6, 4, R_SLATE, 6), Rivet(img, 24, 4, R_SLATE, 6);
    // Kick plate and the dark line where the wall meets the floor.
    Fill(img, 0, 27, 31, 29, Col(R_STEEL, 3));
    Fill(img, 0, 27, 31, 27, Col(R_STEEL, 6));
    Fill(img, 0, 30, 31, 31, Col(R_SLATE, 0));
    // End edges are drawn over the kick plate but stop at row 29, so the dark foot line below runs
    // the full width.
    if (!(joinSides & 8)) Fill(img, 0, 0, 1, 29, Col(R_SLATE, 10));
    if (!(joinSides & 2)) Fill(img, 30, 0, 31, 29, Col(R_SLATE, 2));
}

// An extra of 1 adds the lamp and 2 the monitor; other values leave the bare wall. The frame
// arguments matter only to those two.
Img WallFront(int joinSides, int extra, int frame, int frames, int variant) {
    Img img(TILE, TILE);
    WallFaceBase(img, joinSides, variant);
    if (extra == 1) {
        // Warning lamp in a cage: brightness rises and falls over the frames.
        double glow = frames > 1 ? double(frame) / (frames - 1) : 1.0;
        Fill(img, 10, 8, 21, 21, Col(R_SLATE, 1));
        // Glow runs from 0 on the first frame to 1 on the last, and a single-frame picture uses 1.
        // The outer disc goes from shade 3 to 9, and the smaller discs shift to the upper left as
        // the hot spot.
        Disc(img, 16, 15, 5.5, Col(R_RED, int(3 + glow * 6)));
        Disc(img, 15, 14, 3.5, Col(R_RED, int(5 + glow * 8)));
        Disc(img, 14.5, 13.5, 1.5, Col(R_ORANGE, int(6 + glow * 9)));
        // The cage bars come after the discs so that they stand in front of the light.
        for (int x = 10; x <= 21; x += 3) Fill(img, x, 8, x, 21, Col(R_STEEL, 6));
        Fill(img, 10, 8, 21, 8, Col(R_STEEL, 9));
    } else if (extra == 2) {
        // Monitor with scrolling lines of text.
        Bevel(img, 5, 7, 26, 22, R_STEEL, 3, 8, 1);
        Fill(img, 7, 9, 24, 20, Col(R_CYAN, 1));
        for (int row = 0; row < 6; ++row) {
            // Length, gaps and base shade depend on this sum, so row 3 of one frame becomes row 2
            // of the next and the text moves up.
            int line = row + frame;
            // At most 4 + 12 = 16 characters, which just fills columns 8 to 23.
            int len = 4 + int(Hash(line, 3, 5) % 13);
            int y = 9 + row * 2;
            if (y > 20) break;
            for (int x = 0; x < len && 8 + x < 24; ++x)
                if (Hash(line, x, 9) % 5) img.set(8 + x, y, Col(R_CYAN, row == 5 ? 13 : 8 + (line % 3)));
        }
        img.set(8, 9, Col(R_CYAN, 14));
        Fill(img, 22, 23, 24, 23, Col(R_GREEN, 10 + (frame & 1) * 4));
    }
    return img;
}

Img WallTop(int joinSides, int variant) {
    Img img(TILE, TILE);
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            // The base of 8.6 is lighter than the 6.2 at the head of WallFaceBase, which separates
            // the top face from the front.
            double s = 8.6 + (TileNoise(x, y, TILE, 60 + variant) - 0.5) * 1.2;
            img.at(x, y) = Dither(R_SLATE, s, x, y);
        }
    // Cable duct along the middle of long runs.
    if ((joinSides & 10) == 10 && !(joinSides & 5)) {
        // The mask 10 is west plus east. The duct needs wall on both of those sides and none to
        // the north or south, so corners, ends and junctions stay plain.
        Fill(img, 0, 13, 31, 18, Col(R_SLATE, 5));
        Fill(img, 0, 13, 31, 13, Col(R_SLATE, 3));
        Fill(img, 0, 18, 31, 18, Col(R_SLATE, 11));
        // The variant shifts the clamps along the duct: variant 1 starts them at 5, then 13, 21
        // and 29.
        for (int x = (variant * 5) % 8; x < TILE; x += 8) Fill(img, x, 14, x + 1, 17, Col(R_SLATE, 7));
    }
    // A cleared bit marks an exposed side. The edges are drawn north, west, east, south, and where
    // they overlap at a corner the later one shows.
    if (!(joinSides & 1)) {
        Fill(img, 0, 0, 31, 0, Col(R_SLATE, 3));
        Fill(img, 0, 1, 31, 2, Col(R_SLATE, 13));
    }
    if (!(joinSides & 8)) {
        Fill(img, 0, 0, 0, 31, Col(R_SLATE, 3));
        Fill(img, 1, 0, 2, 31, Col(R_SLATE, 12));
    }
    if (!(joinSides & 2)) {
        Fill(img, 29, 0, 30, 31, Col(R_SLATE, 5));
        Fill(img, 31, 0, 31, 31, Col(R_SLATE, 1));
    }
    if (!(joinSides & 4)) Fill(img, 0, 31, 31, 31, Col(R_SLATE, 6));
    // The brightest pixel goes where the two lit edges meet, and it comes last so that neither
    // edge hides it.
    if (!(joinSides & 1) && !(joinSides & 8)) img.set(1, 1, Col(R_SLATE, 15));
    return img;
}

Img WallTopLip(int joinSides, int variant) {
    // The edge of the top face seen over the floor just north of a wall: its highlight rows and
    // its foot, the rest left empty so that a robot standing there stays in sight.
    Img full = WallTop(joinSides & ~1, variant);
    Img img(TILE, TILE, 0);
    for (int k = 0; k < WALL_TOP_LIP; ++k) {
        // The first three rows come from the top of the full face, its dark line and two highlight
        // rows. The rest keep their own place at the bottom, so the last k reads row 31, the foot.
        // The north bit was cleared beforehand so that the highlight exists even when the wall
        // joins northwards.
        int from = k < 3 ? k : TILE - WALL_TOP_LIP + k;
        for (int x = 0; x < TILE; ++x) img.at(x, TILE - WALL_TOP_LIP + k) = full.at(x, from);
    }
    return img;
}

// The floor is copied and stays unchanged for the caller. It has to cover a whole tile, since the
// shadow reads up to row and column 31.
Img CrateTile(const Img& floor, int variant) {
    Img img = floor;
    // Parity picks the material and the remainder by 3 picks the label, so the looks repeat after
    // six variants. Variant 0 is warm with a label, and variant 3 is rust with one.
    int ramp = variant % 2 ? R_RUST : R_WARM;
    // Drop shadow to the lower right first, then the box: a lit lid and a planked front.
    for (int y = 6; y < 32; ++y)
        for (int x = 6; x < 32; ++x) {
            uint8_t c = img.at(x, y);
            // Lowering the shade within the pixel's own ramp keeps the floor's colour and pattern
            // visible in the shadow.
            img.at(x, y) = Col(RampOf(c), ShadeOf(c) - 3);
        }
    Bevel(img, 2, 2, 28, 11, ramp, 10, 13, 6);
    Bevel(img, 2, 11, 28, 29, ramp, 6, 8, 2);
    for (int y = 13; y < 29; y += 4) Fill(img, 4, y, 26, y, Col(ramp, 4));
    for (int i = 0; i <= 14; ++i) {
        // The braces cover 22 columns in 14 rows by integer division. At i = 7 both reach x = 15,
        // so they cross at (15, 20).
        img.set(4 + i * 22 / 14, 13 + i, Col(ramp, 8));
        img.set(26 - i * 22 / 14, 13 + i, Col(ramp, 8));
    }
    // Lid and front share row 11, where the second bevel left a light edge. This dark line
    // replaces it and separates the two faces.
    Fill(img, 2, 11, 28, 11, Col(ramp, 3));
    if (variant % 3 == 0) {
        Fill(img, 11, 16, 19, 20, Col(R_ORANGE, 9));
        Fill(img, 12, 17, 18, 19, Col(R_ORANGE, 11));
    }
    Rivet(img, 4, 3, ramp, 10), Rivet(img, 25, 3, ramp, 10);
    return img;
}

Img BarrelTile(const Img& floor, int variant) {
    Img img = floor;
    int ramp = variant % 2 ? R_GREEN : R_RUST;
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x) {
            // The shadow ellipse is centred right of the barrel's middle column, so part of it
            // shows past the right side once the body covers the rest.
            double dx = (x - 19) / 11.0, dy = (y - 22) / 7.0;
            if (dx * dx + dy * dy < 1) {
                uint8_t c = img.at(x, y);
                img.at(x, y) = Col(RampOf(c), ShadeOf(c) - 3);
            }
        }
    for (int y = 8; y <= 28; ++y)
        for (int x = 5; x <= 26; ++x) {
            double u = (x - 15.5) / 10.5;
            // The brightest column lies left of centre at u = -0.35, about x = 12, with a shade
            // near 11. The left edge falls to 5.8 and the right edge to 0.2, which makes the flat
            // block look round.
            double lit = 1.0 - std::abs(u + 0.35);
            img.at(x, y) = Dither(ramp, 3 + lit * 8, x, y);
        }
    for (int x = 5; x <= 26; ++x) img.set(x, 14, Col(ramp, 2)), img.set(x, 22, Col(ramp, 2));
    for (int y = 3; y <= 12; ++y)
        for (int x = 5; x <= 26; ++x) {
            // The body begins at row 8, the middle of this ellipse, so the lid's upper half rises
            // above the body and its lower half covers the body's top rows.
            double dx = (x - 15.5) / 10.8, dy = (y - 8) / 4.6;
            double d = dx * dx + dy * dy;
            if (d < 1) img.at(x, y) = d > 0.7 ? Col(ramp, 12) : Col(ramp, variant % 2 ? 13 : 8);
        }
    if (variant % 2) Disc(img, 13, 7, 1.5, Col(R_GREEN, 15));
    Fill(img, 5, 28, 26, 29, Col(ramp, 1));
    return img;
}

// Style 0 gives a cyan screen with a waveform, and other values a green one with text only.
Img ConsoleTile(const Img& floor, int style, int frame) {
    Img img = floor;
    for (int y = 8; y < 32; ++y)
        for (int x = 4; x < 32; ++x) {
            uint8_t c = img.at(x, y);
            img.at(x, y) = Col(RampOf(c), ShadeOf(c) - 3);
        }
    // Desk body, sloped panel, screen.
    Bevel(img, 1, 16, 29, 29, R_WARM, 5, 8, 2);
    // Row 16 belongs to both bevels. The panel is drawn second, so its dark lower edge marks the
    // fold between panel and desk.
    Bevel(img, 1, 3, 29, 16, R_WARM, 8, 12, 4);
    int screenRamp = style ? R_GREEN : R_CYAN;
    Fill(img, 4, 5, 20, 13, Col(screenRamp, 1));
    for (int row = 0; row < 4; ++row) {
        // Each frame hashes its own four numbers, 0 to 3 for frame 0 and 4 to 7 for frame 1, so
        // lines change as a whole instead of scrolling.
        int y = 6 + row * 2, len = 3 + int(Hash(frame * 4 + row, style, 3) % 12);
        for (int x = 0; x < len && x < 15; ++x) img.set(5 + x, y, Col(screenRamp, 7 + (x + frame) % 4));
    }
    // The wave is drawn over the text and stays in rows 9 to 12, inside the screen, which ends at
    // row 13.
    if (style == 0) {
        // A little waveform on the cyan screens.
        for (int x = 5; x < 20; ++x) img.set(x, 12 - int(1.5 + 1.5 * std::sin(x * 0.9 + frame * 1.7)), Col(R_CYAN, 13));
    }
    // Blinking buttons: each one lit on its own frames.
    static const int ramps[3] = {R_RED, R_GREEN, R_ORANGE};
    for (int b = 0; b < 3; ++b) {
        // A button goes dark when the remainder is 0. The style is part of the hash input, so both
        // console kinds have their own blink pattern.
        bool lit = (Hash(frame, b, style + 11) % 3) != 0;
        Fill(img, 23, 5 + b * 3, 26, 6 + b * 3, Col(ramps[b], lit ? 12 : 4));
        if (lit) img.set(23, 5 + b * 3, Col(ramps[b], 15));
    }
    for (int x = 4; x < 27; x += 3) Fill(img, x, 19, x + 1, 20, Col(R_WARM, 11)), img.set(x + 1, 21, Col(R_WARM, 2));
    Fill(img, 5, 24, 25, 25, Col(R_WARM, 3));
    return img;
}

Img CoreImage(int frame, int frames) {
    Img img(64, 96, 0);
    // The pulse climbs from 0 on the first frame to 1 on the last; a single-frame picture takes
    // the middle value.
    double pulse = frames > 1 ? double(frame) / (frames - 1) : 0.5;
    // Cylinder body (rows 32-95 are the 2 x 2 solid cells, the cap rows 0-31 stand in front).
    for (int y = 14; y < 92; ++y)
        for (int x = 4; x < 60; ++x) {
            double u = (x - 31.5) / 27.5;
            if (std::abs(u) > 1) continue;
            // The root term rounds the cylinder and the -u term moves the light to the left. The
            // shade is 8.5 in the middle, about 5.1 at the left edge and about -0.1 at the right.
            double lit = std::sqrt(1 - u * u) * 0.8 + (-u) * 0.35;
            img.at(x, y) = Dither(R_STEEL, 2.5 + lit * 7.5, x, y);
        }
    // Ribs.
    for (int y = 30; y < 90; y += 12)
        for (int x = 4; x < 60; ++x)
            if (img.at(x, y)) img.at(x, y) = Col(R_STEEL, 1), img.set(x, y + 1, Col(R_STEEL, 10));
    // Glass window with plasma.
    for (int y = 34; y < 84; ++y)
        for (int x = 20; x < 44; ++x) {
            double u = (x - 31.5) / 12.0, v = (y - 59) / 25.0;
            // The frame term moves the bands down by about 3.7 rows per frame, and the inner sine
            // bends them across the window. The result is scaled to the range 0 to 1.
            double wave = std::sin(y * 0.35 - frame * 1.3 + std::sin(x * 0.4) * 1.5) * 0.5 + 0.5;
            double core = 1 - u * u;
            // Brightest along the middle column and fading towards the sides and both ends of the
            // window. The pulse lifts the whole window by up to 2.5 shades.
            double s = 3 + core * 7 + wave * 3 + pulse * 2.5 - std::abs(v) * 2;
            img.at(x, y) = Dither(wave > 0.6 ? R_CYAN : R_VIOLET, s, x, y);
        }
    for (int y = 34; y < 84; ++y) img.set(20, y, Col(R_STEEL, 11)), img.set(43, y, Col(R_STEEL, 2));
    // Base flange.
    for (int y = 86; y < 96; ++y)
        for (int x = 0; x < 64; ++x) {
            // The flange spans the full 64 columns and overwrites the lowest rows of the narrower
            // body.
            double u = (x - 31.5) / 31.5;
            img.at(x, y) = Dither(R_STEEL, 3 + (1 - std::abs(u + 0.3)) * 5 - (y - 86) * 0.3, x, y);
        }
    Fill(img, 0, 95, 63, 95, Col(R_STEEL, 0));
    // Top: an ellipse with the glowing ring.
    for (int y = 0; y < 30; ++y)
        for (int x = 4; x < 60; ++x) {
            // The value d is 0 at the centre of the ellipse and 1 at its border. Plain steel is
            // laid first, then the bright rim above 0.82, the cyan ring from 0.25 to 0.45 and the
            // violet core below 0.18.
            double dx = (x - 31.5) / 27.5, dy = (y - 15) / 13.0, d = dx * dx + dy * dy;
            if (d >= 1) continue;
            double s = 9 - dy * 2 - dx * 1.5;
            uint8_t c = Dither(R_STEEL, s, x, y);
            if (d > 0.82) c = Col(R_STEEL, 12 - int(dy * 3));
            if (d > 0.25 && d < 0.45) c = Dither(R_CYAN, 9 + pulse * 6, x, y);
            if (d < 0.18) c = Dither(R_VIOLET, 6 + pulse * 6 + (1 - d * 5) * 2, x, y);
            img.at(x, y) = c;
        }
    return img;
}

Img ShipImage() {
    Img img(128, 128);
    // Shadow first, falling to the lower right on the floor.
    for (int y = 40; y < 128; ++y)
        for (int x = 20; x < 128; ++x) {
            // The shadow uses one flat colour on purpose of the stripe pass below, which tells
            // wing pixels from shadow by comparing with exactly that colour. Dithering it would
            // let orange spill onto the shadow.
            double dx = (x - 70) / 46.0, dy = (y - 92) / 30.0;
            if (dx * dx + dy * dy < 1) img.at(x, y) = Col(R_WARM, 1);
        }
    // Swept wings: a triangle from the fuselage to the tips, with panel lines.
    for (int y = 54; y < 116; ++y) {
        double t = (y - 54) / 62.0;
        // The half width grows from 8 at row 54 to 33 at row 85, where t is 0.5.
        int half = int(8 + t * 50);
        for (int x = 64 - half; x <= 64 + half; ++x) {
            double edge = std::abs(x - 64) / double(half);
            double s = 8.5 - t * 3 - (x - 64) * 0.03 + (edge > 0.92 ? 2.5 : 0);
            uint8_t c = Dither(R_STEEL, s, x, y);
            // Both % tests count from the ship's centre line or the picture's top. Negative
            // multiples of 14 also leave 0, so the panel lines are symmetrical.
            if ((x - 64) % 14 == 0 || y % 16 == 0) c = Col(R_STEEL, 4);
            img.set(x, y, c);
        }
    }
    // Wing-tip stripes in hazard orange.
    for (int y = 100; y < 116; ++y)
        for (int x = 0; x < 128; ++x)
            if (img.at(x, y) && img.at(x, y) != Col(R_WARM, 1) && std::abs(x - 64) > 40) img.at(x, y) = Dither(R_ORANGE, 8 + (64 - x) * 0.02, x, y);
    // Fuselage: a long rounded body lit from the left.
    for (int y = 4; y < 122; ++y)
        for (int x = 44; x < 84; ++x) {
            double v = (y - 4) / 118.0;
            double halfW = 17 * std::sqrt(std::max(0.0, std::sin(3.14159265358979 * std::min(1.0, v * 1.6 + 0.05)))) + 1;
            if (v > 0.6) halfW = 17;
            double u = (x + 0.5 - 64) / halfW;
            if (std::abs(u) > 1) continue;
            double lit = std::sqrt(1 - u * u) * 0.75 - u * 0.4;
            img.at(x, y) = Dither(R_WARM, 3 + lit * 10 - v * 1.5, x, y);
        }
    // Canopy.
    for (int y = 18; y < 46; ++y)
        for (int x = 52; x < 76; ++x) {
            // The canopy gets 5 extra shades in its upper left part as a reflection of the light.
            double dx = (x + 0.5 - 64) / 9.5, dy = (y + 0.5 - 32) / 13.0, d = dx * dx + dy * dy;
            if (d < 1) img.at(x, y) = Dither(R_CYAN, 4 + (1 - d) * 5 + (dx < -0.2 && dy < -0.1 ? 5 : 0), x, y);
        }
    // Engines at the tail, glowing.
    for (int e = -1; e <= 1; e += 2) {
        // The engines sit 10 pixels either side of the centre line. The steel ellipse is set first
        // and the glow then replaces its inner part, reaching about shade 14 in the middle.
        for (int y = 112; y < 126; ++y)
            for (int x = 64 + e * 10 - 5; x <= 64 + e * 10 + 5; ++x) {
                double dx = (x - (64 + e * 10)) / 5.5, dy = (y - 119) / 6.5;
                if (dx * dx + dy * dy < 1) img.set(x, y, Col(R_STEEL, 3));
                if (dx * dx + dy * dy < 0.45) img.set(x, y, Col(R_ORANGE, int(11 + (0.45 - dx * dx - dy * dy) * 8)));
            }
    }
    // Hull markings.
    for (int y = 70; y < 96; y += 2) img.set(50, y, Col(R_RED, 8)), img.set(78, y, Col(R_RED, 8));
    // Runs last so that the outline follows the finished silhouette.
    Outline(img, 1);
    return img;
}

Img PadImage(int frame) {
    Img img(128, 128);
    // The variant is (cx + cy * 3) % 4, which gives 0 1 2 3 in the first row and 3 0 1 2 in the
    // second, so tiles sharing an edge always differ.
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx) img.blit(FloorTile(FL_HANGAR, (cx + cy * 3) % 4), cx * 32, cy * 32, false);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double dx = x + 0.5 - 64, dy = y + 0.5 - 64, r = std::sqrt(dx * dx + dy * dy);
            if (r > 56 && r < 62) img.at(x, y) = Dither(R_ORANGE, 8.5 + (dx < 0 && dy < 0 ? 1.5 : 0), x, y);
            if (r > 40 && r < 43) img.at(x, y) = Dither(R_GREY, 10, x, y);
        }
    // The "H" of a landing pad.
    auto bar = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) img.set(x, y, Dither(R_GREY, 11.5 - (y - 40) * 0.02, x, y));
    };
    // The crossbar spans columns 54 to 74 and exactly fills the gap between the uprights.
    bar(44, 40, 53, 88), bar(75, 40, 84, 88), bar(54, 59, 74, 68);
    // Landing lights around the ring, chasing clockwise.
    for (int k = 0; k < 12; ++k) {
        double a = k * 3.14159265358979 * 2 / 12;
        // A radius of 50 puts the lights between the inner ring, which ends at 43, and the outer
        // one, which begins at 56.
        int x = 64 + int(std::lround(std::cos(a) * 50)), y = 64 + int(std::lround(std::sin(a) * 50));
        // Every fourth lamp is lit, so three of the twelve glow at once: 0, 4 and 8 in frame 0.
        // The pattern repeats after four frames.
        bool lit = (k + frame) % 4 == 0;
        Disc(img, x, y, 3, Col(R_STEEL, 2));
        Disc(img, x - 0.5, y - 0.5, 2, lit ? Col(R_GREEN, 15) : Col(R_GREEN, 5));
    }
    return img;
}

// Open runs from 0 for shut to 1 for fully open. Values outside that range would push the panels
// past their slot.
Img DoorLintel(double open) {
    Img img(96, 32, 0);
    // The edge of the door housing's top face, as thin as a wall's, with the panels' top edges in
    // their slot and the status lamp; above it the floor shows and so does the robot.
    const int top = 32 - DOOR_LINTEL_LIP;
    for (int y = top; y < 32; ++y)
        for (int x = 0; x < 96; ++x) img.at(x, y) = Dither(R_SLATE, 8.4 + (TileNoise(x % 32, y, 32, 77) - 0.5), x, y);
    Fill(img, 0, top, 95, top, Col(R_SLATE, 3));
    Fill(img, 0, top + 1, 95, top + 2, Col(R_SLATE, 13));
    Fill(img, 0, 31, 95, 31, Col(R_SLATE, 6));
    // The panels' top edges seen from above, sliding into the housing.
    int gap = int(open * 42);
    const int slot = top + 3;
    // Each half is 42 pixels long and gets shorter at the meeting edge. At open = 0.5 the gap is
    // 21, leaving columns 6 to 26 and 69 to 89; at 1 both ranges are reversed and Fill draws
    // nothing.
    Fill(img, 6, slot, 47 - gap, slot + 1, Col(R_STEEL, 9));
    Fill(img, 48 + gap, slot, 89, slot + 1, Col(R_STEEL, 9));
    Fill(img, 6, slot + 1, 47 - gap, slot + 1, Col(R_STEEL, 4));
    Fill(img, 48 + gap, slot + 1, 89, slot + 1, Col(R_STEEL, 4));
    if (gap > 0) Fill(img, 48 - gap, slot, 47 + gap, slot + 1, Col(R_STEEL, 1));
    // Status lamp between the panels' edges: red shut, amber moving, green open.
    int ramp = open <= 0 ? R_RED : open >= 1 ? R_GREEN : R_ORANGE;
    // The lamp is painted over the slot and keeps its place in the middle while the panels move
    // beneath it.
    Fill(img, 38, top + 1, 57, top + 4, Col(R_STEEL, 2));
    Fill(img, 39, top + 2, 56, top + 3, Col(ramp, 12));
    Fill(img, 40, top + 2, 45, top + 2, Col(ramp, 15));
    return img;
}

Img DoorPanels(double open, const Img& floorBeyond, const Img& floorNear) {
    Img img(96, 32);
    // The doorway shows the floor running through the wall.
    for (int x = 0; x < 96; x += 32) img.blit(floorNear, x, 0, false);
    // The top 14 rows show rows 18 to 31 of the floor beyond, its southern end, repeated three
    // times across. Pixels are read directly with a stride of 32, so that picture must be 32 wide
    // and 32 high.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 96; ++x) img.at(x, y) = floorBeyond.px[size_t(y + 18) * 32 + x % 32];
    // Frame: pillars at both ends, a header across the top.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            bool pillar = x < 6 || x > 89;
            if (pillar || y < 4) img.at(x, y) = Dither(R_SLATE, 6.5 - y * 0.06 + (x < 6 ? 2 : 0) - (x > 89 ? 2 : 0), x, y);
        }
    Fill(img, 0, 0, 95, 0, Col(R_SLATE, 12));
    Fill(img, 6, 4, 89, 4, Col(R_SLATE, 1));
    Fill(img, 5, 4, 5, 31, Col(R_SLATE, 1));
    Fill(img, 90, 4, 90, 31, Col(R_SLATE, 10));
    int gap = int(open * 42 + 0.5);
    auto panel = [&](int x0, int x1, bool left) {
        // At full opening the left panel would be columns 6 to 5. Leaving here matters because the
        // edge stroke further down uses a single column and would still paint over the pillar.
        if (x1 < x0) return;
        for (int y = 5; y < 32; ++y)
            for (int x = x0; x <= x1; ++x) {
                double s = 7.2 - y * 0.05 + (TileNoise(x % 32, y, 32, 91) - 0.5) * 0.8;
                img.at(x, y) = Dither(R_STEEL, s, x, y);
            }
        // Chevrons and the edge that meets the other panel.
        for (int y = 10; y < 26; ++y) {
            // The mark bends furthest from the meeting edge at row 18, 10 pixels in, and comes
            // within 6 at row 10. It is measured from that edge, so it travels with the panel, and
            // the range test drops it once the panel is too short.
            int x = left ? x1 - 10 + std::abs(y - 18) / 2 : x0 + 10 - std::abs(y - 18) / 2;
            if (x >= x0 && x <= x1) img.set(x, y, Col(R_ORANGE, 9)), img.set(x + (left ? -1 : 1), y, Col(R_ORANGE, 6));
        }
        Fill(img, x0, 5, x1, 5, Col(R_STEEL, 11));
        int edge = left ? x1 : x0;
        // When shut, the dark edge of the left panel at column 47 and the light edge of the right
        // one at 48 form the visible seam.
        Fill(img, edge, 5, edge, 31, Col(R_STEEL, left ? 2 : 10));
        // The lit strip along the foot shows the side the door is opened from.
        Fill(img, x0, 29, x1, 30, Col(R_CYAN, open <= 0 ? 13 : 8));
        Fill(img, x0, 31, x1, 31, Col(R_STEEL, 1));
    };
    panel(6, 47 - gap, true);
    panel(48 + gap, 89, false);
    return img;
}
