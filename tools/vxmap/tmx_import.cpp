// A Tiled map read back into a level file, with every rule the game relies on checked first.
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "fmp_chunks.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "png_io.h"
#include "tmx.h"

namespace fs = std::filesystem;

namespace {

// The size in bytes of one graphic in BGFX, where a pixel is one palette index. Block records name
// a graphic by its byte offset, so graphic 3 is stored as 3 * G.
constexpr int G = BLOCK_PIXELS * BLOCK_PIXELS;
// The top three bits of a gid are Tiled's flip and turn flags and not part of the tile number, so
// they are tested before the gid is used as a number.
constexpr uint32_t FLIP_BITS = 0xE0000000u;
// The smallest map allowed, 50 blocks of 32 pixels, is exactly WORLD wide. A start must leave room
// for the whole robot, so startX ends at 1570 and startY at 1558.
constexpr int WORLD = 1600, ROBOT_W = 30, ROBOT_H = 42;

// Carries the message of a failed check from any depth of Build up to ImportTmx, which turns it
// into its error text. It does not derive from std::exception, so a handler must name it.
struct Refusal {
    std::string text;
};

// Being noreturn, it lets callers go on without an else: code after a failed lookup may use the
// iterator because Refuse has already thrown.
[[noreturn]] void Refuse(const std::string& text) { throw Refusal{text}; }

using Properties = std::map<std::string, std::string>;

// A node without properties gives an empty map, so callers test with count or empty. Of two
// properties with the same name the later one wins.
Properties PropertiesOf(pugi::xml_node node) {
    Properties out;
    for (pugi::xml_node p : node.child("properties").children("property")) {
        // A long text may stand between the tags instead of in the value.
        const char* value = p.attribute("value") ? p.attribute("value").value() : p.child_value();
        out[p.attribute("name").value()] = value;
    }
    return out;
}

// A whole number, or the refusal naming what holds it.
long Number(const std::string& text, const std::string& what, long low, long high) {
    // The number must run to the end of the text: "12" passes and "12a" is refused because end
    // stops at the a. An overflowing number is clamped by strtol to the limit of long, which lies
    // outside the ranges used here.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The test for empty text is needed because strtol returns 0 for it with end already at the
    // terminator, which would pass as a valid 0.
    if (text.empty() || *end || v < low || v > high)
        Refuse(what + " is '" + text + "', not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

// A missing property and a bad value get different messages. The owner text, such as "tile 4
// (block 4)", leads both, so the person editing the map can find the tile.
long Need(const Properties& p, const char* name, const std::string& owner, long low, long high) {
    auto it = p.find(name);
    if (it == p.end()) Refuse(owner + " has no property " + name);
    return Number(it->second, owner + "'s " + name, low, high);
}

// The length is a minimum, not an exact size: extra bytes are kept and returned, and a caller that
// needs a fixed size trims the result itself.
Bytes Hex(const Properties& p, const char* name, size_t least) {
    auto it = p.find(name);
    Bytes bytes;
    if (it == p.end()) Refuse(std::string("the map has no property ") + name);
    if (!BytesOfHex(it->second, &bytes) || bytes.size() < least)
        Refuse(std::string("the map's property ") + name + " is not " + std::to_string(least) +
               " bytes or more in hexadecimal");
    return bytes;
}

// The tileset a <tileset> element is, an external one read from beside the map.
pugi::xml_node TilesetOf(pugi::xml_node tileset, const fs::path& folder, pugi::xml_document* external, fs::path* base) {
    *base = folder;
    const char* source = tileset.attribute("source").value();
    // An embedded tileset has no source attribute, for which pugixml gives an empty string. The
    // element itself is then the tileset, and its picture is looked up from the map's folder.
    if (!*source) return tileset;
    const fs::path path = folder / source;
    // The returned node is a handle into this document, so the caller must keep external alive for
    // as long as it uses the node. The base becomes the tileset file's own folder, since picture
    // paths inside it are relative to that file.
    if (!external->load_file(path.string().c_str())) Refuse("the tileset " + path.string() + " cannot be read");
    *base = path.parent_path();
    return external->child("tileset");
}

// The cells of one layer as gids, row by row.
std::vector<uint32_t> LayerGids(pugi::xml_node layer, int width, int height, const std::string& name) {
    // A layer without a data element needs no check of its own: the null node reads as empty text
    // with no encoding, yields no gids and fails the count at the end.
    pugi::xml_node data = layer.child("data");
    const std::string encoding = data.attribute("encoding").value(), compression = data.attribute("compression").value();
    std::vector<uint32_t> gids;
    if (!compression.empty())
        Refuse("layer " + name + " is compressed (" + compression + "): store its tile layer format as CSV");
    if (data.child("chunk")) Refuse("layer " + name + " is in chunks: the map must not be infinite");
    if (encoding == "csv") {
        std::stringstream in(data.child_value());
        std::string item;
        while (std::getline(in, item, ',')) {
            const size_t a = item.find_first_not_of(" \t\r\n"), b = item.find_last_not_of(" \t\r\n");
            // Blank items are skipped, so a comma at the end of the data adds no cell. Text that
            // is no number becomes gid 0, which Build refuses as an empty cell.
            if (a == std::string::npos) continue;
            // The conversion is unsigned because a flipped tile's gid passes 2147483647; a signed
            // 32-bit long would clamp it and lose the flags that Build looks for.
            gids.push_back(uint32_t(std::strtoul(item.substr(a, b - a + 1).c_str(), nullptr, 10)));
        }
    } else if (encoding == "base64") {
        static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        Bytes raw;
        uint32_t acc = 0;
        int bits = 0;
        for (const char* c = data.child_value(); *c; ++c) {
            const size_t d = digits.find(*c);
            // Characters outside the alphabet are skipped, which covers the line breaks and
            // indentation around the data and the = padding at its end.
            if (d == std::string::npos) continue;
            acc = acc << 6 | uint32_t(d);
            // Here bits counts the bits in acc not yet written out. For "AQAAAA==" the digits 0
            // and 16 bring it to 12, so 16 >> 4 gives byte 1 and 4 bits stay; the remaining digits
            // give three zero bytes, together gid 1. Older bits left higher up in acc are cut off
            // by the cast to a byte.
            if ((bits += 6) >= 8) raw.push_back(uint8_t(acc >> (bits -= 8)));
        }
        // Each gid is four bytes, lowest first. An incomplete group at the end is dropped, and the
        // count below then shows whether a cell is missing.
        for (size_t i = 0; i + 4 <= raw.size(); i += 4) gids.push_back(ReadLe32(&raw[i]));
    } else if (encoding.empty()) {
        for (pugi::xml_node t : data.children("tile")) gids.push_back(t.attribute("gid").as_uint());
    } else {
        Refuse("layer " + name + " has the encoding " + encoding + ": store it as CSV");
    }
    // Build derives x and y from the position in this list, so the count has to match exactly
    // whichever encoding was read.
    if (gids.size() != size_t(width) * height)
        Refuse("layer " + name + " holds " + std::to_string(gids.size()) + " cells, not the map's " +
               std::to_string(width) + " x " + std::to_string(height));
    return gids;
}

// Picture pixels as palette indices: transparent is 0, a colour the palette's own index (the
// first one after 0 that has it), another colour the nearest.
std::vector<uint8_t> Indices(const RgbaImage& image, const Bytes& palette) {
    std::map<uint32_t, uint8_t> exact;
    // Counting down lets the lowest index overwrite the others: a colour at both 5 and 200 ends up
    // as 5. Index 0 is left out because it stands for transparent. The palette must hold at least
    // 768 bytes, which Build ensures through Hex.
    for (int i = 255; i >= 1; --i) exact[uint32_t(palette[3 * i]) << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2]] = uint8_t(i);
    std::vector<uint8_t> out(size_t(image.width) * image.height);
    for (size_t p = 0; p < out.size(); ++p) {
        const uint8_t* px = &image.rgba[4 * p];
        // The output starts as zeros, so skipping a pixel leaves it transparent. Alpha 127 is
        // transparent and 128 is opaque; there is nothing in between.
        if (px[3] < 128) continue;
        const uint32_t key = uint32_t(px[0]) << 16 | px[1] << 8 | px[2];
        auto it = exact.find(key);
        if (it != exact.end()) {
            out[p] = it->second;
            continue;
        }
        // The largest possible squared distance is 3 * 255 * 255 = 195075, well below the starting
        // bestD, so index 1 is taken first and then improved on. The strict comparison keeps the
        // lowest index on a tie.
        int best = 1, bestD = 1 << 30;
        for (int i = 1; i < 256; ++i) {
            const int dr = px[0] - palette[3 * i], dg = px[1] - palette[3 * i + 1], db = px[2] - palette[3 * i + 2];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) best = i, bestD = d;
        }
        out[p] = uint8_t(best);
    }
    return out;
}

// Coordinates count from 0 at the top left, column first.
std::string Cell(int x, int y, const char* layer) {
    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") of layer " + layer;
}

// Turns the map into the bytes of a level in memory and writes no file. The order matters: the
// graphic count bounds the images of the blocks, the block count bounds the animation frames, and
// both tile counts are needed to turn gids into cell values. The finished pieces are gathered by
// chunk id and joined at the end. A failed check leaves through Refuse, so a returned result has
// passed them all.
Bytes Build(const std::string& tmxPath) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(tmxPath.c_str());
    if (!parsed) Refuse(std::string("not a Tiled map: ") + parsed.description() + " at byte " + std::to_string(parsed.offset));
    pugi::xml_node map = doc.child("map");
    if (!map) Refuse("not a Tiled map: no <map>");
    const fs::path folder = fs::path(tmxPath).parent_path();
    if (std::string(map.attribute("orientation").value()) != "orthogonal") Refuse("the map is not orthogonal");
    if (map.attribute("infinite").as_int() != 0) Refuse("the map is infinite: a level has a size");
    const int tileW = map.attribute("tilewidth").as_int(), tileH = map.attribute("tileheight").as_int();
    if (tileW != BLOCK_PIXELS || tileH != BLOCK_PIXELS)
        Refuse("its tiles are " + std::to_string(tileW) + " x " + std::to_string(tileH) + " pixels: blocks are 32 x 32");
    const int width = map.attribute("width").as_int(), height = map.attribute("height").as_int();
    // The upper limit keeps both sizes within a signed 16-bit number, as they go into two-byte
    // fields of the header.
    if (width < 50 || height < 50 || width > 32767 || height > 32767)
        Refuse("the map is " + std::to_string(width) + " x " + std::to_string(height) +
               " blocks: a level is 50 x 50 blocks or more (the world is 1600 x 1600 pixels)");
    const Properties mapProps = PropertiesOf(map);

    // The tilesets, by name.
    pugi::xml_document blocksDoc, graphicsDoc;
    // These nodes point into doc when the tileset is embedded, or into blocksDoc and graphicsDoc
    // when it is external. All three documents therefore live until Build returns.
    pugi::xml_node blocks, graphics;
    fs::path blocksBase, graphicsBase;
    int blocksFirst = 0, graphicsFirst = 0;
    for (pugi::xml_node ts : map.children("tileset")) {
        // The name of an external tileset is known only after loading it, and probe is destroyed
        // at the end of each pass. A tileset that is wanted is therefore resolved a second time
        // into a document that outlives the loop.
        pugi::xml_document probe;
        fs::path base;
        pugi::xml_node t = TilesetOf(ts, folder, &probe, &base);
        const std::string name = t.attribute("name").value();
        if (name == "blocks") {
            blocks = TilesetOf(ts, folder, &blocksDoc, &blocksBase);
            // The first gid belongs to the map's own element, not to the tileset file, so it is
            // read from ts and not from the resolved node.
            blocksFirst = ts.attribute("firstgid").as_int();
        } else if (name == "graphics") {
            graphics = TilesetOf(ts, folder, &graphicsDoc, &graphicsBase);
            graphicsFirst = ts.attribute("firstgid").as_int();
        }
    }
    if (!blocks) Refuse("the map has no tileset named blocks");
    if (!graphics) Refuse("the map has no tileset named graphics");

    // The palette and the block graphics.
    const Bytes palette = Hex(mapProps, "vexmire.palette", 768);
    // Tiled counts the tiles the picture holds; the level's own count says how many are graphics.
    const Properties graphicsProps = PropertiesOf(graphics);
    const int graphicCount =
        graphicsProps.count("graphics")
            ? int(Number(graphicsProps.at("graphics"), "the graphics tileset's graphics", 1, MAX_BLOCK_GRAPHICS))
            : graphics.attribute("tilecount").as_int();
    if (graphicCount < 1 || graphicCount > MAX_BLOCK_GRAPHICS)
        Refuse("the graphics tileset holds " + std::to_string(graphicCount) + " graphics: a level holds 1 to " +
               std::to_string(MAX_BLOCK_GRAPHICS));
    const fs::path graphicsPng = graphicsBase / graphics.child("image").attribute("source").value();
    RgbaImage picture;
    if (!ReadPng(graphicsPng.string(), &picture)) Refuse("the graphics picture " + graphicsPng.string() + " cannot be read");
    // Only whole tiles count: a picture 530 pixels wide has 16 columns, and the 18 pixels left
    // over are ignored.
    const int columns = picture.width / BLOCK_PIXELS;
    // The division rounds up: 33 graphics in 16 columns need 3 rows, or 96 pixels of height.
    // Testing columns first also prevents a division by zero for a picture narrower than one tile.
    if (columns < 1 || (graphicCount + columns - 1) / columns * BLOCK_PIXELS > picture.height)
        Refuse("the graphics picture " + graphicsPng.string() + " is " + std::to_string(picture.width) + " x " +
               std::to_string(picture.height) + " pixels, too small for " + std::to_string(graphicCount) + " graphics");
    const std::vector<uint8_t> pixels = Indices(picture, palette);
    Bytes bgfx;
    for (int g = 0; g < graphicCount; ++g)
        for (int y = 0; y < BLOCK_PIXELS; ++y) {
            // Start of pixel row y of graphic g in the picture. With a picture 512 wide, so 16
            // columns, row 5 of graphic 17 starts at (32 + 5) * 512 + 32 = 18976. Copying 32
            // pixels from each row lays the graphics end to end, which the offsets in BKDT rely
            // on.
            const size_t row = size_t(g / columns * BLOCK_PIXELS + y) * picture.width + g % columns * BLOCK_PIXELS;
            bgfx.insert(bgfx.end(), pixels.begin() + long(row), pixels.begin() + long(row + BLOCK_PIXELS));
        }

    // Blocks come first among the tiles, then the animations.
    std::map<int, Properties> tiles;
    for (pugi::xml_node t : blocks.children("tile")) tiles[t.attribute("id").as_int()] = PropertiesOf(t);
    // Tiled counts the tiles its picture holds: those past the last animation are the picture's
    // empty rest.
    const int pictureTiles = blocks.attribute("tilecount").as_int();
    // Blocks are the unbroken run of tiles from 0 that have an image0 property, and animations the
    // run right after them that have an animation property. The first tile without it ends a run.
    int blockCount = 0, animCount = 0;
    while (blockCount < pictureTiles && tiles.count(blockCount) && tiles[blockCount].count("image0")) ++blockCount;
    while (blockCount + animCount < pictureTiles && tiles.count(blockCount + animCount) &&
           tiles[blockCount + animCount].count("animation"))
        ++animCount;
    const int tileCount = blockCount + animCount;
    // Catches a gap in the numbering. If tile 5 has no properties but tile 6 has image0, the
    // blocks end at 4, and tile 6 is refused here instead of being dropped silently.
    for (const auto& [id, p] : tiles)
        if (id >= tileCount && !p.empty())
            Refuse("tile " + std::to_string(id) + " of the blocks tileset is neither one of the blocks " +
                   "(tiles 0 to " + std::to_string(blockCount - 1) + ") nor one of the animations after them");
    if (blockCount < 1) Refuse("the blocks tileset holds no block (tile 0 has no property image0)");
    if (blockCount > MAX_CELL_BLOCKS)
        Refuse("the blocks tileset holds " + std::to_string(blockCount) + " blocks: a cell names blocks 0 to " +
               std::to_string(MAX_CELL_BLOCKS - 1));
    if (animCount > MAX_CELL_ANIMATIONS)
        Refuse("the blocks tileset holds " + std::to_string(animCount) + " animations: a level has at most " +
               std::to_string(MAX_CELL_ANIMATIONS));
    // Each block becomes a 32-byte record: four 4-byte graphic offsets, 12 unused bytes, the
    // trigger at byte 28, 2 more unused bytes and the flags at byte 31. Frames and cells address a
    // block as its number times 32, so the record size must not change.
    Bytes bkdt;
    for (int b = 0; b < blockCount; ++b) {
        const std::string owner = "tile " + std::to_string(b) + " (block " + std::to_string(b) + ")";
        const Properties& p = tiles[b];
        if (p.empty()) Refuse(owner + " has no block properties (image0-image3, trigger, flags)");
        for (int i = 0; i < 4; ++i) {
            const std::string name = "image" + std::to_string(i);
            // The first image must be a graphic, while image1 to image3 may be -1. A -1 is written
            // as offset 0, the same value as graphic 0. The wide upper limit lets a number that is
            // merely too high reach the clearer message below.
            const long g = Need(p, name.c_str(), owner, i == 0 ? 0 : -1, 1 << 20);
            if (g >= graphicCount)
                Refuse(owner + ": " + name + " is graphic " + std::to_string(g) + ", the level has graphics 0 to " +
                       std::to_string(graphicCount - 1));
            PutLE32(bkdt, g < 0 ? 0 : uint32_t(g * G));
        }
        // The 14 bytes are the two unused stretches of the record joined together: the first 12 go
        // before the trigger and the last 2 after it. Without the property they are zeros.
        Bytes unused(14, 0);
        if (p.count("unused") && (!BytesOfHex(p.at("unused"), &unused) || unused.size() != 14))
            Refuse(owner + "'s unused is not 14 bytes in hexadecimal");
        bkdt.insert(bkdt.end(), unused.begin(), unused.begin() + 12);
        const long trigger = Need(p, "trigger", owner, 0, 255);
        if (!KnownTrigger(int(trigger)))
            Refuse(owner + " has trigger " + std::to_string(trigger) +
                   ", which the game does not know (0 none; doors 11-13, 23-25, 35-37)");
        bkdt.push_back(uint8_t(trigger));
        bkdt.insert(bkdt.end(), unused.begin() + 12, unused.end());
        bkdt.push_back(uint8_t(Need(p, "flags", owner, 0, 255)));
    }

    // The animation area: frame list, terminator slot, records from the last down to animation 1.
    std::vector<long> frames;
    {
        // Without the property the list is empty. Each frame is a block number, and its position
        // in this list is what first, end and current of an animation refer to.
        std::stringstream in(mapProps.count("vexmire.frames") ? mapProps.at("vexmire.frames") : "");
        std::string item;
        while (std::getline(in, item, ','))
            frames.push_back(Number(item, "frame " + std::to_string(frames.size()) + " of vexmire.frames", 0,
                                    blockCount - 1));
    }
    Bytes andt;
    // A level with neither animations nor a stored terminator gets no animation area, and andt
    // stays empty so that no ANDT chunk is made. A stored terminator alone is enough to keep the
    // area.
    if (animCount > 0 || mapProps.count("vexmire.terminator")) {
        // A frame is stored as the byte offset of its block record, so block 3 becomes 96.
        for (long f : frames) PutLE32(andt, uint32_t(f * 32));
        Bytes terminator(16, 0);
        terminator[0] = 0xFF;
        if (mapProps.count("vexmire.terminator")) terminator = Hex(mapProps, "vexmire.terminator", 16);
        // The first byte is set again because the property may have replaced the whole slot, and
        // the mark has to hold whatever the map says. The resize then cuts a longer value, since
        // the offsets below count on 16 bytes.
        terminator[0] = 0xFF;
        terminator.resize(16);
        andt.insert(andt.end(), terminator.begin(), terminator.end());
        // The final size of the area, worked out before the records are added because their
        // offsets count back from its end. With 3 frames and 1 animation it is 12 + 16 + 16 = 44.
        const long total = long(andt.size()) + 16L * animCount;
        const long entries = long(frames.size());
        // Writing from the last down to 1 puts animation n exactly 16 * n bytes before the end of
        // the area, which is the value a cell uses to name it.
        for (int n = animCount; n >= 1; --n) {
            const int id = blockCount + n - 1;
            const std::string owner = "tile " + std::to_string(id) + " (animation " + std::to_string(n) + ")";
            const Properties& p = tiles[id];
            // The number is implied by the tile's place, so the property serves as a cross-check:
            // a tile that was moved or copied is noticed before cells point at the wrong
            // animation.
            if (Need(p, "animation", owner, 1, MAX_CELL_ANIMATIONS) != n)
                Refuse(owner + " says it is animation " + p.at("animation") + ": animations follow the blocks in order");
            // The end is exclusive, and first equal to end is an animation without frames. In that
            // case current has no range of its own to lie in and must merely fit the list, or be 0
            // when the list is empty.
            const long first = Need(p, "first", owner, 0, entries), end = Need(p, "end", owner, first, entries);
            const long current = Need(p, "current", owner, 0, entries > 0 ? entries - 1 : 0);
            if (first < end && (current < first || current >= end))
                Refuse(owner + ": current " + std::to_string(current) + " is not one of its frames " +
                       std::to_string(first) + " to " + std::to_string(end - 1));
            andt.push_back(uint8_t(Need(p, "mode", owner, 0, 9)));
            andt.push_back(uint8_t(Need(p, "reload", owner, 0, 255)));
            // A negative countdown is stored as a signed byte, so -1 becomes 255.
            andt.push_back(uint8_t(Need(p, "countdown", owner, -128, 127)));
            andt.push_back(uint8_t(p.count("unused") ? Number(p.at("unused"), owner + "'s unused", 0, 255) : 0));
            // Frame positions become negative offsets from the end of the area. With the 44 bytes
            // above, current 1, first 0 and end 3 give -40, -44 and -32. These 12 bytes complete
            // the 16-byte record.
            for (long at : {current, first, end}) PutLE32(andt, uint32_t(int32_t(4 * at - total)));
        }
    }

    // The layers.
    std::map<std::string, Bytes> layerChunks;
    for (pugi::xml_node layer : map.children("layer")) {
        const std::string name = layer.attribute("name").value();
        int index = -1;
        for (int i = 0; i < 8; ++i)
            if (name == LAYER_CHUNKS[i]) index = i;
        // The layer's name doubles as its chunk id in the level, so a name outside the list has no
        // place to go.
        if (index < 0) Refuse("the map has a layer named " + name + ": a level's layers are BODY and LYR1 to LYR7");
        if (layerChunks.count(name)) Refuse("the map has two layers named " + name);
        const std::vector<uint32_t> gids = LayerGids(layer, width, height, name);
        Bytes cells;
        for (size_t i = 0; i < gids.size(); ++i) {
            // In a map 60 blocks wide, cell 125 is at column 5 of row 2.
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            const uint32_t gid = gids[i];
            // This comes before the range tests because the flags make the gid huge, and it would
            // otherwise be reported as an unknown tile.
            if (gid & FLIP_BITS) Refuse(Cell(x, y, name.c_str()) + " is flipped or turned: blocks are drawn as they are");
            if (gid == 0) Refuse(Cell(x, y, name.c_str()) + " is empty: every cell names a block (block 0 for nothing)");
            // Both tilesets share one range of gids, so painting with a raw graphic is an easy
            // slip and gets its own message. The 64-bit arithmetic keeps large gids from turning
            // negative.
            if (graphicsFirst > 0 && int64_t(gid) >= graphicsFirst && int64_t(gid) < int64_t(graphicsFirst) + graphicCount)
                Refuse(Cell(x, y, name.c_str()) + " names graphic " + std::to_string(gid - uint32_t(graphicsFirst)) +
                       " of the graphics tileset: cells name blocks");
            const int64_t tile = int64_t(gid) - blocksFirst;
            if (tile < 0 || tile >= tileCount)
                Refuse(Cell(x, y, name.c_str()) + " names tile " + std::to_string(gid) + ", which is no block (the level has " +
                       std::to_string(blockCount) + " blocks and " + std::to_string(animCount) + " animations)");
            // A block is written as a positive byte offset and an animation as a negative one.
            // Block 3 gives 96; the second animation gives -32, stored as 0xFFE0.
            PutLE16(cells, uint16_t(tile < blockCount ? tile * 32 : -16 * (tile - blockCount + 1)));
        }
        layerChunks[name] = cells;
    }
    if (!layerChunks.count("BODY")) Refuse("the map has no layer named BODY: the level's cells");

    // The start, when the level names one.
    Bytes strt;
    // One coordinate alone is not accepted: the missing one is passed on as empty text, which
    // Number refuses with the name of the property.
    if (mapProps.count("startX") || mapProps.count("startY")) {
        PutLE16(strt, uint16_t(Number(mapProps.count("startX") ? mapProps.at("startX") : "", "the map's startX", 0,
                                      WORLD - ROBOT_W)));
        PutLE16(strt, uint16_t(Number(mapProps.count("startY") ? mapProps.at("startY") : "", "the map's startY", 0,
                                      WORLD - ROBOT_H)));
    }

    // The header as it was, with what the map now says.
    Bytes mphd = mapProps.count("vexmire.header") ? Hex(mapProps, "vexmire.header", 24) : Bytes(24, 0);
    // Set only in a header made from nothing; a stored header keeps its own byte here.
    if (!mapProps.count("vexmire.header")) mphd[18] = 32;
    // Writes two bytes, lowest first: 300 becomes 2C 01. The header has at least 24 bytes on
    // either path, so the last field, at 22 and 23, fits.
    auto put16 = [&](size_t at, int v) { mphd[at] = uint8_t(v), mphd[at + 1] = uint8_t(v >> 8); };
    // These fields always come from the map as it is now, so resizing it or adding blocks
    // overrides what a stored header said. Bytes not written here keep their stored values.
    put16(4, width);
    put16(6, height);
    put16(12, BLOCK_PIXELS);
    put16(14, BLOCK_PIXELS);
    put16(16, 8);
    put16(20, blockCount);
    put16(22, graphicCount);

    // The chunks in the order the level had them; those it lacked after them.
    std::map<std::string, Bytes> made = {{"MPHD", mphd}, {"CMAP", palette}, {"BKDT", bkdt}, {"BGFX", bgfx}};
    if (!andt.empty()) made["ANDT"] = andt;
    if (!strt.empty()) made["STRT"] = strt;
    for (auto& [name, cells] : layerChunks) made[name] = cells;
    // Chunks carried along unchanged, keyed by their position in the list of vexmire.chunks. They
    // are kept apart from made, which is keyed by id.
    std::map<size_t, FmpChunk> extra;
    for (const auto& [name, value] : mapProps) {
        // The final dot matters: it keeps vexmire.chunks, the list itself, from being taken for a
        // chunk.
        if (name.rfind("vexmire.chunk.", 0) != 0) continue;
        const size_t colon = value.find(':');
        FmpChunk c;
        Bytes id;
        // The value is the id as 8 hexadecimal digits, a colon and the data: "41424344:00FF" is
        // chunk ABCD with the bytes 00 and FF.
        if (colon == std::string::npos || !BytesOfHex(value.substr(0, colon), &id) || id.size() != 4 ||
            !BytesOfHex(value.substr(colon + 1), &c.data))
            Refuse("the map's property " + name + " is not a chunk's id and bytes in hexadecimal");
        c.id.assign(id.begin(), id.end());
        // The position follows the 14 characters of the prefix, so vexmire.chunk.3 gets key 3.
        extra[size_t(std::strtoul(name.c_str() + 14, nullptr, 10))] = c;
    }
    std::vector<std::string> order;
    std::stringstream in(mapProps.count("vexmire.chunks") ? mapProps.at("vexmire.chunks") : "");
    for (std::string id; in >> id;) order.push_back(id);
    std::vector<FmpChunk> chunks;
    for (size_t i = 0; i < order.size(); ++i) {
        // A carried chunk goes by position and takes precedence over the id listed there.
        if (extra.count(i)) {
            chunks.push_back(extra[i]);
            continue;
        }
        auto it = made.find(order[i]);
        if (it == made.end()) continue;   // a layer or start the map no longer has
        chunks.push_back({it->first, it->second});
        // Taking the chunk out keeps an id that is listed twice from being written twice, and
        // leaves in made just what the loop below has to append.
        made.erase(it);
    }
    for (const char* id : {"MPHD", "CMAP", "BKDT", "ANDT", "BGFX", "BODY", "LYR1", "LYR2", "LYR3", "LYR4", "LYR5",
                           "LYR6", "LYR7", "STRT"})
        if (made.count(id)) chunks.push_back({id, made[id]});
    return JoinFmp(chunks);
}

}  // namespace

// On false the reason is in error. The level bytes may already be filled in by then, as they are
// stored before the loader's test, so a caller must go by the return value. Exceptions other than
// Refusal pass through.
bool ImportTmx(const std::string& tmxPath, Bytes* level, std::string* error) {
    try {
        *level = Build(tmxPath);
    } catch (const Refusal& r) {
        *error = r.text;
        return false;
    }
    // What the game's loader would refuse is refused here, before anything is written.
    VideoDevice* device = nullptr;
    if (DirectDrawCreate(&device) != DD_OK) {
        *error = "no video device";
        return false;
    }
    // The loader reports success with 0. Its error text is fetched before the map is freed, and
    // the map is freed before the device it was loaded with, whether or not loading worked.
    const bool loads = LoadLevelMap(level->data(), level->size(), device) == 0;
    if (!loads) *error = std::string("the game's loader refuses the level it makes: ") + LevelMapErrorText();
    FreeLevelMap();
    Release(device);
    return loads;
}
