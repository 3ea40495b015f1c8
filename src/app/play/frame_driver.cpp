// One frame of a running game: the due ticks, the camera, the five drawing passes, the HUD and the flip.
#include "app/play/frame_driver.h"

#include <cstdint>

#include "app/records/replay.h"
#include "app/records/replay_shell.h"
#include "app/play/volume.h"
#include "device/input.h"
#include "device/sound.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/doors.h"
#include "game/enemies.h"
#include "game/hits.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/weapons.h"
#include "map/block_graphics.h"
#include "map/layer_draw.h"
#include "map/level_map.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/hud.h"
#include "render/light.h"
#include "render/parallax.h"
#include "render/sprites.h"
#include "render/warp.h"
#include "res/sprite_images.h"

static constexpr uint32_t TICK_MS = 10;
static constexpr int HURT_MASK_THRESHOLD = 300;
static constexpr int HURT_MASK = CTRL_UP | CTRL_DOWN | CTRL_LEFT | CTRL_RIGHT | CTRL_FIRE;

static void MusicStep() {
    GameState& g = gameState;
    --g.musicCountdown;
    if (g.musicCountdown < 0) {
        if (g.musicPhrase == 4) {
            g.musicCountdown = 757;
            PlaySoundSlot(SND_MUSIC2);
        } else {
            g.musicCountdown = 192;
            PlaySoundSlot(SND_MUSIC1);
        }
        ++g.musicPhrase;
        if (g.musicPhrase > 4) g.musicPhrase = 0;
    }
}

void RunGameRules(int controls) {
    GameState& g = gameState;
    MovePlayer(controls);
    UpdateDoors();
    SpawnEnemies();
    SortObjects();
    UpdatePlayerDamage(playerObject);
    CheckShotHits();
    MoveObjects(g.worldWidth, g.worldHeight, playerObject);
    AnimateObjects();
    RegenerateAmmo();
}

static void RunTick() {
    GameState& g = gameState;
    AdvanceBlockAnims();
    StepWarpTexture(100.0);
    int controls = TickControls();
    if (g.hurtTimer > HURT_MASK_THRESHOLD) controls &= ~HURT_MASK;
    RunGameRules(controls);
    MusicStep();
    g.logicClock += TICK_MS;
    TickDone();
}

static void FollowPlayer() {
    GameState& g = gameState;
    if (g.playerX - 406 > g.cameraX) g.cameraX = g.playerX - 406;
    else if (g.playerX - 366 > g.cameraX) ++g.cameraX;
    if (g.playerX - 206 < g.cameraX) g.cameraX = g.playerX - 206;
    else if (g.playerX - 246 < g.cameraX) --g.cameraX;
    if (g.playerY - 280 > g.cameraY) g.cameraY = g.playerY - 280;
    else if (g.playerY - 260 > g.cameraY) ++g.cameraY;
    if (g.playerY - 160 < g.cameraY) g.cameraY = g.playerY - 160;
    else if (g.playerY - 180 < g.cameraY) --g.cameraY;
    if (g.cameraX < 0) g.cameraX = 0;
    if (g.cameraX > 960) g.cameraX = 960;
    if (g.cameraY < 0) g.cameraY = 0;
    if (g.cameraY > 1120) g.cameraY = 1120;
}

// A pass that failed has most likely lost its surfaces: get the display memory back and refill them.
static void RepairAfter(int result, Surface* front, void (*restorer)()) {
    if (result != 0 && Restore(front) == DD_OK) restorer();
}

static void RestoreBlocks() { RestoreBlockSurfaces(); }

// After a frame that hit the bound: the ticks still due are skipped, keeping the clock's 10 ms phase,
// so the clock is left at most 10 ms ahead as after an ordinary catch-up.
static void DropExcessTicks() {
    GameState& g = gameState;
    uint32_t now = GetTickCount();
    if (g.logicClock > UINT32_MAX - TICK_MS || now <= g.logicClock + TICK_MS) return;
    g.logicClock += (now - g.logicClock - 1) / TICK_MS * TICK_MS;
}

void ResumeGameClock() {
    GameState& g = gameState;
    uint32_t now = GetTickCount();
    g.logicClock = now;
    g.clockBase = now;
    ResumePlaybackClock();
}

void RunFrame(Surface* front, Surface* back) {
    GameState& g = gameState;
    g.frameStartTime = GetTickCount();
    if (g.clockBase > g.frameStartTime) {
        g.clockBase = 0;
        g.logicClock = 0;
    }
    if (IsPlayingBack()) {
        // A replay's frames run the ticks they ran when recorded, each followed by its camera step:
        // where the camera stood decides where blobs appear.
        int frames = 0;
        for (int ticks; !g.gameOver && (ticks = TakeDuePlaybackFrame(g.frameStartTime, frames)) >= 0; ++frames) {
            for (int i = 0; i < ticks; ++i) RunTick();
            FollowPlayer();
        }
    } else {
        // A lost game runs no further ticks: the loop ends it after this frame. The test of
        // logicClock against UINT32_MAX - TICK_MS keeps logicClock + TICK_MS from wrapping past the
        // 32-bit limit into an endless loop.
        int ticks = 0;
        while (ticks < MAX_TICKS_PER_FRAME && !g.gameOver && g.logicClock <= UINT32_MAX - TICK_MS &&
               GetTickCount() > g.logicClock + TICK_MS) {
            RunTick();
            ++ticks;
        }
        if (ticks == MAX_TICKS_PER_FRAME) DropExcessTicks();
        FollowPlayer();
        RecordFrame(ticks);
        StreamRecording();
    }

    DrawViewPasses(front, back);

    if (g.clockBaseCountdown < 0) {
        g.clockBase = g.frameStartTime;
        g.clockBaseCountdown = 99;
    }
    --g.clockBaseCountdown;

    DrawHud(back);
    DrawVolumeLevel(back);
    DrawReplaySign(back);
    Flip(front, nullptr, DDFLIP_WAIT);
}

void DrawViewPasses(Surface* front, Surface* back) {
    const GameState& g = gameState;
    RepairAfter(DrawParallax(back, g.cameraX, g.cameraY), front, RestoreParallaxSurface);
    RepairAfter(DrawBackgroundBlocks(back, g.cameraX, g.cameraY), front, RestoreBlocks);
    RepairAfter(DrawShadows(back, g.cameraX, g.cameraY), front, RestoreSpriteSurfaces);
    RepairAfter(DrawSprites(back, g.cameraX, g.cameraY), front, RestoreSpriteSurfaces);
    RepairAfter(DrawForegroundBlocks(back, g.cameraX, g.cameraY, 0), front, RestoreBlocks);
}
