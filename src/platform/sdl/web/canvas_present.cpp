// The page's canvas gets the changed rectangles of the window surface with putImageData's dirty
// rectangle, from an ImageData over the surface's own memory (made again only when the memory moves).
#include "platform/sdl/canvas_present.h"

#include <emscripten.h>

#include <vector>

EM_JS(int, vx_put_canvas_rects, (const void* pixels, int pitch, int height, const int* rects, int count), {
    var canvas = Module['canvas'];
    var ctx = canvas && canvas.getContext('2d');
    if (!ctx) return 0;
    var s = Module['vxCanvasPixels'] || (Module['vxCanvasPixels'] = {});
    if (s.buffer !== HEAPU8.buffer || s.pixels !== pixels || s.pitch !== pitch || s.height !== height) {
        s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, pitch * height), pitch / 4, height);
        s.buffer = HEAPU8.buffer;
        s.pixels = pixels;
        s.pitch = pitch;
        s.height = height;
    }
    for (var i = 0; i < count; ++i) {
        var r = (rects >> 2) + 4 * i;
        ctx.putImageData(s.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    return 1;
});

bool CanvasHandOver(SDL_Surface* surface, bool whole, std::span<const SDL_Rect> rects) {
    // Only opaque RGBA in memory order can go to the canvas as it is.
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0x000000FFu ||
        surface->format->Gmask != 0x0000FF00u || surface->format->Bmask != 0x00FF0000u || surface->pitch % 4)
        return false;
    static std::vector<int> boxes;
    boxes.clear();
    if (whole) {
        boxes.insert(boxes.end(), {0, 0, surface->w, surface->h});
    } else {
        for (const SDL_Rect& r : rects) boxes.insert(boxes.end(), {r.x, r.y, r.w, r.h});
    }
    return vx_put_canvas_rects(surface->pixels, surface->pitch, surface->h, boxes.data(), int(boxes.size() / 4)) != 0;
}
