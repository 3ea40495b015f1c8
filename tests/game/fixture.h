// The common fixture of the game's tests: test sheets, an open floor map and a fresh game.
#pragma once
#include <gtest/gtest.h>

#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/random.h"
#include "world.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestSprites();
        MakeTestMap();
        StartTestGame();
    }
    void TearDown() override {
        FreeObjectPool();
        RemoveTestMap();
        RemoveTestSprites();
        depthCount = 0;
    }
    GameState& g = gameState;
};
