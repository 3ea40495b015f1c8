// A level file written as a Tiled map: its layers, its blocks and animations as tiles, the rest as properties.
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "fmp_chunks.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "png_io.h"
#include "tmx.h"

namespace {

// Turns the bytes of a level into a TMX document and two indexed pictures. ExportTmx first puts
// the bytes through the game's loader, and ReadLevel leans on that verdict: it follows the header
// and other required chunks without checking that they were found. A Level owns its chunks while
// its other pointers point into them, so chunks must not be altered, nor the Level copied and the
// source dropped, once ReadLevel has run. DrawBlock and Csv then read from that Level. The
// document is built in memory and files are written last, so a cell refused by Csv leaves nothing
// on disk.
struct Level {
    std::vector<FmpChunk> chunks;
    const Bytes* header = nullptr;
    const Bytes* palette = nullptr;
    const Bytes* blocks = nullptr;
    const Bytes* anims = nullptr;
    const Bytes* graphics = nullptr;
    const Bytes* start = nullptr;
    // An entry stays null for a layer the file does not have; the export skips those.
    const Bytes* layers[8] = {};
    int width = 0, height = 0, blockCount = 0, graphicCount = 0;
    // The animation area: frame list (block indices), terminator slot, records by number.
    std::vector<int> frames;
    Bytes terminator;
    struct Anim {
        int mode, reload, countdown, unused, current, first, end;   // positions in entries
    };
    std::vector<Anim> records;   // records[n - 1] is animation n
};

// The level as the game reads it: the chunks the game takes (the last of each kind, as the loader
// has it), already known good by the loader.
bool ReadLevel(const Bytes& file, Level* level, std::string* error) {
    if (!SplitFmp(file, &level->chunks, error)) return false;
    for (const FmpChunk& c : level->chunks) {
        const Bytes* d = &c.data;
        if (c.id == "MPHD") level->header = d;
        else if (c.id == "CMAP") level->palette = d;
        else if (c.id == "BKDT") level->blocks = d;
        else if (c.id == "ANDT") level->anims = d;
        else if (c.id == "BGFX") level->graphics = d;
        else if (c.id == "STRT") level->start = d;
        for (int i = 0; i < 8; ++i)
            if (c.id == LAYER_CHUNKS[i]) level->layers[i] = d;
    }
    const Bytes& h = *level->header;
    level->width = ReadLe16(&h[4]);
    level->height = ReadLe16(&h[6]);
    level->blockCount = ReadLe16(&h[20]);
    level->graphicCount = ReadLe16(&h[22]);
    // Everything below takes one byte for a pixel, as do the size of a graphic in G and the
    // indexed pictures, so other depths stop here.
    if (ReadLe16(&h[16]) != 8) {
        *error = "its block graphics are " + std::to_string(ReadLe16(&h[16])) +
                 "-bit; a Tiled map holds 8-bit ones, in the level's palette";
        return false;
    }
    if (level->anims) {
        const Bytes& a = *level->anims;
        const size_t n = a.size();
        // Records are stored backwards from the end of the area, 16 bytes each, so animation 1 is
        // the last. The scan walks towards the front until a slot begins with 0xFF, and it needs
        // such a slot to exist.
        size_t records = 0;
        while (a[n - 16 * (records + 1)] != 0xFF) ++records;
        // The terminator slot begins here and the frame list fills everything before it. With 72
        // bytes and two records this is 72 - 48 = 24: six frames of 4 bytes, the slot at 24,
        // animation 2 at 40 and animation 1 at 56.
        const size_t list = n - 16 * (records + 1);
        // An entry is the byte offset of a 32-byte block record, so 96 becomes block 3.
        for (size_t i = 0; i < list; i += 4) level->frames.push_back(int(ReadLe32(&a[i]) / 32));
        level->terminator.assign(a.begin() + long(list), a.begin() + long(list + 16));
        for (size_t k = 1; k <= records; ++k) {
            const uint8_t* r = &a[n - 16 * k];
            // Positions are stored as negative byte offsets from the end of the area. In an area
            // of 72 bytes, -64 is byte 8 and so entry 2. The sum is made in signed 64 bits,
            // because adding a negative number to the unsigned size would go through a wrapped
            // value.
            auto entry = [&](int at) { return int((int64_t(n) + int32_t(ReadLe32(r + at))) / 4); };
            // Mode and countdown are signed bytes, reload is not. The record stores current before
            // first and end, which is also the order of the fields in Anim.
            level->records.push_back({int8_t(r[0]), r[1], int8_t(r[2]), r[3], entry(4), entry(8), entry(12)});
        }
    }
    return true;
}

// Byte values such as flags arrive here promoted to int, so they are written as numbers and not as
// characters.
void AddProperty(pugi::xml_node properties, const char* name, int value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("type") = "int";
    p.append_attribute("value") = value;
}

// No type attribute is written, since a TMX property without one is a string.
void AddProperty(pugi::xml_node properties, const char* name, const std::string& value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("value") = value.c_str();
}

// Pixels in one block graphic, 1024, and at 8 bits a pixel also its size in bytes; image offsets
// are divided by it.
constexpr int G = BLOCK_PIXELS * BLOCK_PIXELS;

// The graphic an image offset names (-1: none), as the loader links it.
int GraphicOf(uint32_t offset, int image) { return image > 0 && offset == 0 ? -1 : int(offset / G); }

// A block's images drawn over each other, index 0 letting the one below show.
void DrawBlock(const Level& level, int block, std::vector<uint8_t>* sheet, int sheetWidth, int at) {
    const uint8_t* record = &(*level.blocks)[size_t(32 * block)];
    // Tile number to sheet position: tile 37 is column 5 of row 2, so its corner is at 160,64.
    const int x0 = at % TILESET_COLUMNS * BLOCK_PIXELS, y0 = at / TILESET_COLUMNS * BLOCK_PIXELS;
    for (int image = 0; image < 4; ++image) {
        // Offset 0 means graphic 0 for the first image but "none" for the other three; offset 3072
        // is graphic 3 for any of them.
        const int g = GraphicOf(ReadLe32(record + 4 * image), image);
        if (g < 0) continue;
        const uint8_t* px = &(*level.graphics)[size_t(g) * G];
        // The first image is copied whole, zeros included; the later ones write only their
        // non-zero pixels.
        for (int y = 0; y < BLOCK_PIXELS; ++y)
            for (int x = 0; x < BLOCK_PIXELS; ++x)
                if (image == 0 || px[y * BLOCK_PIXELS + x])
                    (*sheet)[size_t(y0 + y) * sheetWidth + x0 + x] = px[y * BLOCK_PIXELS + x];
    }
}

// Gives the layer's cells as the text of a CSV data element. Failure shows only in *error, which
// therefore has to be empty on entry; the text returned along with an error is not fit for use.
std::string Csv(const Level& level, const Bytes& cells, int animBase, std::string* error, const char* layer) {
    std::ostringstream out;
    for (int y = 0; y < level.height; ++y) {
        out << "\n";
        for (int x = 0; x < level.width; ++x) {
            const int v = ReadLe16(&cells[size_t(2 * (y * level.width + x))]);
            // A positive value is block index * 32, so 96 is tile 3. A negative one is minus 16 *
            // the animation number: with 40 blocks, -32 is animation 2 and becomes tile 40 + 2 - 1
            // = 41.
            int tile = v >= 0 ? v / 32 : animBase + (-v) / 16 - 1;
            // A block must lie below the block count; an animation value must be an exact multiple
            // of 16 and its number must have a record.
            const bool named = v >= 0 ? v / 32 < level.blockCount : (-v) % 16 == 0 && (-v) / 16 <= int(level.records.size());
            // Only the first bad cell is reported; later ones do not replace it.
            if (!named && error->empty())
                *error = std::string("cell (") + std::to_string(x) + ", " + std::to_string(y) + ") of layer " + layer +
                         " holds " + std::to_string(v) + ", which names no block or animation of the level";
            // Tiled keeps 0 for an empty cell and the blocks tileset starts at 1, so tile 41 is
            // written as 42. The very last cell gets no comma.
            out << tile + 1 << (x + 1 < level.width || y + 1 < level.height ? "," : "");
        }
    }
    out << "\n";
    return out.str();
}

}  // namespace

bool ExportTmx(const Bytes& file, const std::string& tmxPath, std::string* error) {
    // Only what the game would play is exported.
    VideoDevice* device = nullptr;
    if (DirectDrawCreate(&device) != DD_OK) {
        *error = "no video device";
        return false;
    }
    const bool loads = LoadLevelMap(file.data(), file.size(), device) == 0;
    // The loader's text is copied into *error before the map is freed. The loaded map serves only
    // as a verdict; the export itself reads the raw chunks.
    if (!loads) *error = std::string("the game's loader refuses it: ") + LevelMapErrorText();
    FreeLevelMap();
    Release(device);
    Level level;
    if (!loads || !ReadLevel(file, &level, error)) return false;

    namespace fs = std::filesystem;
    const fs::path tmx(tmxPath);
    // The pictures take the map's name without folder or extension, so maps/a.tmx names
    // a-blocks.png, which Tiled looks for beside the map.
    const std::string stem = tmx.stem().string();
    const std::string blocksPng = stem + "-blocks.png", graphicsPng = stem + "-graphics.png";
    const int animCount = int(level.records.size());
    const int blockTiles = level.blockCount + animCount;

    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("tiledversion") = "1.8.2";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = level.width;
    map.append_attribute("height") = level.height;
    map.append_attribute("tilewidth") = BLOCK_PIXELS;
    map.append_attribute("tileheight") = BLOCK_PIXELS;
    map.append_attribute("infinite") = 0;
    int layerCount = 0;
    for (const Bytes* l : level.layers) layerCount += l != nullptr;
    // The layers get the ids 1 to layerCount further down, so this is the first free one.
    map.append_attribute("nextlayerid") = layerCount + 1;
    map.append_attribute("nextobjectid") = 1;

    pugi::xml_node props = map.append_child("properties");
    std::string order;
    // Every chunk is listed, repeated and unknown ones too, so the list keeps the file's full
    // order.
    for (const FmpChunk& c : level.chunks) order += (order.empty() ? "" : " ") + c.id;
    std::string frames;
    for (size_t i = 0; i < level.frames.size(); ++i) frames += (i ? "," : "") + std::to_string(level.frames[i]);
    if (level.start) {
        AddProperty(props, "startX", ReadLe16(&(*level.start)[0]));
        AddProperty(props, "startY", ReadLe16(&(*level.start)[2]));
    }
    AddProperty(props, "vexmire.chunks", order);
    AddProperty(props, "vexmire.frames", frames);
    AddProperty(props, "vexmire.header", HexOf(*level.header));
    AddProperty(props, "vexmire.palette", HexOf(*level.palette));
    if (level.anims) AddProperty(props, "vexmire.terminator", HexOf(level.terminator));
    // Chunks the game does not read come along as they are.
    for (size_t i = 0; i < level.chunks.size(); ++i) {
        // The property's name carries the chunk's place in the file, which keeps two unknown
        // chunks with the same id apart. The id goes into the value as hex because its four bytes
        // need not be printable text.
        const std::string& id = level.chunks[i].id;
        bool known = id == "MPHD" || id == "CMAP" || id == "BKDT" || id == "ANDT" || id == "BGFX" || id == "STRT";
        for (const char* l : LAYER_CHUNKS) known = known || id == l;
        if (!known)
            AddProperty(props, ("vexmire.chunk." + std::to_string(i)).c_str(),
                        HexOf(Bytes(id.begin(), id.end())) + ":" + HexOf(level.chunks[i].data));
    }

    // The blocks, then the animated blocks.
    const int rows = (blockTiles + TILESET_COLUMNS - 1) / TILESET_COLUMNS;
    // The row count is rounded up: 40 tiles need 3 rows, which makes a sheet of 512 x 96 pixels.
    const int sheetW = TILESET_COLUMNS * BLOCK_PIXELS, sheetH = rows * BLOCK_PIXELS;
    // Slots that no tile draws into keep colour index 0.
    std::vector<uint8_t> sheet(size_t(sheetW) * sheetH, 0);
    pugi::xml_node blocks = map.append_child("tileset");
    blocks.append_attribute("firstgid") = 1;
    blocks.append_attribute("name") = "blocks";
    blocks.append_attribute("tilewidth") = BLOCK_PIXELS;
    blocks.append_attribute("tileheight") = BLOCK_PIXELS;
    blocks.append_attribute("tilecount") = blockTiles;
    blocks.append_attribute("columns") = TILESET_COLUMNS;
    pugi::xml_node image = blocks.append_child("image");
    image.append_attribute("source") = blocksPng.c_str();
    image.append_attribute("width") = sheetW;
    image.append_attribute("height") = sheetH;
    for (int b = 0; b < level.blockCount; ++b) {
        DrawBlock(level, b, &sheet, sheetW, b);
        const uint8_t* record = &(*level.blocks)[size_t(32 * b)];
        pugi::xml_node tile = blocks.append_child("tile");
        tile.append_attribute("id") = b;
        pugi::xml_node p = tile.append_child("properties");
        AddProperty(p, "flags", record[31]);
        for (int i = 0; i < 4; ++i) {
            const std::string name = "image" + std::to_string(i);
            AddProperty(p, name.c_str(), GraphicOf(ReadLe32(record + 4 * i), i));
        }
        AddProperty(p, "trigger", record[28]);
        // The record's bytes without a property of their own: 16 to 27, then 29 and 30, 14 in all.
        // They are written only when one of them is not zero.
        Bytes unused(record + 16, record + 28);
        unused.insert(unused.end(), record + 29, record + 31);
        if (std::any_of(unused.begin(), unused.end(), [](uint8_t v) { return v != 0; }))
            AddProperty(p, "unused", HexOf(unused));
    }
    for (int n = 1; n <= animCount; ++n) {
        const Level::Anim& a = level.records[size_t(n - 1)];
        // The same numbering Csv uses for negative cells; the two must change together.
        const int id = level.blockCount + n - 1;
        // Its picture: the frame it shows once rewound.
        const bool back = a.mode == BANIM_LOOPBACK || a.mode == BANIM_PP_BACK;
        // The backward modes start on the last frame and the others on the first: with first 4 and
        // end 8 that is entry 7 or entry 4. An empty range has no last frame, so it takes first.
        const int shown = a.first == a.end ? a.first : back ? a.end - 1 : a.first;
        // An empty range may begin just past the frame list; such a tile keeps its blank picture.
        if (shown < int(level.frames.size())) DrawBlock(level, level.frames[size_t(shown)], &sheet, sheetW, id);
        pugi::xml_node tile = blocks.append_child("tile");
        tile.append_attribute("id") = id;
        pugi::xml_node p = tile.append_child("properties");
        AddProperty(p, "animation", n);
        AddProperty(p, "countdown", a.countdown);
        AddProperty(p, "current", a.current);
        AddProperty(p, "end", a.end);
        AddProperty(p, "first", a.first);
        AddProperty(p, "mode", a.mode);
        AddProperty(p, "reload", a.reload);
        if (a.unused) AddProperty(p, "unused", a.unused);
        if (a.first < a.end) {
            // Shown in Tiled as a loop at its rate: a step every reload + 1 ticks of 10 ms.
            pugi::xml_node anim = tile.append_child("animation");
            // A reload of 4 gives 50 ms a frame; values above 128 are shown as a step on every
            // tick, 10 ms.
            const int ms = 10 * (a.reload > 128 ? 1 : a.reload + 1);
            for (int e = a.first; e < a.end; ++e) {
                pugi::xml_node f = anim.append_child("frame");
                // Frame ids count within the tileset, where a block's tile id is its index, so no
                // offset is added.
                f.append_attribute("tileid") = level.frames[size_t(e)];
                f.append_attribute("duration") = ms;
            }
        }
    }

    // The block graphics themselves, in the level's palette.
    const int gRows = (level.graphicCount + TILESET_COLUMNS - 1) / TILESET_COLUMNS;
    const int atlasW = TILESET_COLUMNS * BLOCK_PIXELS, atlasH = gRows * BLOCK_PIXELS;
    std::vector<uint8_t> atlas(size_t(atlasW) * atlasH, 0);
    // Each graphic is copied row by row to the slot of its number, so tile g of this tileset is
    // graphic g.
    for (int g = 0; g < level.graphicCount; ++g)
        for (int y = 0; y < BLOCK_PIXELS; ++y)
            std::copy_n(&(*level.graphics)[size_t(g) * G + size_t(y) * BLOCK_PIXELS], BLOCK_PIXELS,
                        &atlas[size_t(g / TILESET_COLUMNS * BLOCK_PIXELS + y) * atlasW + g % TILESET_COLUMNS * BLOCK_PIXELS]);
    pugi::xml_node graphics = map.append_child("tileset");
    // Global ids go on where the blocks tileset ends: with 45 tiles there, graphics begin at 46.
    graphics.append_attribute("firstgid") = 1 + blockTiles;
    graphics.append_attribute("name") = "graphics";
    graphics.append_attribute("tilewidth") = BLOCK_PIXELS;
    graphics.append_attribute("tileheight") = BLOCK_PIXELS;
    graphics.append_attribute("tilecount") = level.graphicCount;
    graphics.append_attribute("columns") = TILESET_COLUMNS;
    // Tiled counts the tiles its picture holds, the empty rest of the last row too: the count of
    // graphics is kept apart.
    AddProperty(graphics.append_child("properties"), "graphics", level.graphicCount);
    pugi::xml_node gImage = graphics.append_child("image");
    gImage.append_attribute("source") = graphicsPng.c_str();
    gImage.append_attribute("width") = atlasW;
    gImage.append_attribute("height") = atlasH;

    int layerId = 0;
    for (int i = 0; i < 8; ++i) {
        // A missing layer uses up no id, but the others keep their own chunk names, so the name
        // and not the id tells which layer it is.
        if (!level.layers[i]) continue;
        pugi::xml_node layer = map.append_child("layer");
        layer.append_attribute("id") = ++layerId;
        layer.append_attribute("name") = LAYER_CHUNKS[i];
        layer.append_attribute("width") = level.width;
        layer.append_attribute("height") = level.height;
        // Layers 1-7 are kept, not drawn: hidden until a modder looks.
        if (i > 0) layer.append_attribute("visible") = 0;
        pugi::xml_node data = layer.append_child("data");
        data.append_attribute("encoding") = "csv";
        const std::string csv = Csv(level, *level.layers[i], level.blockCount, error, LAYER_CHUNKS[i]);
        // Csv reports only through *error, and this test also sees text left there from before the
        // call, so ExportTmx must be given an empty string.
        if (!error->empty()) return false;
        data.append_child(pugi::node_pcdata).set_value(csv.c_str());
    }

    // The chunk holds three bytes a colour, so entry 2 starts at byte 6; the fourth field is set
    // to 0.
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {(*level.palette)[3 * i], (*level.palette)[3 * i + 1], (*level.palette)[3 * i + 2], 0};
    const fs::path folder = tmx.parent_path();
    if (!WriteIndexedPng((folder / blocksPng).string(), sheet.data(), sheetW, sheetH, sheetW, palette) ||
        !WriteIndexedPng((folder / graphicsPng).string(), atlas.data(), atlasW, atlasH, atlasW, palette, true)) {
        *error = "the tilesets' pictures cannot be written beside " + tmxPath;
        return false;
    }
    // The map is saved last, once both pictures it names have been written.
    if (!doc.save_file(tmxPath.c_str(), " ", pugi::format_default, pugi::encoding_utf8)) {
        *error = "cannot write " + tmxPath;
        return false;
    }
    return true;
}
