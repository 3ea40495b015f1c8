// The heads-up display: score, high score, lives, ammunition in the bitmap font, and the weapon icon.
#include "render/hud.h"

#include <cstdio>

#include "game/game_state.h"
#include "platform/surface.h"
#include "render/font.h"
#include "res/sprite_images.h"

namespace {

// Writes the texts into the target under one lock, then gives the lock back before the weapon icon
// is blitted. It only reads the game's state, and when the lock fails the icon is left out too.
struct IconPlace {
    int top, bottom;   // rows of the icon sheet, bottom exclusive
    int x, y;
};
// Indexed by weapon: number 1 takes sheet rows 15 to 31 and lands at (16, 412).
constexpr IconPlace ICON_PLACES[3] = {{0, 15, 16, 412}, {15, 32, 16, 412}, {32, 54, 16, 409}};

constexpr char LIFE_MARKER = '[';
constexpr int MAX_MARKERS = 48;   // far more than a game gives; x would leave the screen long before

int32_t IconSheetWidth() {
    // The width is read from the sheet's first four bytes, so a shorter sheet counts as 0 wide.
    if (!IconImage.data || IconImage.length < 4) return 0;
    const uint8_t* p = IconImage.data;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

void DrawWeaponIcon(Surface* target, int weapon) {
    if (weapon < 0 || weapon > 2 || !IconImage.surface) return;
    const IconPlace& place = ICON_PLACES[weapon];
    Rect rect{0, place.top, IconSheetWidth(), place.bottom};
    BltFast(target, place.x, place.y, IconImage.surface, &rect, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void DrawHud(Surface* target) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(target, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;

    char text[64];
    DrawFontString(&desc, "Score:", 16, 16);
    std::snprintf(text, sizeof text, "%7d", int(gameState.score));
    DrawFontString(&desc, text, 96, 16);
    DrawFontString(&desc, "High:", 464, 16);
    std::snprintf(text, sizeof text, "%7d", int(highScore));
    DrawFontString(&desc, text, 528, 16);

    DrawFontString(&desc, "Lives:", 16, 40);
    int lives = gameState.lives;
    // The clamp keeps the loop and the terminator inside `row`.
    int markers = lives < 0 ? 0 : (lives > MAX_MARKERS ? MAX_MARKERS : lives);
    char row[MAX_MARKERS + 1];
    for (int i = 0; i < markers; ++i) row[i] = LIFE_MARKER;
    row[markers] = '\0';
    // The row grows leftwards by 14 columns a life: three lives start at 192 - 42 = 150.
    DrawFontString(&desc, row, 192 - 14 * markers, 40);

    const int weapon = gameState.weapon;
    // Guards the ammo index; DrawWeaponIcon makes the same test itself.
    if (weapon >= 0 && weapon <= 2) {
        std::snprintf(text, sizeof text, "Ammo: %2d", int(gameState.ammo[weapon]));
        DrawFontString(&desc, text, 16, 428);
    }
    Unlock(target);
    DrawWeaponIcon(target, weapon);
}
