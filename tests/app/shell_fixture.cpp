// The shell tests' launcher, logo and loop helpers.
#include "shell_fixture.h"

#include "app/play/game_summary.h"
#include "app/launcher/launcher_keys.h"
#include "platform/backend.h"
#include "file_writers.h"

// Builds the world the shell tests run in and drives its message loop. SetUp clears the platform,
// the doubles and the game state, then opens the launcher over a logo made in memory; TearDown
// clears them again. Click and Key queue input and call Drain, which handles messages until none
// waits or the loop asks to quit. IdlePass and SummaryPass run a single pass instead, for a frame
// or the summary.
std::vector<uint8_t> TestLogoBmp() {
    const int w = 320, h = 240;
    Bytes b = {'B', 'M'};
    PutLE32(b, 14 + 40 + 1024 + w * h);
    PutLE32(b, 0);
    PutLE32(b, 14 + 40 + 1024);
    PutLE32(b, 40);
    PutLE32(b, w);
    PutLE32(b, h);
    PutLE16(b, 1);
    PutLE16(b, 8);
    // Six zero fields end the header; with the number of colours used at 0, an 8-bit image has the
    // full 256 palette entries.
    for (int i = 0; i < 6; ++i) PutLE32(b, 0);
    for (int i = 0; i < 256; ++i) {
        uint8_t bgr[4] = {0, 0, 0, 0};
        if (i == 1) bgr[0] = 255;
        if (i == 2) bgr[2] = 255;
        b.insert(b.end(), bgr, bgr + 4);
    }
    // A row of 320 bytes is a multiple of four, so the format needs no padding.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) b.push_back(row == h - 1 ? 2 : 1);
    return b;
}

const Instance* TestInstance() {
    // Static, since the resource table holds a pointer to these bytes.
    static std::vector<uint8_t> logo = TestLogoBmp();
    static Resource resources[] = {{"VXLOGO", logo.data(), logo.size()}};
    static Instance instance{resources, 1};
    return &instance;
}

void ShellTest::ResetPlatform() {
    for (Window* w : {gameWindow, launcherWindow})
        if (IsWindow(w)) DestroyWindow(w);
    Message m;
    // Discards what the destroyed windows left in the queue; the bound keeps a queue that refills
    // itself from hanging the tests.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
    NullClearScript();
    NullClearMessageBoxes();
    NullFailDisplayMode(false);
    FailNextRestores(0);
    SetDisplayMemoryAvailable(true);
    gameWindow = nullptr;
    launcherWindow = nullptr;
    gameActive = 0;
    gameState = GameState{};
    SetNullTickCount(100000);
}

void ShellTest::SetUp() {
    ResetPlatform();
    ResetDoubles();
    RegisterWindowClasses(TestInstance());
    // The launcher as WinMain opens it: its buttons, the focus on Start-o-matic.
    ASSERT_NE(OpenLauncher(TestInstance(), SW_SHOWNORMAL), nullptr);
    Drain();
    doubles.calls.clear();
}

void ShellTest::TearDown() {
    ResetPlatform();
    ResetDoubles();
}

void ShellTest::Click(int x, int y) {
    WindowMouseEvent(launcherWindow, MOUSE_MOVE, x, y);
    WindowMouseEvent(launcherWindow, MOUSE_DOWN, x, y);
    WindowMouseEvent(launcherWindow, MOUSE_UP, x, y);
    Drain();
}

void ShellTest::Drain() {
    Message m;
    while (!quit && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) quit = !MessageLoopPass(&exitCode);
}

bool ShellTest::IdlePass() {
    Message m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "a message is waiting: " << m.message;
    EXPECT_TRUE(gameActive) << "an idle pass without a game would wait";
    return MessageLoopPass(&exitCode);
}

bool ShellTest::SummaryPass() {
    EXPECT_TRUE(GameSummaryShowing());
    return MessageLoopPass(&exitCode);
}

void ShellTest::EndSummary() {
    // The summary ends on a pass that finds its time over, so the clock moves before the pass.
    AdvanceNullClock(SUMMARY_SHOWN_MS);
    SummaryPass();
    Drain();
}

void ShellTest::Key(int vk, bool down, int keyCode) {
    WindowKeyEvent(gameWindow, vk, down, keyCode);
    Drain();
}
