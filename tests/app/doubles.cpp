// Recording stand-ins for the modules around the shell; each __wrap_ symbol replaces one function.
#include "doubles.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/launcher/shell.h"
#include "game/objects.h"
#include "platform/surface.h"

Doubles doubles;

// Leaves `robot` as it was; the next AllocObject clears that.
void ResetDoubles() { doubles = Doubles{}; }

// Matches by prefix, so "FreeSpriteImages" also finds "FreeSpriteImages(active)", and an empty
// prefix returns everything from `from` on. A `from` at or past the end gives an empty list.
std::vector<std::string> CallsSince(size_t from, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t i = from; i < doubles.calls.size(); ++i)
        if (doubles.calls[i].compare(0, prefix.size(), prefix) == 0) out.push_back(doubles.calls[i]);
    return out;
}

static void Log(const char* name) { doubles.calls.push_back(name); }
// Only the name depends on logTicks; counters, recorded values and hooks in the callers work
// either way.
static void Tick(const char* name) {
    if (doubles.logTicks) Log(name);
}

// The name is logged before any failure, so a failed pass still shows in the calls. A lost surface
// fails without using up a scripted failure: with failPass[index] at 2, the next two calls on a
// surface that is not lost return -1 and the third returns 0.
static int Pass(int index, const char* name, Surface* target) {
    Log(name);
    if (IsLost(target) != DD_OK) return -1;
    if (doubles.failPass[index] > 0) {
        --doubles.failPass[index];
        return -1;
    }
    return 0;
}

static GameObject robot;

// The mangled names are those of the declarations in the modules' headers.
#define VX_WRAP(symbol) __wrap_##symbol
extern "C" {
// The bytes come from calloc because the caller of the real loader frees its result. The caller's
// buffer is ignored, and `length` is untouched on failure.
uint8_t* VX_WRAP(_Z16LoadResourceFilePKcPhmPm)(const char* name, uint8_t*, size_t, size_t* length) {
    Log("LoadResourceFile");
    if (doubles.levelFileMissing || std::strcmp(name, "LEVEL01.FMP") != 0) return nullptr;
    if (length) *length = 16;
    return static_cast<uint8_t*>(std::calloc(16, 1));
}
const char* VX_WRAP(_Z17ResourceErrorTextv)() {
    return "LEVEL01.FMP was found neither in the working directory nor in a pack";
}
// With C linkage the symbol carries no parameter types, so void* can stand for the VideoDevice
// pointer in the mangled name.
int VX_WRAP(_Z12LoadLevelMapPKhmP11VideoDevice)(const uint8_t*, size_t, void*) {
    Log("LoadLevelMap");
    return doubles.levelMapResult;
}
const char* VX_WRAP(_Z17LevelMapErrorTextv)() { return "bad chunk"; }
void VX_WRAP(_Z12FreeLevelMapv)() { Log("FreeLevelMap"); }
int VX_WRAP(_Z16LoadSpriteImagesP11VideoDevice)(void*) {
    Log("LoadSpriteImages");
    return doubles.spriteImagesResult;
}
const char* VX_WRAP(_Z21SpriteImagesErrorTextv)() { return "ROBOT.GFX is missing"; }
// The logged name captures gameActive at the moment of the call, so a test can tell whether the
// flag was still set.
void VX_WRAP(_Z16FreeSpriteImagesv)() { Log(gameActive ? "FreeSpriteImages(active)" : "FreeSpriteImages"); }
int VX_WRAP(_Z21CreateParallaxSurfaceP11VideoDevice)(void*) {
    Log("CreateParallaxSurface");
    return doubles.parallaxResult;
}
void VX_WRAP(_Z22ReleaseParallaxSurfacev)() { Log("ReleaseParallaxSurface"); }
int VX_WRAP(_Z9OpenInputP6Window)(Window*) {
    Log("OpenInput");
    return 0;
}
void VX_WRAP(_Z10CloseInputv)() { Log("CloseInput"); }
int VX_WRAP(_Z9OpenSoundP6Window)(Window*) {
    Log("OpenSound");
    return 0;
}
void VX_WRAP(_Z10CloseSoundv)() { Log("CloseSound"); }
int VX_WRAP(_Z17CreateWarpTexturev)() {
    Log("CreateWarpTexture");
    return doubles.warpResult;
}
const char* VX_WRAP(_Z13WarpErrorTextv)() { return "PARALAYR.GFX is missing"; }
void VX_WRAP(_Z15FreeWarpTexturev)() { Log("FreeWarpTexture"); }
int VX_WRAP(_Z16CreateObjectPoolv)() {
    Log("CreateObjectPool");
    return doubles.objectPoolResult;
}
GameObject* VX_WRAP(_Z11AllocObjecti)(int kind) {
    Log("AllocObject");
    if (doubles.objectPoolResult != 0) return nullptr;
    robot = GameObject{};
    robot.kind = int8_t(kind);
    return &robot;
}
void VX_WRAP(_Z16RewindBlockAnimsv)() { Log("RewindBlockAnims"); }
void VX_WRAP(_Z16BuildRemapTablesPK12PaletteEntry)(const void*) { Log("BuildRemapTables"); }

void VX_WRAP(_Z17AdvanceBlockAnimsv)() { Tick("AdvanceBlockAnims"); }
int VX_WRAP(_Z15StepWarpTextured)(double rate) {
    Tick(rate == 100.0 ? "StepWarpTexture" : "StepWarpTexture(wrong rate)");
    return 0;
}
// Takes one scripted value per call, then repeats the default: a queue of 1, 2 with default 0
// yields 1, 2, 0, 0.
int VX_WRAP(_Z12ReadControlsv)() {
    Tick("ReadControls");
    if (doubles.controls.empty()) return doubles.defaultControls;
    int c = doubles.controls.front();
    doubles.controls.pop_front();
    return c;
}
// This is where the tick count advances, so anything recorded earlier in the same step carries the
// previous number.
void VX_WRAP(_Z10MovePlayeri)(int controls) {
    Tick("MovePlayer");
    doubles.moves.push_back(controls);
    ++doubles.ticks;
}
void VX_WRAP(_Z11UpdateDoorsv)() { Tick("UpdateDoors"); }
void VX_WRAP(_Z12SpawnEnemiesv)() { Tick("SpawnEnemies"); }
void VX_WRAP(_Z11SortObjectsv)() { Tick("SortObjects"); }
void VX_WRAP(_Z18UpdatePlayerDamageP10GameObject)(GameObject* o) {
    Tick(o == &robot ? "UpdatePlayerDamage" : "UpdatePlayerDamage(not the robot)");
    if (doubles.onDamage) doubles.onDamage();
}
void VX_WRAP(_Z13CheckShotHitsv)() { Tick("CheckShotHits"); }
// Unexpected arguments change the logged name instead of stopping the run, so a comparison of call
// names shows them.
void VX_WRAP(_Z11MoveObjectsiiP10GameObject)(int w, int h, GameObject* o) {
    Tick(w == 1600 && h == 1600 && o == &robot ? "MoveObjects" : "MoveObjects(wrong arguments)");
}
void VX_WRAP(_Z14AnimateObjectsv)() { Tick("AnimateObjects"); }
void VX_WRAP(_Z14RegenerateAmmov)() { Tick("RegenerateAmmo"); }
// `sounds` and `soundTicks` grow together, so the same index gives a slot and its tick.
int VX_WRAP(_Z13PlaySoundSloti)(int slot) {
    doubles.sounds.push_back(slot);
    doubles.soundTicks.push_back(doubles.ticks);
    Tick(slot == 4 ? "PlaySoundSlot(4)" : slot == 5 ? "PlaySoundSlot(5)" : "PlaySoundSlot(?)");
    return 0;
}

int VX_WRAP(_Z12DrawParallaxP7Surfaceii)(Surface* s, int, int) { return Pass(1, "DrawParallax", s); }
int VX_WRAP(_Z20DrawBackgroundBlocksP7Surfaceii)(Surface* s, int, int) { return Pass(2, "DrawBackgroundBlocks", s); }
int VX_WRAP(_Z11DrawShadowsP7Surfaceii)(Surface* s, int, int) { return Pass(3, "DrawShadows", s); }
int VX_WRAP(_Z11DrawSpritesP7Surfaceii)(Surface* s, int, int) { return Pass(4, "DrawSprites", s); }
int VX_WRAP(_Z20DrawForegroundBlocksP7Surfaceiii)(Surface* s, int, int, int layer) {
    return Pass(5, layer == 0 ? "DrawForegroundBlocks" : "DrawForegroundBlocks(wrong layer)", s);
}
void VX_WRAP(_Z22RestoreParallaxSurfacev)() { Log("RestoreParallaxSurface"); }
int VX_WRAP(_Z20RestoreBlockSurfacesv)() {
    Log("RestoreBlockSurfaces");
    return 0;
}
void VX_WRAP(_Z21RestoreSpriteSurfacesv)() { Log("RestoreSpriteSurfaces"); }
// The frame is counted before the hook runs, so onHud sees the current frame included.
void VX_WRAP(_Z7DrawHudP7Surface)(Surface*) {
    Log("DrawHud");
    ++doubles.frames;
    if (doubles.onHud) doubles.onHud();
}
}
