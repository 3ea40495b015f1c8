// HUD: where each text lands (score padding, markers from x 150 with three lives, ammunition padding),
// the weapon icon's rows and places, and nothing at all when the back buffer cannot be locked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_writers.h"
#include "game/game_state.h"
#include "platform/surface.h"
#include "render/font.h"
#include "render/hud.h"
#include "res/sprite_images.h"

namespace {

// A font in which every glyph is 10 wide (so the pen moves 8) and marks only its top-left pixel
// with its own character code; the life marker '[' is 16 wide, so markers sit 14 apart.
void LoadMarkingFont() {
    Bytes table, data;
    for (int k = 32; k < 128; ++k) {
        PutLE32(table, uint32_t(data.size()));
        int w = k == '[' ? 16 : 10;
        data.push_back(uint8_t(w));
        data.push_back(1);
        data.push_back(uint8_t(k));
        data.push_back(uint8_t(-(w - 1)));
        for (int r = 1; r < FONT_HEIGHT; ++r) data.push_back(uint8_t(-w));
    }
    table.insert(table.end(), data.begin(), data.end());
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(table.size()));
    std::memcpy(copy, table.data(), table.size());
    ASSERT_EQ(LoadFontFromMemory(copy, table.size()), 0) << FontErrorText();
}

class Hud : public ::testing::Test {
protected:
    Surface* target = nullptr;
    SpriteImage savedIcons{};
    GameState savedState{};

    void SetUp() override {
        LoadMarkingFont();
        target = CreateMemorySurface(640, 480);
        savedIcons = IconImage;
        savedState = gameState;
        // Icon sheet: 20 wide, 54 rows, row r filled with 150 + r (not a character code, and not 0).
        Bytes px(20 * 54);
        for (int r = 0; r < 54; ++r) std::memset(&px[r * 20], 150 + r, 20);
        Bytes sheet = BuildSpriteSheet(20, 54, 1, px);
        IconImage.data = static_cast<uint8_t*>(std::malloc(sheet.size()));
        std::memcpy(IconImage.data, sheet.data(), sheet.size());
        IconImage.length = sheet.size();
        IconImage.surface = CreateMemorySurface(20, 54);
        SurfaceDesc d{};
        ASSERT_EQ(Lock(IconImage.surface, nullptr, &d, DDLOCK_WAIT), DD_OK);
        for (int r = 0; r < 54; ++r) std::memcpy(d.lpSurface + r * d.lPitch, &px[r * 20], 20);
        Unlock(IconImage.surface);
        ColorKey key{0, 0};
        SetColorKey(IconImage.surface, DDCKEY_SRCBLT, &key);
        gameState.score = 1234;
        gameState.lives = 3;
        gameState.weapon = 0;
        gameState.ammo[0] = 5;
        gameState.ammo[1] = 50;
        gameState.ammo[2] = 20;
    }
    void TearDown() override {
        FreeFont();
        Release(IconImage.surface);
        std::free(IconImage.data);
        IconImage = savedIcons;
        gameState = savedState;
        Release(target);
    }
    std::vector<uint8_t> View() {
        SurfaceDesc d{};
        EXPECT_EQ(Lock(target, nullptr, &d, DDLOCK_WAIT), DD_OK);
        std::vector<uint8_t> out(640 * 480);
        for (int y = 0; y < 480; ++y) std::memcpy(&out[y * 640], d.lpSurface + y * d.lPitch, 640);
        Unlock(target);
        return out;
    }
    // The characters marked along row y, as "x:c" pairs.
    static std::string Marks(const std::vector<uint8_t>& v, int y, int x0, int x1) {
        std::string s;
        for (int x = x0; x < x1; ++x) {
            uint8_t b = v[y * 640 + x];
            if (b >= 32 && b < 128) s += std::to_string(x) + ":" + char(b) + " ";
        }
        return s;
    }
};

TEST_F(Hud, TextsAtTheirPlaces) {
    DrawHud(target);
    std::vector<uint8_t> v = View();
    EXPECT_EQ(Marks(v, 16, 0, 96), "16:S 24:c 32:o 40:r 48:e 56:: ");
    EXPECT_EQ(Marks(v, 16, 96, 464), "96:  104:  112:  120:1 128:2 136:3 144:4 ");
    EXPECT_EQ(Marks(v, 16, 464, 640), "464:H 472:i 480:g 488:h 496:: 528:1 536:0 544:0 552:0 560:0 568:0 576:0 ");
    EXPECT_EQ(Marks(v, 40, 0, 640), "16:L 24:i 32:v 40:e 48:s 56:: 150:[ 164:[ 178:[ ");
    EXPECT_EQ(Marks(v, 428, 0, 640), "16:A 24:m 32:m 40:o 48:: 56:  64:  72:5 ");
}

TEST_F(Hud, MarkersMoveLeftWithEachLife) {
    struct Case { int lives; const char* marks; } cases[] = {
        {1, "178:[ "}, {2, "164:[ 178:[ "}, {0, ""}, {-1, ""}, {5, "122:[ 136:[ 150:[ 164:[ 178:[ "},
    };
    for (const Case& c : cases) {
        gameState.lives = c.lives;
        Surface* fresh = CreateMemorySurface(640, 480);
        std::swap(fresh, target);
        DrawHud(target);
        EXPECT_EQ(Marks(View(), 40, 64, 640), c.marks) << c.lives;
        std::swap(fresh, target);
        Release(fresh);
    }
}

TEST_F(Hud, WeaponIconRowsAndPlaces) {
    struct Case { int weapon; int top, rows, y; } cases[] = {{0, 0, 15, 412}, {1, 15, 17, 412}, {2, 32, 22, 409}};
    for (const Case& c : cases) {
        Surface* fresh = CreateMemorySurface(640, 480);
        std::swap(fresh, target);
        gameState.weapon = c.weapon;
        DrawHud(target);
        std::vector<uint8_t> v = View();
        for (int y = 400; y < 440; ++y) {
            for (int x = 10; x < 45; ++x) {
                bool inside = x >= 16 && x < 36 && y >= c.y && y < c.y + c.rows;
                if (y == 428 && x >= 16) continue;   // the ammunition text's marks
                uint8_t want = inside ? uint8_t(150 + c.top + (y - c.y)) : 0;
                ASSERT_EQ(v[y * 640 + x], want) << "weapon " << c.weapon << " at " << x << "," << y;
            }
        }
        std::swap(fresh, target);
        Release(fresh);
    }
}

TEST_F(Hud, AmmunitionOfTheCurrentWeaponPaddedToTwo) {
    gameState.weapon = 1;
    DrawHud(target);
    // The icon of weapon 1 reaches down to row 428 and covers the text's first columns.
    EXPECT_EQ(Marks(View(), 428, 36, 640), "40:o 48:: 56:  64:5 72:0 ");
}

TEST_F(Hud, NothingWhenTheBackBufferCannotBeLocked) {
    SurfaceDesc d{};
    ASSERT_EQ(Lock(target, nullptr, &d, DDLOCK_WAIT), DD_OK);   // held elsewhere: the HUD's lock fails
    DrawHud(target);
    Unlock(target);
    for (uint8_t b : View()) ASSERT_EQ(b, 0);
}

}  // namespace
