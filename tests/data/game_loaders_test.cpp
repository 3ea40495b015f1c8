// The generated data set through the game's own loaders, as a player's copy runs it: only the pack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data_set_fixture.h"
#include "device/input.h"
#include "device/sound.h"
#include "file_writers.h"
#include "game/doors.h"
#include "game/game_state.h"
#include "game/player.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "render/font.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace fs = std::filesystem;

namespace {

// Feeds the generated pack through the game's loaders for the level, sprite sheets, font, warp
// texture and sounds, then plays short scripted walks on the result. The fixture makes a fresh
// temporary folder with a copy of the pack the current directory before each test and deletes it
// afterwards. LoadLevel fills the global level map, StartGame adds the sheets and a new game on
// top of it, and Tick then moves that shared state forward one step. What the loaders built lives
// outside the fixture, so TearDown has to free it before the device goes.
class GameLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir = fs::current_path();
        // The process id keeps test processes running side by side out of each other's folder;
        // remove_all clears what an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("vx_dataset_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "nothing");
        fs::copy_file(DataSetDir() + "/VXDATA.GWP", dir / "VXDATA.GWP");
        fs::current_path(dir);
        // Both fallbacks point at an empty folder, so a resource missing from the pack cannot be
        // picked up there and hide the gap.
        SetPackFallbackFolders((dir / "nothing").string().c_str(), (dir / "nothing").string().c_str());
        ASSERT_EQ(DirectDrawCreate(&device), DD_OK);
    }
    void TearDown() override {
        FreeSpriteImages();
        FreeLevelMap();
        FreeWarpTexture();
        CloseSound();
        Release(device);
        SetPackFallbackFolders(nullptr, nullptr);
        // Step back out first: until here the folder to be deleted is the current directory.
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }
    void LoadLevel() {
        size_t length = 0;
        uint8_t* image = LoadResourceFile("LEVEL01.FMP", nullptr, 0, &length);
        ASSERT_NE(image, nullptr);
        int r = LoadLevelMap(image, length, device);
        // Freed before the check, because a failing ASSERT returns at once and would skip it.
        free(image);
        ASSERT_EQ(r, 0) << LevelMapErrorText();
    }
    void StartGame() {
        LoadLevel();
        ASSERT_EQ(LoadSpriteImages(device), 0) << SpriteImagesErrorText();
        ASSERT_EQ(NewGame(), 0);
    }
    // One tick of what moves the robot and the doors.
    void Tick(int controls) {
        AdvanceBlockAnims();
        MovePlayer(controls);
        UpdateDoors();
    }
    fs::path oldDir, dir;
    VideoDevice* device = nullptr;
};

TEST_F(GameLoaders, LevelLoadsWithItsBlocksAndAnimations) {
    LoadLevel();
    EXPECT_EQ(levelMap.mapWidth, 50);
    EXPECT_EQ(levelMap.mapHeight, 50);
    EXPECT_EQ(levelMap.blockWidth, 32);
    EXPECT_EQ(levelMap.blockDepth, 8);
    for (int n = 8; n <= 43; ++n) EXPECT_NE(GetBlockAnim(n), nullptr) << "door animation " << n;
    EXPECT_EQ(levelMap.palette[0].red | levelMap.palette[0].green | levelMap.palette[0].blue, 0);
    EXPECT_EQ(levelMap.palette[255].red & levelMap.palette[255].green & levelMap.palette[255].blue, 255);
}

TEST_F(GameLoaders, SheetsFontWarpAndSoundsLoad) {
    LoadLevel();
    ASSERT_EQ(LoadSpriteImages(device), 0) << SpriteImagesErrorText();
    EXPECT_EQ(SheetWidth(RobotImage), 30);
    EXPECT_EQ(SheetFrameHeight(RobotImage), 42);
    EXPECT_EQ(SheetFrameCount(RobotImage), 8);
    EXPECT_GE(SheetFrameHeight(IconImage), 54);
    for (const SpriteImage* s : {&Shot1Image, &Shot2Image, &Shot3Image}) EXPECT_EQ(SheetFrameCount(*s) % 2, 0);
    EXPECT_GE(SheetFrameCount(Shot3Image) / 2, 4) << "the pulse swings over four frames";
    EXPECT_EQ(SheetFrameCount(Shot2Image), 8) << "four orientations and their glows";
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    static int fakeWindow;
    EXPECT_EQ(OpenSound(reinterpret_cast<Window*>(&fakeWindow)), 0) << SoundLoadError();
}

TEST_F(GameLoaders, HudStringsStayInTheirPlaces) {
    ASSERT_EQ(LoadFont(), 0) << FontErrorText();
    Surface* screen = CreateMemorySurface(640, 480);
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* text;
        int x, y, limit;   // nothing drawn at or right of limit
    } cases[] = {{"Score:", 16, 16, 96}, {"   1234", 96, 16, 464}, {"High:", 464, 16, 528},
                 {"1000000", 528, 16, 640}, {"Lives:", 16, 40, 150}, {"[[[", 150, 40, 194}, {"Ammo: 99", 16, 428, 200}};
    for (const Case& c : cases) {
        SurfaceDesc d{};
        ASSERT_EQ(Lock(screen, nullptr, &d, DDLOCK_WAIT), DD_OK);
        // Index 0 counts as untouched, so each row is cleared first; rows start lPitch bytes
        // apart, which may be more than 640.
        for (int y = 0; y < 480; ++y) std::fill(d.lpSurface + y * d.lPitch, d.lpSurface + y * d.lPitch + 640, 0);
        DrawFontString(&d, c.text, c.x, c.y);
        int left = 640, right = -1, top = 480, bottom = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (d.lpSurface[y * d.lPitch + x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        Unlock(screen);
        EXPECT_GE(left, c.x) << c.text;
        EXPECT_LT(right, c.limit) << c.text;
        EXPECT_GE(top, c.y) << c.text;
        // Text at y 16 may reach row 36 at the lowest, which keeps the top line clear of the one
        // at y 40.
        EXPECT_LT(bottom, c.y + 21) << c.text;
    }
    Release(screen);
}

TEST_F(GameLoaders, TheRobotStartsFreeAndWalksThroughEveryDoor) {
    StartGame();
    EXPECT_EQ(gameState.playerX, 800);
    EXPECT_EQ(gameState.playerY, 1520);
    // Free to step every way from the start.
    for (int controls : {CTRL_UP, CTRL_DOWN, CTRL_LEFT, CTRL_RIGHT}) {
        gameState.playerX = 800, gameState.playerY = 1520;
        Tick(controls);
        // Packs both coordinates into one number, 8001520 at the start, so a change in either one
        // shows.
        EXPECT_NE(gameState.playerX * 10000 + gameState.playerY, 800 * 10000 + 1520) << "controls " << controls;
    }
    // Straight up from the start: through the deck's door, up the corridor, into the control room.
    ASSERT_EQ(NewGame(), 0);
    // The way from y 1520 to 320 is 1200 pixels and must fit in 1400 ticks, time spent waiting at
    // doors included.
    for (int t = 0; t < 1400 && gameState.playerY > 10 * 32; ++t) Tick(CTRL_UP);
    EXPECT_LE(gameState.playerY, 10 * 32) << "the way up from the start is blocked at y " << gameState.playerY;
    EXPECT_EQ(gameState.playerX, 800);
    // Each door from below and from above: the robot walks into it, it opens, the robot passes.
    struct Door {
        int col, topRow;
    } doors[] = {{24, 29}, {24, 11}, {7, 11}};
    for (const Door& door : doors)
        for (int upward : {1, 0}) {
            ASSERT_EQ(NewGame(), 0);
            // For column 24 this is 802: a 30-pixel robot then covers 802 to 831, inside the
            // middle cell's 800 to 831.
            int x = door.col * 32 + 34;
            // With topRow 29 the door spans y 928 to 991. From below the robot starts at 1000,
            // from above at 840, where its 42 rows end at 881.
            int startY = upward ? (door.topRow + 2) * 32 + 8 : (door.topRow - 2) * 32 - 24;
            gameState.playerX = x, gameState.playerY = startY;
            int ticks = 0;
            bool passed = false;
            for (; ticks < 600 && !passed; ++ticks) {
                Tick(upward ? CTRL_UP : CTRL_DOWN);
                // For the same door, passed means y below 896 going up and above 956 going down.
                passed = upward ? gameState.playerY + 24 < door.topRow * 32 - 8 : gameState.playerY + 44 > (door.topRow + 2) * 32 + 8;
            }
            EXPECT_TRUE(passed) << "door at column " << door.col << (upward ? " from below" : " from above")
                                << ": stuck at y " << gameState.playerY;
            EXPECT_EQ(gameState.playerX, x);
        }
}

TEST_F(GameLoaders, DoorsCloseSolidAndOpenAgain) {
    StartGame();
    const int col = 24, row = 30;   // bottom row of the deck's door
    for (int round = 0; round < 2; ++round) {
        // Trigger 12 is the middle code of the door's 11 to 13; calling the handler directly opens
        // the door while the robot stays at the start.
        HandleTriggerBlock(col + 1, row, 12);
        for (int t = 0; t < 40; ++t) Tick(0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(GetMapCell(col + k, row)->flags & BLKF_SOLID) << "open, round " << round;
            EXPECT_EQ(GetMapCell(col + k, row)->trigger, 0);
        }
        // Long enough for the door to time out and close; the restored triggers checked below let
        // the second round open it again.
        for (int t = 0; t < 400; ++t) Tick(0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(GetMapCell(col + k, row)->flags & BLKF_SOLID) << "shut, round " << round;
            EXPECT_EQ(GetMapCell(col + k, row)->trigger, 11 + k);
            EXPECT_FALSE(GetMapCell(col + k, row - 1)->flags & BLKF_SOLID);
        }
    }
}

}  // namespace
