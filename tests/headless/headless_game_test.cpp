// The real Start sequence and frame driver on the null backend with the default data set, as a
// headless tool runs them: start, frames, a switch away and back, the end, and a second game.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/launcher/shell.h"
#include "game/game_state.h"
#include "headless_fixture.h"
#include "platform/backend.h"
#include "platform/null/null_platform.h"
#include "platform/surface.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace fs = std::filesystem;

namespace {

class HeadlessGame : public ::testing::Test {
protected:
    void SetUp() override {
        data = BuiltDataSetDir();
        ASSERT_FALSE(data.empty()) << "no data set in " << VX_BINARY_DIR << "/data-set, which the build makes";
        home = fs::current_path();
        run = fs::temp_directory_path() / ("vx_headless_" + std::to_string(getpid()));
        fs::remove_all(run);
        fs::create_directories(run);
        // Only what a test puts into its run folder counts, not the pack beside the test program.
        SetPackFallbackFolders((run / "none").string().c_str(), (run / "none").string().c_str());
        NullClearMessageBoxes();
        SetNullTickCount(50000);
        SetNullCalendarTime(1234);
    }
    void TearDown() override {
        if (data.empty()) return;
        EndGameAndRelease();
        fs::current_path(home);
        fs::remove_all(run);
        SetPackFallbackFolders(nullptr, nullptr);
    }
    void Enter() { fs::current_path(run); }
    static void Frames(int count, uint32_t ms) {
        for (int i = 0; i < count; ++i) {
            AdvanceNullClock(ms);
            RunFrame(FrontSurface, BackSurface);
        }
    }
    static std::vector<uint8_t> Shown() {
        int w = 0, h = 0, pitch = 0;
        const uint8_t* p = NullPresentedPixels(&w, &h, &pitch);
        return p ? std::vector<uint8_t>(p, p + size_t(pitch) * h) : std::vector<uint8_t>{};
    }
    fs::path data, home, run;
};

TEST_F(HeadlessGame, StartsRunsEndsAndStartsAgainFromThePackAlone) {
    fs::copy_file(data / "VXDATA.GWP", run / "VXDATA.GWP");
    Enter();
    static const Instance instance{nullptr, 0};
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    RegisterWindowClasses(&instance);
    int surfaces = LiveSurfaceCount();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        EXPECT_EQ(gameActive, 1);
        EXPECT_EQ(gameState.lives, 3);
        EXPECT_EQ(gameState.score, 0);
        int flips = NullFlipCount();
        uint32_t start = gameState.logicClock;
        Frames(120, 16);
        EXPECT_EQ(NullFlipCount(), flips + 120);
        EXPECT_GE(gameState.logicClock - start, 1900u);   // 10 ms ticks for 1920 ms of frames
        std::vector<uint8_t> frame = Shown();
        std::set<uint8_t> colours(frame.begin(), frame.end());
        EXPECT_GT(colours.size(), 16u) << "the view should show a drawn picture";
        DestroyWindow(gameWindow);
        gameWindow = nullptr;
        EXPECT_EQ(gameActive, 0);
        EXPECT_EQ(directDraw, nullptr);
        EXPECT_EQ(LiveSurfaceCount(), surfaces) << "the game window's end releases every surface";
    }
    EXPECT_TRUE(NullMessageBoxes().empty());
}

TEST_F(HeadlessGame, SwitchingAwayAndBackRepairsThePicture) {
    fs::copy_file(data / "VXDATA.GWP", run / "VXDATA.GWP");
    Enter();
    static const Instance instance{nullptr, 0};
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    RegisterWindowClasses(&instance);
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    Frames(40, 16);
    // The robot shown (not blinking), so that the sprite pass fails after the switch and its
    // restorer brings back the HUD's icon too, which lives with the sprite images.
    gameState.hurtTimer = 0;
    Frames(2, 10);
    Frames(300, 0);   // time stands still: the camera settles and the picture stops changing
    std::vector<uint8_t> before = Shown();
    Frames(1, 0);
    EXPECT_TRUE(Shown() == before) << "the settled picture still changes";

    WindowFocusEvent(gameWindow, false);
    EXPECT_EQ(gameActive, 0);
    EXPECT_EQ(IsLost(BackSurface), DDERR_SURFACELOST);
    WindowFocusEvent(gameWindow, true);
    ASSERT_EQ(gameActive, 1);
    Frames(2, 0);   // the first frame repairs what it can, the second draws every layer again
    EXPECT_EQ(IsLost(BackSurface), DD_OK);
    std::vector<uint8_t> after = Shown();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        if (after[i] != before[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "pixels differ after the repair, the first at " << first % 640 << "," << first / 640;
}

TEST_F(HeadlessGame, AMissingSpriteSheetFailsStartWithTheLoadersReason) {
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.is_regular_file() && entry.path().filename() != "ROBOT.GFX" &&
            entry.path().filename() != "VXDATA.GWP")
            fs::copy_file(entry.path(), run / entry.path().filename());
    Enter();
    static const Instance instance{nullptr, 0};
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    RegisterWindowClasses(&instance);
    int surfaces = LiveSurfaceCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartGame(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(StartErrorText(), testing::HasSubstr("sprite images"));
    EXPECT_THAT(err, testing::HasSubstr(StartErrorText()));
    EXPECT_EQ(gameWindow, nullptr);
    EXPECT_EQ(LiveSurfaceCount(), surfaces);
    ASSERT_EQ(NullMessageBoxes().size(), 1u);
    Message m;
    bool quit = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) quit = m.wParam == uintptr_t(EXIT_START_FAILED);
    EXPECT_TRUE(quit);
}

}  // namespace
