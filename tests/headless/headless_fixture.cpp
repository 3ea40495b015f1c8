// What the headless game tests share: the built data set and the end of a game.
#include "headless_fixture.h"

#include "app/shell.h"
#include "platform/window.h"
#include "render/warp.h"
#include "res/sprite_images.h"

namespace fs = std::filesystem;

fs::path BuiltDataSetDir() {
    for (fs::path dir : {fs::path(VX_BINARY_DIR) / "data-set", fs::path(VX_BINARY_DIR) / ".." / "data"})
        if (fs::exists(dir / "VXDATA.GWP") && fs::exists(dir / "LEVEL01.FMP")) return dir;
    return {};
}

void EndGameAndRelease() {
    if (IsWindow(gameWindow)) DestroyWindow(gameWindow);
    gameWindow = nullptr;
    Message m;
    for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
    FreeSpriteImages();
    FreeWarpTexture();
}
