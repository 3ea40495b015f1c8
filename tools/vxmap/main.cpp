// vxmap: looks inside a map file through the game's own loader: header, cells, rendered views.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_writers.h"
#include "map/layer_draw.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "png_io.h"
#include "render/parallax.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "game/game_state.h"
#include "platform/system.h"
#include "reachability.h"
#include "tmx.h"
#include "tool_options.h"

// Offers one subcommand for each way of looking at or converting a level; main parses the options
// and passes the paths on. Info, Cells, Render and Check go through Load, which fills the global
// levelMap and the device, and leave through Finish, which frees both. The two Tiled commands work
// on bytes and files and use neither. Info, Cells and Render rewind the block animations before
// they read or draw cells, so that their output depends on the level and the tick count alone.
// Render collects its views in one buffer and writes the picture only after the last pass.
static const char* ErrorName(int error) {
    switch (error) {
    case MAPERR_NOMEMORY: return "MAPERR_NOMEMORY";
    case MAPERR_BADFORMAT: return "MAPERR_BADFORMAT";
    default: return "MAPERR_NONE";
    }
}

// The headless video device of this run and everything drawn with it, released on every exit.
static VideoDevice* device = nullptr;

// The map was loaded with this device, so it is freed first. This also runs after a failed Load,
// when device may still be null, and it hands status back so that a command can end with a single
// return.
static int Finish(int status) {
    FreeLevelMap();
    if (device) Release(device);
    device = nullptr;
    return status;
}

// Loads the map headlessly; false (with the reason on stderr) when the loader refuses it.
static bool Load(const char* path) {
    Bytes image;
    std::string why;
    if (!ReadWholeFile(path, &image, &why, LEVEL_FILE_MAX, "a level file")) {
        std::fprintf(stderr, "error: %s %s\n", path, why.c_str());
        return false;
    }
    // From here on the device belongs to the static pointer; when the load below fails, it is the
    // caller's Finish that releases it, not this method.
    if (DirectDrawCreate(&device) != DD_OK) {
        std::fprintf(stderr, "error: no video device\n");
        return false;
    }
    if (LoadLevelMap(image.data(), image.size(), device) != 0) {
        std::fprintf(stderr, "error: %s: %s\n", ErrorName(levelMap.loadError), LevelMapErrorText());
        return false;
    }
    return true;
}

// The difference of two record pointers counts records, not bytes: a cell that points at the third
// record gives 2.
static int BlockIndex(int x, int y) { return int(GetMapCell(x, y) - levelMap.blocks); }

// Rewinding first makes the state a function of ticks alone; 0 ticks leaves the animations at
// their rewound start.
static void Step(int ticks) {
    RewindBlockAnims();
    for (int i = 0; i < ticks; ++i) AdvanceBlockAnims();
}

static int Info(const char* path) {
    if (!Load(path)) return Finish(1);
    // The counts below go through GetMapCell, so they describe the level with its animations
    // rewound.
    RewindBlockAnims();
    const LevelMap& m = levelMap;
    std::printf("mapWidth %d\nmapHeight %d\nblockWidth %d\nblockHeight %d\nblockDepth %d\n", m.mapWidth,
                m.mapHeight, m.blockWidth, m.blockHeight, m.blockDepth);
    std::printf("blockCount %d\ngraphicCount %d\nanimations %d\nlayers", m.blockCount, m.graphicCount, m.animCount);
    for (int i = 0; i < MAP_LAYERS; ++i)
        if (m.layers[i]) std::printf(" %d", i);
    int seeThrough = 0;
    // A set, so that each trigger code is printed once and in rising order, however many cells
    // carry it.
    std::set<int> triggers;
    for (int y = 0; y < m.mapHeight; ++y)
        for (int x = 0; x < m.mapWidth; ++x) {
            const BlockRecord* b = GetMapCell(x, y);
            if (b->flags & BLKF_SEETHROUGH) ++seeThrough;
            if (b->trigger) triggers.insert(b->trigger);
        }
    std::printf("\nseeThroughCells %d\ntriggers", seeThrough);
    for (int t : triggers) std::printf(" %d", t);
    std::printf("\n");
    return Finish(0);
}

static int Cells(const char* path, int ticks) {
    if (!Load(path)) return Finish(1);
    Step(ticks);
    for (int y = 0; y < levelMap.mapHeight; ++y) {
        std::string line;
        for (int x = 0; x < levelMap.mapWidth; ++x) {
            if (x) line += ' ';
            line += std::to_string(BlockIndex(x, y));
        }
        std::printf("%s\n", line.c_str());
    }
    return Finish(0);
}

static bool ClearView(Surface* view) {
    SurfaceDesc d{};
    if (Lock(view, nullptr, &d, DDLOCK_WAIT) != DD_OK) return false;
    // Cleared row by row, since lPitch, the distance between rows in memory, may be larger than
    // the visible width.
    for (uint32_t y = 0; y < d.dwHeight; ++y) std::memset(d.lpSurface + y * d.lPitch, 0, d.dwWidth);
    Unlock(view);
    return true;
}

// One 640 x 480 view in the frame's order of the map's passes: parallax, background, foreground.
static bool DrawView(Surface* view, int cameraX, int cameraY) {
    // The surface is reused from view to view, so what an earlier view left must go before the
    // passes draw.
    if (!ClearView(view)) return false;
    DrawParallax(view, cameraX, cameraY);
    // Both block passes report success as 0, and the foreground is not drawn once the background
    // has failed.
    return DrawBackgroundBlocks(view, cameraX, cameraY) == 0 && DrawForegroundBlocks(view, cameraX, cameraY, 0) == 0;
}

// The game's backdrop tile, as the parallax pass has just refreshed it.
using BackdropTile = std::vector<uint8_t>;
static constexpr int BACKDROP_TILE = 128;

// The parallax pass is run for its effect on parallaxSurface; what it leaves in view is only
// scratch, which DrawWholeView clears before it draws. False when there is no parallax surface or
// it cannot be locked.
static bool ReadBackdropTile(Surface* view, BackdropTile* tile) {
    DrawParallax(view, 0, 0);
    SurfaceDesc d{};
    if (!parallaxSurface || Lock(parallaxSurface, nullptr, &d, DDLOCK_WAIT) != DD_OK) return false;
    // The copy is packed at 128 bytes a row without the surface's pitch, so a pixel is found at
    // row * 128 + column.
    tile->resize(size_t(BACKDROP_TILE) * BACKDROP_TILE);
    for (int y = 0; y < BACKDROP_TILE; ++y)
        std::memcpy(&(*tile)[size_t(y) * BACKDROP_TILE], d.lpSurface + y * d.lPitch, BACKDROP_TILE);
    Unlock(parallaxSurface);
    return true;
}

// A view of the whole-world picture: the backdrop is laid in world coordinates (as the game shows
// it with the camera at 0, 0) so that neighbouring views join without seams, then the map's passes.
static bool DrawWholeView(Surface* view, const BackdropTile& tile, int cameraX, int cameraY) {
    if (!ClearView(view)) return false;
    SurfaceDesc d{};
    if (Lock(view, nullptr, &d, DDLOCK_WAIT) != DD_OK) return false;
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
        const int wy = cameraY + int(y);
        for (uint32_t x = 0; x < d.dwWidth; ++x) {
            const int wx = cameraX + int(x);
            // World pixels choose both the cell and the backdrop pixel. At world 700,130 the cell
            // is 21,4, and if it is see-through the pixel comes from column 60, row 2 of the tile.
            // Because the camera is part of wx and wy, two views that overlap get the same
            // backdrop there.
            if (GetMapCell(wx / 32, wy / 32)->flags & BLKF_SEETHROUGH)
                d.lpSurface[y * d.lPitch + x] = tile[size_t(wy % BACKDROP_TILE) * BACKDROP_TILE + wx % BACKDROP_TILE];
        }
    }
    // The lock ends before the block passes, which draw on this same surface, over the backdrop
    // just laid.
    Unlock(view);
    return DrawBackgroundBlocks(view, cameraX, cameraY) == 0 && DrawForegroundBlocks(view, cameraX, cameraY, 0) == 0;
}

// The warp source beside the level file comes first, so that a level rendered from another folder
// shows its own backdrop; then it is looked for like every data file of the game (whose fallback,
// the pack beside the executable, would otherwise always win).
static bool CreateWarpFor(const char* levelPath) {
    namespace fs = std::filesystem;
    fs::path folder = PathOf(levelPath).parent_path();
    std::error_code ec;
    // Kept so that the working directory can be put back after the search in the level's folder.
    fs::path here = fs::current_path(ec);
    bool found = false;
    // A level path without a folder part already means the current directory, so the plain attempt
    // below covers it. The directory is changed only when one of the two sources is really there.
    if (!folder.empty() && !ec && (fs::exists(folder / "PARALAYR.GFX", ec) || fs::exists(folder / "VXDATA.GWP", ec))) {
        // CreateWarpTexture takes no path, so the level's folder is made the working directory
        // while it looks.
        fs::current_path(folder, ec);
        if (!ec) {
            found = CreateWarpTexture() == 0;
            // Put back whether or not the texture was made: a relative output path is opened later
            // and must still mean the directory the tool was started in.
            fs::current_path(here, ec);
        }
    }
    if (!found) found = CreateWarpTexture() == 0;
    if (!found) std::fprintf(stderr, "note: %s; see-through blocks show black\n", WarpErrorText());
    return found;
}

static int Render(const char* path, const char* out, bool whole, int cameraX, int cameraY, int ticks) {
    if (!Load(path)) return Finish(1);
    Step(ticks);
    const int worldW = levelMap.mapWidth * 32, worldH = levelMap.mapHeight * 32;
    // A single view must lie wholly inside the world. A map 40 blocks wide is 1280 pixels, so 640
    // is the last camera x that passes; on a map narrower than 640 pixels even 0,0 is refused.
    // Negative values were already turned away by the option's check.
    if (!whole && (cameraX > worldW - 640 || cameraY > worldH - 480)) {
        std::fprintf(stderr, "error: camera %d,%d puts the view outside the %d x %d map\n", cameraX, cameraY, worldW, worldH);
        return Finish(1);
    }
    // Warp texture and parallax surface are optional here: without the warp source the backdrop
    // stays blank.
    bool warp = CreateWarpFor(path);
    // The warp texture steps once per tick like the blocks, and at least once so that the
    // backdrop has a picture.
    for (int t = 0; warp && t < std::max(ticks, 1); ++t) StepWarpTexture(100.0);
    CreateParallaxSurface(device);
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    // By DirectDraw's convention the flags name the fields that are filled in; a field set below
    // without its flag would not count.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN;
    Surface* view = nullptr;
    if (CreateSurface(device, &desc, &view) != DD_OK) {
        std::fprintf(stderr, "error: no surface for the view\n");
        // Finish knows only the map and the device, so the parallax surface and the warp texture
        // have to be released here by hand.
        ReleaseParallaxSurface();
        if (warp) FreeWarpTexture();
        return Finish(1);
    }
    int outW = whole ? worldW : 640, outH = whole ? worldH : 480;
    std::vector<uint8_t> picture(size_t(outW) * outH);
    bool ok = true;
    std::vector<int> xs, ys;
    // The last view in each direction is pulled back to end at the world's edge. A world 1600
    // pixels wide gets views at 0, 640 and 960; the last two overlap by 320 columns, which are
    // written twice at the same world positions.
    for (int x = 0; whole && x < worldW; x += 640) xs.push_back(std::min(x, worldW - 640));
    for (int y = 0; whole && y < worldH; y += 480) ys.push_back(std::min(y, worldH - 480));
    if (!whole) {
        xs = {cameraX};
        ys = {cameraY};
    }
    BackdropTile tile;
    // Must come before the loop: it draws into view, and every whole-world view needs the tile.
    if (whole) ok = ReadBackdropTile(view, &tile);
    for (int cy : ys)
        for (int cx : xs) {
            // The trailing "&& ok" keeps an earlier failure from being forgotten when a later view
            // succeeds. With --whole, a failure also stops further drawing, because ok is tested
            // before DrawWholeView is called.
            ok = (whole ? ok && DrawWholeView(view, tile, cx, cy) : DrawView(view, cx, cy)) && ok;
            SurfaceDesc d{};
            if (Lock(view, nullptr, &d, DDLOCK_WAIT) != DD_OK) {
                ok = false;
                continue;
            }
            // In the whole picture a view lands at its world position; a single view fills its
            // picture from the corner, wherever the camera is.
            int ox = whole ? cx : 0, oy = whole ? cy : 0;
            // The surface advances by its pitch and the picture by outW, so rows are copied one at
            // a time.
            for (int y = 0; y < 480; ++y) std::memcpy(&picture[size_t(oy + y) * outW + ox], d.lpSurface + y * d.lPitch, 640);
            Unlock(view);
        }
    // Released before ok is looked at, so that the failing and the succeeding exit share this
    // clean-up.
    Release(view);
    ReleaseParallaxSurface();
    if (warp) FreeWarpTexture();
    if (!ok) {
        std::fprintf(stderr, "error: a drawing pass failed\n");
        return Finish(1);
    }
    // The palette lives in levelMap, so the picture has to be written before Finish frees the map.
    bool written = WriteIndexedPng(out, picture.data(), outW, outH, outW, levelMap.palette);
    return Finish(written ? 0 : 1);
}

// The level walked by the game's own movement, as the data set's reachability test walks it: from
// every place the robot reaches it gets back to its start, its feet never stand in a solid block,
// and with every door open it reaches every open block.
static int Check(const char* path) {
    if (!Load(path)) return Finish(1);
    const Doors doors = FindDoors();
    bool good = true;
    // The rounds are -1 with the doors shut, 0 to 2 with one door open and 3 with all of them
    // open.
    for (int open = -1; open < 4; ++open) {
        const char* what = open < 0 ? "doors shut" : open == 3 ? "every door open" : nullptr;
        const std::string name = what ? what : "door " + std::to_string(open) + " open";
        if (!OpenDoorsForSearch(doors, open)) {
            if (open >= 0) std::printf("%s: no such door, or it stays shut\n", name.c_str());
            // A door that cannot be opened fails the check, while a false result for the round
            // with shut doors only skips that round.
            good = good && open < 0;
            continue;
        }
        const int startX = gameState.playerX, startY = gameState.playerY;
        const Walk w = Search();
        std::printf("%s: %zu places from the start %d,%d; %zu cannot get back, %zu put the feet in a solid block%s\n",
                    name.c_str(), w.positions.size(), startX, startY, w.stuck, w.inSolid,
                    w.examples.empty() ? "" : (":" + w.examples).c_str());
        good = good && w.stuck == 0 && w.inSolid == 0;
        // Behind a shut door some blocks are rightly out of reach, so coverage is judged only in
        // the last round.
        if (open != 3) continue;
        const std::vector<std::pair<int, int>> unreached = UnreachedOpenBlocks(w);
        std::string cells;
        // At most 40 cells are listed; the count printed before them is the full one.
        for (size_t i = 0; i < unreached.size() && i < 40; ++i)
            cells += " (" + std::to_string(unreached[i].first) + "," + std::to_string(unreached[i].second) + ")";
        std::printf("open blocks never reached: %zu%s\n", unreached.size(), cells.c_str());
        good = good && unreached.empty();
    }
    return Finish(good ? 0 : 1);
}

// ExportTmx creates and releases a video device of its own, so neither Load nor Finish is needed
// here.
static int ExportTmxCommand(const std::string& path, const std::string& out) {
    Bytes image;
    std::string why;
    if (!ReadWholeFile(path, &image, &why, LEVEL_FILE_MAX, "a level file")) {
        std::fprintf(stderr, "error: %s %s\n", path.c_str(), why.c_str());
        return 1;
    }
    if (!ExportTmx(image, out, &why)) {
        std::fprintf(stderr, "error: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

static int ImportTmxCommand(const std::string& path, const std::string& out) {
    Bytes level;
    std::string why;
    if (!ImportTmx(path, &level, &why)) {
        std::fprintf(stderr, "error: %s: %s; nothing written\n", path.c_str(), why.c_str());
        return 1;
    }
    // Written whole or not at all: a level refused halfway leaves the old file as it was.
    if (!ReplaceFileAtomically(out, std::string(level.begin(), level.end()), &why)) {
        std::fprintf(stderr, "error: cannot write %s: %s\n", out.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    CLI::App app{"vxmap: looks inside a map file through the game's own loader: its header, its cells, "
                 "views rendered as the game draws them.",
                 "vxmap"};
    SetUpToolOptions(app);
    std::string path, out, camera;
    int ticks = 0;
    bool whole = false;
    // Gives cells and render the same option, both writing to the one ticks variable.
    auto ticksOption = [&](CLI::App* command) {
        command->add_option("--ticks", ticks, "Advance the block animations N ticks first")
            ->type_name("N")
            ->check(CLI::Range(0, 100000000));
    };

    CLI::App* info = app.add_subcommand("info", "The map's header, layers, see-through cells and triggers");
    info->add_option("LEVEL", path, "The map file (LEVEL01.FMP)")->required();
    CLI::App* cells = app.add_subcommand("cells", "The block of every cell, one map row a line");
    cells->add_option("LEVEL", path, "The map file")->required();
    ticksOption(cells);
    CLI::App* render = app.add_subcommand("render", "A 640 x 480 view (or the whole world) as an indexed PNG");
    render->add_option("LEVEL", path, "The map file")->required();
    render->add_option("OUT", out, "The PNG to write")->required();
    CLI::Option* cameraOption =
        render->add_option("--camera", camera, "The view's top left corner in the world (default 0,0)")
            ->type_name("X,Y")
            ->check(CLI::Validator(
                [](std::string& value) {
                    int x = 0, y = 0;
                    char end = 0;
                    // The extra %c catches trailing text: "10,20" converts two fields and passes,
                    // "10,20x" converts three and is refused. An empty string tells CLI11 that the
                    // value is valid.
                    return std::sscanf(value.c_str(), "%d,%d%c", &x, &y, &end) == 2 && x >= 0 && y >= 0
                               ? std::string()
                               : "not two numbers X,Y of 0 or more: " + value;
                },
                "", ""));
    render->add_flag("--whole", whole, "The whole world in one picture, the backdrop laid once over it")
        ->excludes(cameraOption);
    ticksOption(render);
    render->footer("The backdrop under see-through blocks comes from PARALAYR.GFX, looked for like the game's data;\n"
                   "--whole lays it once over the world, where the game shows it with the camera at 0,0.");

    CLI::App* check = app.add_subcommand("check", "Walks the level as the robot: no trap, every open block reached");
    check->add_option("LEVEL", path, "The map file")->required();
    CLI::App* exportTmx = app.add_subcommand("export-tmx", "The level as a Tiled map, its tilesets' pictures beside it");
    exportTmx->add_option("LEVEL", path, "The map file")->required();
    exportTmx->add_option("OUT", out, "The Tiled map to write (OUT.tmx; OUT-blocks.png and OUT-graphics.png beside it)")
        ->required();
    CLI::App* importTmx = app.add_subcommand("import-tmx", "A Tiled map back into a level file, refused if it breaks a rule");
    importTmx->add_option("IN", path, "The Tiled map (.tmx), its pictures beside it")->required();
    importTmx->add_option("OUT", out, "The level file to write")->required();

    // A result of 0 or more is the exit status to end with; a negative one means that a command
    // should run.
    if (int code = ParseToolOptions(app, argc, argv); code >= 0) return code;
    if (check->parsed()) return Check(path.c_str());
    if (exportTmx->parsed()) return ExportTmxCommand(path, out);
    if (importTmx->parsed()) return ImportTmxCommand(path, out);
    if (info->parsed()) return Info(path.c_str());
    if (cells->parsed()) return Cells(path.c_str(), ticks);
    // The other commands have returned by now, which leaves render.
    int cameraX = 0, cameraY = 0;
    // The option's check has already vetted the text, so the conversions are not tested again;
    // without --camera the view stays at 0,0.
    if (!camera.empty()) std::sscanf(camera.c_str(), "%d,%d", &cameraX, &cameraY);
    return Render(path.c_str(), out.c_str(), whole, cameraX, cameraY, ticks);
}
