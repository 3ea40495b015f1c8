// What the headless game tests share: the built data set, the end of a game, a game's start.
#include "headless_fixture.h"

#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

// Both the pack and a loose level file must be there; if either is missing the path is empty,
// which callers test with empty().
fs::path BuiltDataSetDir() {
    const fs::path dir = fs::path(VX_BINARY_DIR) / "data-set";
    return fs::exists(dir / "VXDATA.GWP") && fs::exists(dir / "LEVEL01.FMP") ? dir : fs::path();
}

void EndGameAndRelease() {
    if (IsWindow(gameWindow)) DestroyWindow(gameWindow);
    gameWindow = nullptr;
    Message m;
    // Stops after 100 messages, so a queue that keeps refilling cannot hang a test. Messages left
    // here would otherwise be read by the next game's loop.
    for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
    FreeSpriteImages();
    FreeWarpTexture();
}

void HeadlessGameTest::SetUp() {
    const fs::path data = BuiltDataSetDir();
    ASSERT_FALSE(data.empty()) << "no data set in " << VX_BINARY_DIR << "/data-set, which the build makes";
    folder = MakeTempFolder(folderPrefix_);
    ASSERT_FALSE(folder.empty());
    home = fs::current_path();
    // The old directory is kept in `home` first, since TearDown must go back there.
    fs::current_path(folder);
    settingsPath = (folder / "vexmire.ini").string();
    testing::internal::CaptureStdout();
    LoadSettings(settingsPath.c_str());
    testing::internal::GetCapturedStdout();
    ApplySettings();
    SetDataFolder(data.string().c_str());
    NullInputReset();
    NullClearMessageBoxes();
    SetNullTickCount(50000);
    SetNullCalendarTime(calendarTime_);
    static const Instance instance{nullptr, 0};
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    RegisterWindowClasses(&instance);
}

void HeadlessGameTest::TearDown() {
    // An empty folder means SetUp stopped before it changed anything, so there is nothing to undo.
    if (folder.empty()) return;
    EndGameAndRelease();
    SetDataFolder(nullptr);
    ResetSettings();
    ApplySettings();
    // Out of the folder before it is deleted, so that the process is not left in a directory that
    // is gone.
    fs::current_path(home);
    fs::remove_all(folder);
}

std::vector<uint8_t> HeadlessGameTest::Shown() {
    int w = 0, h = 0, pitch = 0;
    const uint8_t* p = NullPresentedPixels(&w, &h, &pitch);
    std::vector<uint8_t> f;
    // Copies w bytes from each row and skips the rest of the pitch; with no picture (p null) the
    // frame stays empty.
    for (int y = 0; p && y < h; ++y) f.insert(f.end(), p + y * pitch, p + y * pitch + w);
    return f;
}
