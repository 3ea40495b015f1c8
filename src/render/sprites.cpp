// The sprite pass: every listed object overlapping the view, clipped to it and blitted back to front.
#include "render/sprites.h"

#include "game/depth_list.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "render/light.h"

// Walks DepthList from its last entry down to 0, so entry 0 is drawn last and lands on top.
// Entries of kind 0 or wholly outside the view are skipped. Only a lost surface stops the pass,
// with -1.
constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 480;

static int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

int DrawSprites(Surface* target, int cameraX, int cameraY) {
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* o = ObjectPool[DepthList[n].slot];
        if (o->kind == 0) continue;
        if (!(o->x + o->width > cameraX && o->x < cameraX + VIEW_WIDTH && o->y + o->height > cameraY &&
              o->y < cameraY + VIEW_HEIGHT))
            continue;
        // Clipped in frame coordinates, then moved into the sheet.
        Rect r;
        // With cameraX 100, x 90, width 32 and frameX 64, left is 10 + 64 = 74, right is 32 + 64 =
        // 96, and destX comes out as 0.
        r.left = Clamp(cameraX - o->x, 0, o->width) + o->frameX;
        r.right = Clamp(cameraX + VIEW_WIDTH - o->x, 0, o->width) + o->frameX;
        r.top = Clamp(cameraY - o->y, 0, o->height) + o->frameY;
        r.bottom = Clamp(cameraY + VIEW_HEIGHT - o->y, 0, o->height) + o->frameY;
        const int destX = o->x - cameraX + r.left - o->frameX;
        const int destY = o->y - cameraY + r.top - o->frameY;
        if (!(o->flags & OBJF_HIDDEN)) {
            if (BltFast(target, destX, destY, o->surface, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT) ==
                DDERR_SURFACELOST)
                return -1;
        }
        // Outside the hidden test, so a hidden object still glows.
        if (o->flags & OBJF_GLOW) DrawGlow(target, o, destX, destY, r);
    }
    return 0;
}
