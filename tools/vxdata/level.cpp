// Compiles the text map into blocks, animations and the chunked level file.
#include "level.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "tiles.h"

// These are bits of one byte, so a block can combine them; WriteLevelFile stores that byte last in
// the block's record.
constexpr uint8_t F_SOLID = 0x01, F_STOPSHOTS = 0x02, F_SEETHROUGH = 0x10;
// The mode goes into the level file as one byte. CellBlock treats M_LOOPBACK and M_PP_BACK as
// starting from the last frame and the other modes as starting from the first.
constexpr int8_t M_LOOP = 1, M_LOOPBACK = 2, M_ONCEHOLD = 4, M_PP_FWD = 5, M_PP_BACK = 6;

namespace {

// The three door kinds must stay consecutive and in this order, because Run gets the door number
// from k - K_DOOR0.
enum Kind {
    K_VOID, K_WALL, K_WALL_LAMP, K_WALL_SCREEN, K_FLOOR, K_TREAD, K_GRATE, K_CARPET, K_HANGAR,
    K_HAZARD, K_STRIP, K_VENT, K_GLASS, K_RAIL, K_CRATE, K_BARREL, K_CONSOLE, K_CONSOLE2, K_CORE,
    K_PAD, K_SHIP, K_DOOR0, K_DOOR1, K_DOOR2, K_MESH, K_HEX
};

// The words a legend line may use. They are matched exactly, so case and hyphens count.
const std::map<std::string, Kind> kKindNames = {
    {"void", K_VOID}, {"wall", K_WALL}, {"wall-lamp", K_WALL_LAMP}, {"wall-screen", K_WALL_SCREEN},
    {"floor", K_FLOOR}, {"tread", K_TREAD}, {"grate", K_GRATE}, {"carpet", K_CARPET},
    {"hangar", K_HANGAR}, {"hazard", K_HAZARD}, {"strip", K_STRIP}, {"vent", K_VENT},
    {"glass", K_GLASS}, {"rail", K_RAIL}, {"crate", K_CRATE}, {"barrel", K_BARREL},
    {"console", K_CONSOLE}, {"console2", K_CONSOLE2}, {"core", K_CORE}, {"pad", K_PAD},
    {"ship", K_SHIP}, {"door0", K_DOOR0}, {"door1", K_DOOR1}, {"door2", K_DOOR2},
    {"mesh", K_MESH}, {"hex", K_HEX}};

bool IsDoor(Kind k) { return k == K_DOOR0 || k == K_DOOR1 || k == K_DOOR2; }
bool IsWall(Kind k) { return k == K_WALL || k == K_WALL_LAMP || k == K_WALL_SCREEN; }

// Gives the floor style for kinds that are a floor themselves, and -1 for things that stand on a
// floor or replace it. FloorUnder takes the -1 as the signal to look at the neighbours instead.
int FloorOf(Kind k) {
    switch (k) {
        case K_FLOOR: return FL_PLATE;
        case K_TREAD: return FL_TREAD;
        case K_GRATE: return FL_GRATE;
        case K_CARPET: return FL_CARPET;
        case K_HANGAR: return FL_HANGAR;
        case K_HAZARD: return FL_HAZARD;
        case K_MESH: return FL_MESH;
        case K_HEX: return FL_HEX;
        default: return -1;
    }
}

// Turns the grid of kinds into graphics, blocks, animations and cells in *out, which must outlive
// it. The three maps at the end find entries already made, so equal tiles share one number. Use
// one Compiler per map: Run empties the graphics and blocks but not these maps, and old numbers
// would then point at the wrong entries.
class Compiler {
public:
    Compiler(int w, int h, std::vector<Kind> kinds, LevelBuild* out) : w_(w), h_(h), k_(std::move(kinds)), out_(out) {}

    bool Run();

private:
    // Cells outside the map read as void, so the neighbour tests below need no bounds checks of
    // their own.
    Kind At(int x, int y) const { return x < 0 || y < 0 || x >= w_ || y >= h_ ? K_VOID : k_[y * w_ + x]; }
    // True for the lower row of a door: a door cell with a different kind beneath it.
    bool DoorBottom(int x, int y) const { return IsDoor(At(x, y)) && At(x, y + 1) != At(x, y); }
    // The lower row of a door counts as wall, so wall tops and fronts join up with a doorway
    // instead of ending beside it.
    bool Wallish(int x, int y) const { return IsWall(At(x, y)) || DoorBottom(x, y); }
    // A cell shows a top face when the cell below it is wallish: walls are drawn as a front with
    // their top one cell higher.
    bool Top(int x, int y) const { return y + 1 < h_ && Wallish(x, y + 1); }
    bool Walkable(Kind k) const { return FloorOf(k) >= 0 || k == K_STRIP || k == K_VENT || k == K_GLASS || IsDoor(k); }
    int FloorUnder(int x, int y) const;
    int Graphic(const Img& img);
    int Block(const BlockDef& b);
    int Anim(const std::string& key, int8_t mode, uint8_t reload, const std::vector<int>& frames);
    int FreeAnimNumber();
    int TopFg(int x, int y);
    // A cell holds its block number times 32, the size of a block record in the file: block 5 is
    // stored as 160. The 16-bit signed cell has room for blocks up to 1023 (32736).
    void SetCell(int x, int y, int block) { out_->cells[y * w_ + x] = int16_t(block * 32); }
    // An animated cell holds -16 times the animation number, so animation 3 is stored as -48.
    // Numbers start at 1, which keeps these values below zero and apart from block 0.
    void SetAnimCell(int x, int y, int number) { out_->cells[y * w_ + x] = int16_t(-16 * number); }
    void Door(int d, int x0, int y0);

    int w_, h_;
    std::vector<Kind> k_;
    LevelBuild* out_;
    std::map<std::vector<uint8_t>, int> graphicIndex_;
    std::map<std::vector<int>, int> blockIndex_;
    std::map<std::string, int> animIndex_;
};

// Returns the number of a picture, adding it if no earlier one has the same pixels. The key is the
// pixels without the width and height, so all pictures passed here should be one tile in size.
int Compiler::Graphic(const Img& img) {
    auto it = graphicIndex_.find(img.px);
    if (it != graphicIndex_.end()) return it->second;
    int n = int(out_->graphics.size());
    out_->graphics.push_back(img);
    graphicIndex_[img.px] = n;
    return n;
}

// Returns the number of an equal block or adds a new one. A property missing from the key would
// let blocks that differ in it alone be merged.
int Compiler::Block(const BlockDef& b) {
    std::vector<int> key = {b.images[0], b.images[1], b.images[2], b.images[3], b.trigger, b.flags};
    auto it = blockIndex_.find(key);
    if (it != blockIndex_.end()) return it->second;
    int n = int(out_->blocks.size());
    out_->blocks.push_back(b);
    blockIndex_[key] = n;
    return n;
}

int Compiler::FreeAnimNumber() {
    // Animations 8-43 belong to the doors; ambient ones take 1-7 and then 44 on.
    for (int n = 1;; ++n) {
        if (n >= 8 && n <= 43) continue;
        // A slot is free when it lies past the end or when a resize left it without frames, so
        // ambient animations still fill 1-7 after a door has stretched the list to 43.
        if (n > int(out_->anims.size()) || out_->anims[n - 1].frames.empty()) return n;
    }
}

// Returns the number of the animation stored under key, or stores a new one. A hit is returned
// without comparing mode, reload or frames, so the key has to name everything that changes them.
int Compiler::Anim(const std::string& key, int8_t mode, uint8_t reload, const std::vector<int>& frames) {
    auto it = animIndex_.find(key);
    if (it != animIndex_.end()) return it->second;
    int n = FreeAnimNumber();
    if (int(out_->anims.size()) < n) out_->anims.resize(n);
    // Animation numbers start at 1 and the vector at 0, hence n - 1.
    out_->anims[n - 1] = {mode, reload, frames};
    animIndex_[key] = n;
    return n;
}

// Finds the floor to draw beneath a cell: its own if it has one, otherwise the style that is most
// common nearby, so a crate on carpet gets carpet under it.
int Compiler::FloorUnder(int x, int y) const {
    int f = FloorOf(At(x, y));
    if (f >= 0) return f;
    int votes[FL_COUNT] = {};
    for (int r = 1; r <= 3; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int g = FloorOf(At(x + dx, y + dy));
                // Each pass covers the full square, not just its rim, so near cells are counted
                // again: a neighbour one cell away gets 3 + 2 + 1 = 6 votes, two cells away 2 + 1
                // = 3, three cells away 1. Hazard stripes get no votes, so they don't spread under
                // objects.
                if (g >= 0 && g != FL_HAZARD) votes[g] += 4 - r;
            }
    // Plate wins when there are no votes and when it ties for the lead; between other styles that
    // tie, the lower number wins.
    int best = FL_PLATE;
    for (int i = 0; i < FL_COUNT; ++i)
        if (votes[i] > votes[best]) best = i;
    return best;
}

// Gives the graphic of the wall top that belongs in this cell, or -1 if there is none.
int Compiler::TopFg(int x, int y) {
    if (!Top(x, y)) return -1;
    // One bit per neighbour that also has a top: 1 above, 2 right, 4 below, 8 left. A top in the
    // middle of a horizontal wall gets 2 + 8 = 10.
    int join = (Top(x, y - 1) ? 1 : 0) | (Top(x + 1, y) ? 2 : 0) | (Top(x, y + 1) ? 4 : 0) | (Top(x - 1, y) ? 8 : 0);
    // The variant comes from the position, not from a running generator, so a cell keeps its look
    // when other parts of the map change.
    int variant = int(Hash(x, y, 3) % 2);
    // Over a wall the whole top face shows; over floor only its edge, in front of the robot.
    return Graphic(IsWall(At(x, y)) ? WallTop(join, variant) : WallTopLip(join, variant));
}

// Builds door d, three cells wide and two high, from its top-left cell. It owns twelve animation
// numbers: 8 + 12d to 13 + 12d open its six cells and 14 + 12d to 19 + 12d close them. For door 1
// these are 20-25 and 26-31. Use each door number once per map, since a second one would replace
// the first one's animations.
void Compiler::Door(int d, int x0, int y0) {
    static const double openSteps[5] = {0.2, 0.4, 0.6, 0.8, 1.0};
    // The floor on either side is sampled in the middle column, just outside the two door rows,
    // and used across the full width.
    int above = FloorUnder(x0 + 1, y0 - 1), below = FloorUnder(x0 + 1, y0 + 2);
    Img floorAbove = FloorTile(above, 0), floorBelow = FloorTile(below, 0);
    // The upper row puts the lintel in image 1, over the floor, and sets no flags, so it doesn't
    // block.
    auto topBlock = [&](int i, double open) {
        BlockDef b;
        b.images[0] = Graphic(floorAbove);
        b.images[1] = Graphic(DoorLintel(open).crop(32 * i, 0, 32, 32));
        return Block(b);
    };
    auto bottomBlock = [&](int i, double open, bool withTrigger) {
        BlockDef b;
        b.images[0] = Graphic(DoorPanels(open, floorAbove, floorBelow).crop(32 * i, 0, 32, 32));
        // The door blocks until it is half open: the opening frames at 0.2 and 0.4 are solid and
        // those from 0.6 on are not. Closing turns solid again at 0.4.
        if (open < 0.5) b.flags = F_SOLID | F_STOPSHOTS;
        // The trigger equals the number of this cell's own opening animation: the lower row holds
        // cells 3 to 5, and 8 + 12d + 3 + i is 11 + 12d + i.
        if (withTrigger) b.trigger = uint8_t(11 + 12 * d + i);
        return Block(b);
    };
    // Makes room for all three doors at once, whichever comes first in the map. A longer list is
    // left as it is.
    if (int(out_->anims.size()) < 43) out_->anims.resize(43);
    for (int cell = 0; cell < 6; ++cell) {
        int i = cell % 3;
        bool top = cell < 3;
        AnimDef opening{M_ONCEHOLD, 4, {}}, closing{M_ONCEHOLD, 4, {}};
        for (int f = 0; f < 5; ++f) {
            double o = openSteps[f], c = 1.0 - openSteps[f];
            opening.frames.push_back(top ? topBlock(i, o) : bottomBlock(i, o, false));
            // Just the last closing frame, fully shut, carries the trigger again. It is then the
            // same block as the one placed in the map, so a closed door can be opened once more.
            closing.frames.push_back(top ? topBlock(i, c) : bottomBlock(i, c, f == 4));
        }
        out_->anims[8 + 12 * d + cell - 1] = opening;
        out_->anims[14 + 12 * d + cell - 1] = closing;
        // The map starts with the plain closed block. No cell refers to the door animations; the
        // link to them is the trigger.
        SetCell(x0 + i, y0 + (top ? 0 : 1), top ? topBlock(i, 0) : bottomBlock(i, 0, true));
    }
}

// Goes through the map row by row and compiles each cell from its kind and neighbours. Objects of
// several cells are written whole from their top-left cell, and their other cells write nothing
// when reached. Parts that stick up one row replace what that row got earlier, which depends on
// this top-to-bottom order.
bool Compiler::Run() {
    out_->width = w_;
    out_->height = h_;
    out_->cells.assign(size_t(w_) * h_, 0);
    out_->graphics.clear();
    out_->blocks.clear();
    Graphic(Img(TILE, TILE, 0));   // graphic 0: fully transparent, the image of block 0 and the void
    Block(BlockDef());             // block 0: the empty block

    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Kind k = At(x, y);
            int floor = FloorUnder(x, y);
            int fg = TopFg(x, y);
            BlockDef b;
            // Image 1 starts as the wall edge for this cell, so the cases below that reuse b keep
            // it in front of what they draw.
            b.images[1] = fg;
            auto floorImg = [&](int variantRange) {
                return FloorTile(floor, variantRange > 1 ? int(Hash(x, y, 17) % variantRange) : 0);
            };
            switch (k) {
                case K_VOID:
                    b.images[0] = 0;
                    // Void blocks movement but lacks F_STOPSHOTS.
                    b.flags = F_SOLID | F_SEETHROUGH;
                    SetCell(x, y, Block(b));
                    break;
                case K_WALL:
                case K_WALL_LAMP:
                case K_WALL_SCREEN: {
                    b.flags = F_SOLID | F_STOPSHOTS;
                    // In a wall the top face becomes the main picture in image 0, so it must not
                    // be repeated in front.
                    b.images[1] = -1;
                    // A wall with another wallish cell below shows just its top. This holds for
                    // lamps and screens too: they are animated only where their front is visible.
                    if (Top(x, y)) {
                        b.images[0] = fg;
                        SetCell(x, y, Block(b));
                        break;
                    }
                    // Fronts join sideways with neighbours that show a front as well: 2 for the
                    // right, 8 for the left. A neighbour showing its top doesn't count.
                    int join = (Wallish(x + 1, y) && !Top(x + 1, y) ? 2 : 0) | (Wallish(x - 1, y) && !Top(x - 1, y) ? 8 : 0);
                    int variant = int(Hash(x, y, 5) % 2);
                    if (k == K_WALL) {
                        b.images[0] = Graphic(WallFront(join, 0, 0, 1, variant));
                        SetCell(x, y, Block(b));
                    } else {
                        bool lamp = k == K_WALL_LAMP;
                        int frames = lamp ? 5 : 8;
                        std::vector<int> seq;
                        for (int f = 0; f < frames; ++f) {
                            b.images[0] = Graphic(WallFront(join, lamp ? 1 : 2, f, frames, variant));
                            seq.push_back(Block(b));
                        }
                        std::ostringstream key;
                        // Join and variant are all that changes the frames here. The variant is a
                        // single digit at the end, so join 10 with variant 1 gives "101" and no
                        // two pairs share a key.
                        key << (lamp ? "lamp" : "screen") << join << variant;
                        SetAnimCell(x, y, Anim(key.str(), lamp ? M_PP_BACK : M_LOOP, lamp ? 11 : 17, seq));
                    }
                    break;
                }
                case K_GLASS: {
                    auto glass = [&](int dx, int dy) { return At(x + dx, y + dy) == K_GLASS; };
                    // One bit per side on which the glass continues: 1 above, 2 right, 4 below, 8
                    // left.
                    int open = (glass(0, -1) ? 1 : 0) | (glass(1, 0) ? 2 : 0) | (glass(0, 1) ? 4 : 0) | (glass(-1, 0) ? 8 : 0);
                    b.images[0] = Graphic(GlassTile(open));
                    b.flags = F_SEETHROUGH;
                    SetCell(x, y, Block(b));
                    break;
                }
                case K_RAIL: {
                    auto walk = [&](int dx, int dy) { return Walkable(At(x + dx, y + dy)); };
                    // The bits mark sides with walkable ground, in the same order as the glass
                    // bits; strips, vents, glass and doors count as ground here.
                    int sides = (walk(0, -1) ? 1 : 0) | (walk(1, 0) ? 2 : 0) | (walk(0, 1) ? 4 : 0) | (walk(-1, 0) ? 8 : 0);
                    b.images[0] = Graphic(RailTile(sides));
                    b.flags = F_SOLID | F_SEETHROUGH;
                    SetCell(x, y, Block(b));
                    break;
                }
                case K_CRATE:
                case K_BARREL: {
                    int variant = int(Hash(x, y, 23) % 6);
                    b.images[0] = Graphic(k == K_CRATE ? CrateTile(floorImg(1), variant) : BarrelTile(floorImg(1), variant));
                    // Crates and barrels are solid but lack F_STOPSHOTS, unlike walls.
                    b.flags = F_SOLID;
                    SetCell(x, y, Block(b));
                    break;
                }
                case K_CONSOLE:
                case K_CONSOLE2: {
                    int style = k == K_CONSOLE2 ? 1 : 0;
                    std::vector<int> seq;
                    for (int f = 0; f < 4; ++f) {
                        b.images[0] = Graphic(ConsoleTile(floorImg(1), style, f));
                        b.flags = F_SOLID;
                        seq.push_back(Block(b));
                    }
                    std::ostringstream key;
                    // The foreground belongs in the key because it is part of each frame's block:
                    // two consoles on the same floor need separate animations if just one has a
                    // wall edge in front.
                    key << "console" << style << "/" << floor << "/" << fg;
                    SetAnimCell(x, y, Anim(key.str(), M_LOOP, style ? 19 : 13, seq));
                    break;
                }
                case K_STRIP:
                case K_VENT: {
                    bool strip = k == K_STRIP;
                    int frames = 4;
                    std::vector<int> seq;
                    for (int f = 0; f < frames; ++f) {
                        b.images[0] = Graphic(strip ? StripTile(floor, f, frames) : VentTile(floor, f, frames));
                        seq.push_back(Block(b));
                    }
                    std::ostringstream key;
                    key << (strip ? "strip" : "vent") << floor << "/" << fg;
                    SetAnimCell(x, y, Anim(key.str(), strip ? M_LOOP : M_LOOPBACK, strip ? 9 : 7, seq));
                    break;
                }
                case K_CORE:
                case K_PAD: {
                    // Two objects of the same kind must not touch side by side or one above the
                    // other, because the second would be taken for a part of the first and not
                    // drawn.
                    if (At(x - 1, y) == k || At(x, y - 1) == k) break;   // handled from the top-left cell
                    bool core = k == K_CORE;
                    int size = core ? 2 : 4, frames = core ? 5 : 4;
                    std::vector<Img> pics;
                    for (int f = 0; f < frames; ++f) pics.push_back(core ? CoreImage(f, frames) : PadImage(f));
                    // A core is 2 x 2 cells plus a row above for the part that stands up; a pad is
                    // 4 x 4 with no such row.
                    for (int j = core ? -1 : 0; j < size; ++j)
                        for (int i = 0; i < size; ++i) {
                            std::vector<int> seq;
                            for (int f = 0; f < frames; ++f) {
                                BlockDef c;
                                // The core's picture begins with the raised row, so j = -1 is cut
                                // from y = 0 and j = 0 from y = 32. For a pad j = 0 is already y =
                                // 0.
                                Img part = pics[f].crop(32 * i, 32 * (j + (core ? 1 : 0)), 32, 32);
                                // The raised part goes in image 1 over that cell's own floor and
                                // sets no flags, so the cell doesn't block.
                                if (j < 0) {
                                    c.images[0] = Graphic(FloorTile(FloorUnder(x + i, y - 1), 0));
                                    c.images[1] = Graphic(part);
                                } else if (core) {
                                    // The picture is laid over a floor tile so that the floor
                                    // shows through its transparent pixels.
                                    Img under = FloorTile(floor, 0);
                                    under.blit(part, 0, 0);
                                    c.images[0] = Graphic(under);
                                    c.flags = F_SOLID | F_STOPSHOTS;
                                } else {
                                    c.images[0] = Graphic(part);
                                }
                                seq.push_back(Block(c));
                            }
                            std::ostringstream key;
                            // The position is part of the key, so each core takes 6 animation
                            // numbers of its own and each pad 16. Equal frames still share
                            // graphics and blocks.
                            key << (core ? "core" : "pad") << x << "," << y << ":" << i << "," << j;
                            SetAnimCell(x + i, y + j, Anim(key.str(), core ? M_PP_FWD : M_LOOP, core ? 8 : 15, seq));
                        }
                    break;
                }
                case K_SHIP: {
                    if (At(x - 1, y) == k || At(x, y - 1) == k) break;   // handled from the top-left cell
                    Img ship = ShipImage();
                    // The ship is four cells wide: a raised row drawn in front, then three solid
                    // rows. The map needs a free row above it, since that row is overwritten.
                    for (int j = -1; j < 3; ++j)
                        for (int i = 0; i < 4; ++i) {
                            BlockDef c;
                            Img under = FloorTile(FloorUnder(x + i, y + j), 0);
                            Img part = ship.crop(32 * i, 32 * (j + 1), 32, 32);
                            if (j < 0) {
                                c.images[0] = Graphic(under);
                                c.images[1] = Graphic(part);
                            } else {
                                under.blit(part, 0, 0);
                                c.images[0] = Graphic(under);
                                c.flags = F_SOLID | F_STOPSHOTS;
                            }
                            SetCell(x + i, y + j, Block(c));
                        }
                    break;
                }
                case K_DOOR0:
                case K_DOOR1:
                case K_DOOR2:
                    // Acts on the top-left cell alone; Door writes the other five.
                    if (At(x - 1, y) != k && At(x, y - 1) != k) Door(k - K_DOOR0, x, y);
                    break;
                default: {
                    // Mostly plain plates; seams and hatches now and then, so no grid shows.
                    int variant = 0;
                    // The roll is 0 to 19. Plates use variant 0 for 0-12 (65 %), 1 for 13-17 (25
                    // %) and 2 for 18-19 (10 %); the hangar's four variants are equally likely;
                    // carpet and hex are plain for 15 rolls in 20.
                    uint32_t roll = Hash(x, y, 17) % 20;
                    if (floor == FL_PLATE) variant = roll < 13 ? 0 : roll < 18 ? 1 : 2;
                    else if (floor == FL_HANGAR) variant = int(roll % 4);
                    else if (floor == FL_CARPET || floor == FL_HEX) variant = roll < 15 ? 0 : 1;
                    b.images[0] = Graphic(FloorTile(floor, variant));
                    SetCell(x, y, Block(b));
                    break;
                }
            }
        }
    return true;
}

}  // namespace

// Reads the text map, checks it and compiles it. Errors in the text leave *out untouched; the two
// checks after compiling can fail with *out already filled, so use it only when the result is
// true.
bool BuildLevel(const std::string& mapPath, LevelBuild* out) {
    std::vector<std::string> lines;
    if (!ReadTextLines(mapPath, &lines)) return false;
    std::map<char, Kind> legend;
    std::vector<std::string> rows;
    std::pair<int, int> start = {-1, -1};
    bool inMap = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // After the "map" line everything is a row, so legend and start lines must come before it.
        // Empty lines are skipped.
        if (inMap) {
            if (line.size() >= 2 && line.front() == '|' && line.back() == '|') rows.push_back(line.substr(1, line.size() - 2));
            else if (!line.empty()) {
                std::fprintf(stderr, "%s:%zu: map rows are written between two '|'\n", mapPath.c_str(), i + 1);
                return false;
            }
            continue;
        }
        if (line.rfind("legend ", 0) == 0) {
            // The search for '=' begins after the closing quote, so '=' can itself be a map
            // character: in legend '=' = floor the second one is found.
            size_t q1 = line.find('\''), eq = q1 == std::string::npos ? q1 : line.find('=', q1 + 3);
            if (q1 == std::string::npos || q1 + 2 >= line.size() || line[q1 + 2] != '\'' || eq == std::string::npos) {
                std::fprintf(stderr, "%s:%zu: expected legend 'c' = kind\n", mapPath.c_str(), i + 1);
                return false;
            }
            std::istringstream rest(line.substr(eq + 1));
            std::string name;
            rest >> name;
            auto it = kKindNames.find(name);
            if (it == kKindNames.end()) {
                std::fprintf(stderr, "%s:%zu: unknown kind '%s'\n", mapPath.c_str(), i + 1, name.c_str());
                return false;
            }
            // If a character is defined twice, the later line wins.
            legend[line[q1 + 1]] = it->second;
        } else if (line.rfind("start ", 0) == 0) {
            int x = -1, y = -1;
            char comma = 0;
            std::istringstream at(line.substr(6));
            // The limits leave 30 pixels in width and 42 in height: X may be at most 1570 and Y at
            // most 1558.
            if (!(at >> x >> comma >> y) || comma != ',' || x < 0 || y < 0 || x > 1600 - 30 || y > 1600 - 42) {
                std::fprintf(stderr, "%s:%zu: expected start X,Y with the robot inside the 1600 x 1600 world\n",
                             mapPath.c_str(), i + 1);
                return false;
            }
            start = {x, y};
        } else if (line == "map") {
            inMap = true;
        }
    }
    if (rows.empty()) {
        std::fprintf(stderr, "%s: no map rows\n", mapPath.c_str());
        return false;
    }
    // The first row sets the width that the other rows must match.
    int w = int(rows[0].size()), h = int(rows.size());
    std::vector<Kind> kinds;
    for (int y = 0; y < h; ++y) {
        if (int(rows[y].size()) != w) {
            std::fprintf(stderr, "%s: map row %d is %zu wide, not %d\n", mapPath.c_str(), y, rows[y].size(), w);
            return false;
        }
        for (int x = 0; x < w; ++x) {
            auto it = legend.find(rows[y][x]);
            if (it == legend.end()) {
                std::fprintf(stderr, "%s: map cell (%d, %d) '%c' is not in the legend\n", mapPath.c_str(), x, y, rows[y][x]);
                return false;
            }
            kinds.push_back(it->second);
        }
    }
    *out = LevelBuild();
    Compiler compiler(w, h, std::move(kinds), out);
    if (!compiler.Run()) return false;
    // Without a start line both coordinates stay -1, hasStart is false and WriteLevelFile leaves
    // out the STRT chunk.
    out->hasStart = start.first >= 0;
    out->startX = start.first;
    out->startY = start.second;
    if (out->graphics.size() > 1023) {
        std::fprintf(stderr, "%s: %zu block graphics, at most 1023 fit\n", mapPath.c_str(), out->graphics.size());
        return false;
    }
    // Gaps come from the fixed door numbers. Once the list reaches past 7, all three doors must be
    // present and all of 1-7 in use, so a map with doors needs at least seven different ambient
    // animations.
    for (size_t n = 0; n < out->anims.size(); ++n)
        if (out->anims[n].frames.empty()) {
            std::fprintf(stderr, "%s: animation %zu is missing (is a door absent?)\n", mapPath.c_str(), n + 1);
            return false;
        }
    return true;
}

// Appends a chunk: four letters, the length of the data with the high byte first, then the data.
// The numbers inside the chunks are written low byte first.
static void Chunk(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    PutBE32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// Turns a compiled level into the bytes of its file. Graphics, blocks and frames are stored as
// byte offsets, so the record sizes written here and the factors 32, 16 and TILE * TILE must
// change together.
Bytes WriteLevelFile(const LevelBuild& level, const Palette256& palette) {
    Bytes mphd;
    PutLE32(mphd, 1);
    PutLE16(mphd, uint16_t(level.width));
    PutLE16(mphd, uint16_t(level.height));
    PutLE32(mphd, 0);
    PutLE16(mphd, TILE);
    PutLE16(mphd, TILE);
    PutLE16(mphd, 8);
    PutLE16(mphd, 32);
    PutLE16(mphd, uint16_t(level.blocks.size()));
    PutLE16(mphd, uint16_t(level.graphics.size()));

    Bytes bkdt;
    for (const BlockDef& b : level.blocks) {
        // A graphic is stored as its byte offset in BGFX. A missing image (-1) becomes 0, the
        // transparent graphic, which is why that one has to come first.
        for (int i = 0; i < 4; ++i) PutLE32(bkdt, b.images[i] < 0 ? 0 : uint32_t(b.images[i] * TILE * TILE));
        // Fills the record up to 32 bytes: 16 of offsets, 12 zeros, then trigger, two zeros and
        // flags.
        bkdt.resize(bkdt.size() + 12, 0);
        bkdt.push_back(b.trigger);
        bkdt.push_back(0);
        bkdt.push_back(0);
        bkdt.push_back(b.flags);
    }

    // Frame list, terminator slot, then the records from the last animation down to animation 1.
    Bytes frameList;
    std::vector<std::pair<int, int>> ranges;   // first entry, end entry
    for (const AnimDef& a : level.anims) {
        int first = int(frameList.size() / 4);
        for (int f : a.frames) PutLE32(frameList, uint32_t(f * 32));
        // The end is one past the last frame, counted in entries of four bytes.
        ranges.push_back({first, int(frameList.size() / 4)});
    }
    // The final size of the chunk: frame list, 16 bytes of terminator and 16 for each animation.
    // It is needed in advance because the offsets count from the chunk's end.
    size_t total = frameList.size() + 16 + 16 * level.anims.size();
    Bytes andt = frameList;
    andt.push_back(0xFF);
    andt.resize(andt.size() + 15, 0);
    // Gives a negative offset from the end of the chunk. With one animation of four frames total
    // is 16 + 16 + 16 = 48, so its first frame is at -48 and its end at 16 - 48 = -32.
    auto rel = [&](int entry) { return uint32_t(int32_t(entry * 4) - int32_t(total)); };
    // Written backwards so that animation n begins 16n bytes before the end of the chunk, which is
    // exactly the -16n that SetAnimCell puts in the map.
    for (size_t n = level.anims.size(); n-- > 0;) {
        const AnimDef& a = level.anims[n];
        andt.push_back(uint8_t(a.mode));
        andt.push_back(a.reload);
        andt.push_back(a.reload);
        andt.push_back(0);
        PutLE32(andt, rel(ranges[n].first));
        PutLE32(andt, rel(ranges[n].first));
        PutLE32(andt, rel(ranges[n].second));
    }

    Bytes bgfx;
    // The pictures follow each other in number order without headers, so each must be exactly TILE
    // * TILE bytes for the block offsets to fit.
    for (const Img& g : level.graphics) bgfx.insert(bgfx.end(), g.px.begin(), g.px.end());
    Bytes body;
    // The cast keeps the bits of negative cells: animation 1, stored as -16, is written as 0xFFF0.
    for (int16_t c : level.cells) PutLE16(body, uint16_t(c));

    Bytes chunks;
    Chunk(chunks, "MPHD", mphd);
    Chunk(chunks, "CMAP", PaletteBytes(palette));
    Chunk(chunks, "BKDT", bkdt);
    Chunk(chunks, "ANDT", andt);
    Chunk(chunks, "BGFX", bgfx);
    Chunk(chunks, "BODY", body);
    if (level.hasStart) {
        Bytes strt;
        PutLE16(strt, uint16_t(level.startX));
        PutLE16(strt, uint16_t(level.startY));
        Chunk(chunks, "STRT", strt);
    }
    Bytes out = {'F', 'O', 'R', 'M'};
    // The length counts the four letters FMAP and the chunks, but not FORM or the length itself.
    PutBE32(out, uint32_t(4 + chunks.size()));
    out.insert(out.end(), {'F', 'M', 'A', 'P'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// Gives the block a cell shows at first, undoing SetCell and SetAnimCell: 160 is block 5, and -48
// is the starting frame of animation 3. Positions off the map and animations that don't exist give
// the empty block 0.
int CellBlock(const LevelBuild& level, int x, int y) {
    if (x < 0 || y < 0 || x >= level.width || y >= level.height) return 0;
    int v = level.cells[size_t(y) * level.width + x];
    if (v >= 0) return v / 32;
    int n = -v / 16;
    if (n < 1 || n > int(level.anims.size()) || level.anims[n - 1].frames.empty()) return 0;
    const AnimDef& a = level.anims[n - 1];
    return (a.mode == M_LOOPBACK || a.mode == M_PP_BACK) ? a.frames.back() : a.frames.front();
}
