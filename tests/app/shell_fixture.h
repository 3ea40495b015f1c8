// A launcher on the null backend with the modules around the shell replaced by recording doubles.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/launcher/shell.h"
#include "doubles.h"
#include "game/game_state.h"
#include "platform/backend.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"

// A 320 x 240 8-bit BMP, bottom-up, whose colour 1 is pure blue and colour 2 pure red; the top
// row (the file's last) is red, every other row blue.
std::vector<uint8_t> TestLogoBmp();
const Instance* TestInstance();

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Drops every window and message left by a test.
    static void ResetPlatform();
    // Left button down and up at (x, y) of the launcher, then the queue is worked off.
    void Click(int x, int y);
    void ClickStart() { Click(160, 155); }
    void ClickInformation() { Click(160, 185); }
    // Loop passes while a message waits (never one that would wait or run a frame).
    void Drain();
    // One loop pass with the queue empty: a frame when the game is active.
    bool IdlePass();
    // One loop pass while a game's summary shows (no game is active then, and the loop does not wait).
    bool SummaryPass();
    // The summary's time runs out: the game window goes and the launcher is back.
    void EndSummary();
    // A key of the game window; keyCode (DIK_*) for the keys the window acts on at once (pause).
    void Key(int vk, bool down, int keyCode = 0);
    size_t Mark() const { return doubles.calls.size(); }
    int exitCode = -100;
    bool quit = false;
};
