// The SDL display: the game window on the whole desktop, the 8-bit frame through the palette into
// the window's own pixel format, scaled to fill keeping 4:3, paced to the display's refresh.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/backend.h"
#include "platform/display_system.h"
#include "platform/frame_changes.h"
#include "platform/frame_pacer.h"
#include "platform/palette_convert.h"
#include "platform/picture_fit.h"
#include "platform/present_options.h"
#include "platform/sharp_scale.h"
#include "platform/window.h"
#include "platform/window_mode.h"
#include "platform/sdl/canvas_present.h"
#include "platform/sdl/gl_present.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/sdl/wayland_present.h"

static SdlWindow* display = nullptr;
static bool usingGl = false;   // the frame goes up to the GPU instead of into the window surface
static bool usingWayland = false;   // into shared-memory buffers of our own on a Wayland window
static int refreshHz = 60;

// Everything a frame goes through on its way to the window, kept between frames. A present runs in
// three steps over it: the plan (where the picture goes, the colour table, which parts of the frame
// to draw), the conversion (those parts through the palette and the scale into an output's pixels)
// and the hand-over (the written rectangles given to the window system).
struct Presenter {
    // The last frame, kept so that an expose or a new output size can show it again.
    std::vector<uint8_t> frame8;
    int frameWidth = 0, frameHeight = 0;
    PaletteEntry palette[256]{};
    // What changed in the frame since the last present, and whether the output must be drawn whole
    // anyway (a new output, palette or surface, or an expose).
    std::vector<Rect> changes;
    bool drawWhole = true;
    void* drawnPixels = nullptr;   // the window surface's memory when it was last drawn
    ScaleMode scaleMode = SCALE_AUTO;   // as the options were when the output was last laid out
    // The palette as pixels of the output's format, rebuilt only when the palette or the format changes.
    uint32_t colourTable[256]{};
    ColourPairs colourPairs;
    PaletteEntry tablePalette[256]{};
    Uint32 tableFormat = 0;
    // The scale's axes and rows, when the picture is not copied one to one, and the frame in ARGB for a
    // window surface that is not 32-bit.
    SharpAxis scaleX, scaleY;
    std::vector<uint32_t> scaleRows;
    SDL_Surface* staging = nullptr;
    // The plan of the frame being shown: the output laid out anew (borders cleared), the frame drawn
    // all over, and the frame's parts to draw, in frame pixels.
    bool whole = false;
    bool all = false;
    bool everyOutput = false;   // all of it, and in every output (a new layout or palette)
    Rect wholeFrame{};
    std::span<const Rect> parts;
    // What the conversion wrote, in output pixels: what the hand-over gives the window system.
    std::vector<SDL_Rect> written;
};
static Presenter present;

// The frame in ARGB as it was last shown, kept only when a test asks to see it.
static bool keepFrames = false;
static std::vector<uint32_t> lastFrame;
static int lastWidth = 0, lastHeight = 0;
// The pacing deadlines, on the monotonic clock in nanoseconds.
static FramePacer pacer;
static bool pacingOn = true;
// Frames handed over, main-thread CPU time and frame pixels drawn again since the display was set,
// printed at its end when VEXMIRE_PRESENT_STATS is set, and each second's as it ends with the wall
// clock's time (so that the whole-process benchmark takes standing and moving apart).
static bool printStats = false;
static int64_t statsFrames = 0, statsStartNs = 0, statsStartCpuNs = 0, firstFrameEpochMs = 0;
static int64_t statsRedrawn = 0;   // counted from the second frame
static int64_t frameRedrawn = 0;   // by the frame being shown
struct StatsSecond {
    int64_t frames = 0, redrawn = 0, startNs = 0, startCpuNs = 0;
};
static StatsSecond statsSecond;
// How long a window manager may take to answer a size request before its answer counts as a refusal.
static constexpr Uint64 kSizeAnswerMs = 400;

SDL_Rect FitRect(int outWidth, int outHeight, int width, int height) {
    Rect r = FitPicture(outWidth, outHeight, width, height);
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

static int64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Each flip sleeps once to an absolute deadline one refresh period after the last (no polling of the
// last millisecond, no drift), so that frames never come faster than the display's rate where a
// present returns without waiting for the screen: a window surface has no vsync, and SDL and many GL
// drivers report vsync that does not wait. The GL path's presents are measured instead of trusted.
// Where the system hands out display frames (a page), each present waits for the next one whatever the
// settings: a frame that did not wait would never give the browser its turn.
static void PaceFrame(bool presentMayWait) {
    if (SystemPacesFrames()) {
        WaitForDisplayFrame(true);
        return;
    }
    // Without vsync frames go out as fast as they are drawn.
    if (!pacingOn || !GetWindowMode().vsync) return;
    const int64_t period = 1000000000 / std::max(1, refreshHz);
    // On our Wayland buffers the compositor says when the next frame is due; where it says nothing
    // within a period (a hidden window, a compositor late, no frame handed over), the deadlines pace
    // as elsewhere: a late answer does not cost a whole frame.
    if (usingWayland && WaylandWaitFrame(int(period / 1000000))) return;
    const int64_t until = PaceAfterPresent(&pacer, MonotonicNs(), period, presentMayWait);
    if (until != 0) SleepUntilNs(until);
}

void SetFramePacing(bool on) {
    pacingOn = on;
    pacer = FramePacer{};
}

static int64_t ThreadCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

static void ReadRefreshRate(SdlWindow* w) {
    SDL_DisplayMode mode;
    refreshHz = 60;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &mode) == 0 && mode.refresh_rate > 0)
        refreshHz = mode.refresh_rate;
}

// SDL takes a size it asked for as granted, and keeps it when no answer comes: a window manager that
// refuses to shrink the window sends none, and without a window manager nobody carries out full
// screen at all. Either way the picture would be drawn for a size the window does not have. So after
// each change of geometry (and once a size request has had time to be answered) the display compares
// SDL's idea with the X server's: a refused size becomes SDL's size, and full screen that nobody made
// is made here. Between changes nothing is asked of the X server.
static void MatchWindowSystem(SdlWindow* w) {
    SDL_Rect real;
    if (!X11WindowArea(w->sdl, &real)) return;
    if (w->windowed) {
        int believedW = 0, believedH = 0;
        SDL_GetWindowSize(w->sdl, &believedW, &believedH);
        if (real.w != believedW || real.h != believedH) SDL_SetWindowSize(w->sdl, real.w, real.h);
        return;
    }
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &screen) != 0) return;
    if (!SDL_RectEquals(&real, &screen) && !X11HasWindowManager(w->sdl)) X11PlaceWindow(w->sdl, screen);
}

void DisplayGeometryChanged(SdlWindow* w) {
    w->outputStale = true;
    if (w->isDisplay) w->geometryCheckAt = std::max<Uint64>(w->geometryCheckAt, 1);
}

static void CheckGeometry(SdlWindow* w) {
    if (w->geometryCheckAt == 0 || SDL_GetTicks64() < w->geometryCheckAt) return;
    w->geometryCheckAt = 0;
    MatchWindowSystem(w);
}

static PixelLayout LayoutOf(const SDL_PixelFormat* f) {
    Uint32 used = f->Rmask | f->Gmask | f->Bmask;
    return PixelLayout{f->Rshift, f->Gshift, f->Bshift, ~used};
}

static void FreePresenter() {
    SDL_FreeSurface(present.staging);
    present = Presenter{};
}

// The frame in ARGB, for SDL to convert to a window surface that is not 32-bit.
static bool EnsureStaging(Uint32 format, int width, int height) {
    SDL_Surface*& staging = present.staging;
    if (!staging || staging->format->format != format || staging->w != width || staging->h != height) {
        SDL_FreeSurface(staging);
        staging = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    }
    return staging != nullptr;
}

// The output's layout for the present options: anew (the picture placed again, the borders to clear)
// when the scale mode, the output's size or the window changed.
static bool LayOutOutput(SdlWindow* w, int outWidth, int outHeight) {
    Presenter& p = present;
    const bool whole = GetPresentOptions().scale != p.scaleMode || outWidth != w->outWidth || outHeight != w->outHeight ||
                       w->outputStale;
    if (!whole) return false;
    p.scaleMode = GetPresentOptions().scale;
    Rect r = PlacePicture(p.scaleMode, outWidth, outHeight, p.frameWidth, p.frameHeight);
    w->placed = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    w->outWidth = outWidth;
    w->outHeight = outHeight;
    w->outputStale = false;
    return true;
}

// The GPU path: the output is the window's drawable.
static void ShowFrameGl(SdlWindow* w) {
    Presenter& p = present;
    int ow = 0, oh = 0;
    SDL_GL_GetDrawableSize(w->sdl, &ow, &oh);
    const bool whole = LayOutOutput(w, ow, oh);
    const int64_t drawn = GlPresentFrame(p.frame8.data(), p.frameWidth, p.palette, p.changes, w->placed, ow, oh,
                                         SharpEnlargement(p.frameWidth, p.frameHeight, w->placed.w, w->placed.h), whole,
                                         keepFrames);
    frameRedrawn += drawn;
}

// The plan: where the picture goes in an output of this size and pixel format, the colour table for
// that format, and the parts of the frame to draw: those `changed` since the output last showed the
// frame, or all of it when the output holds no picture (`outputHolds` false). Returns false when
// there is nothing to draw.
static bool PlanFrame(SdlWindow* w, int outWidth, int outHeight, Uint32 format, const PixelLayout& layout,
                      bool outputHolds, std::span<const Rect> changed) {
    Presenter& p = present;
    p.whole = LayOutOutput(w, outWidth, outHeight);
    if (w->placed.w <= 0 || w->placed.h <= 0) return false;
    if (format != p.tableFormat || std::memcmp(p.tablePalette, p.palette, sizeof p.palette) != 0) {
        p.drawWhole = true;
        BuildColourTable(p.palette, layout, p.colourTable);
        BuildColourPairs(p.colourTable, p.colourPairs);
        std::memcpy(p.tablePalette, p.palette, sizeof p.palette);
        p.tableFormat = format;
    }
    // Only the changed parts are drawn, unless something invalidated what the output holds.
    p.everyOutput = p.whole || p.drawWhole;
    p.all = p.everyOutput || !outputHolds;
    p.drawWhole = false;
    p.wholeFrame = Rect{0, 0, p.frameWidth, p.frameHeight};
    p.parts = p.all ? std::span<const Rect>(&p.wholeFrame, 1) : changed;
    for (const Rect& r : p.parts) frameRedrawn += int64_t(r.right - r.left) * (r.bottom - r.top);
    if (p.parts.empty()) return false;   // the output already shows this frame
    // The sharp scale's axes, when the picture is neither one to one nor a whole multiple.
    const SDL_Rect& dst = w->placed;
    const bool oneToOne = dst.w == p.frameWidth && dst.h == p.frameHeight;
    if (!oneToOne && !WholeMultiple(p.frameWidth, p.frameHeight, dst.w, dst.h) &&
        (p.whole || p.scaleX.first.size() != size_t(dst.w) || p.scaleY.first.size() != size_t(dst.h))) {
        const int enlargement = SharpEnlargement(p.frameWidth, p.frameHeight, dst.w, dst.h);
        p.scaleX = BuildSharpAxis(p.frameWidth, dst.w, enlargement);
        p.scaleY = BuildSharpAxis(p.frameHeight, dst.h, enlargement);
    }
    p.written.clear();
    return true;
}

// The conversion: the planned parts through the colour table into 32-bit output pixels (`pixels` the
// output's origin, rows `pitch` bytes apart) one to one, a whole multiple (each pixel repeated, rows
// copied) or sharp (crisp copies with one blend at pixel edges, through the axes). Each rectangle
// written goes on `present.written`.
static void ConvertParts(uint8_t* pixels, int pitch, const SDL_Rect& dst) {
    Presenter& p = present;
    const bool oneToOne = dst.w == p.frameWidth && dst.h == p.frameHeight;
    const int k = oneToOne ? 1 : WholeMultiple(p.frameWidth, p.frameHeight, dst.w, dst.h);
    uint8_t* target = pixels + ptrdiff_t(dst.y) * pitch + ptrdiff_t(dst.x) * 4;
    auto* origin = reinterpret_cast<uint32_t*>(target);
    const uint8_t* frame = p.frame8.data();
    const int fw = p.frameWidth, fh = p.frameHeight;
    for (const Rect& r : p.parts) {
        Rect o{r.left * k, r.top * k, r.right * k, r.bottom * k};
        if (oneToOne) {
            ConvertIndexedFrame(frame + ptrdiff_t(r.top) * fw + r.left, fw, r.right - r.left, r.bottom - r.top,
                                p.colourTable,
                                reinterpret_cast<uint32_t*>(target + ptrdiff_t(r.top) * pitch + ptrdiff_t(r.left) * 4),
                                pitch, &p.colourPairs);
        } else if (k) {
            WholeScaleIndexedPart(frame, fw, fw, fh, p.colourTable, origin, pitch, k, o, p.scaleRows, &p.colourPairs);
        } else {
            o = SharpOutputPart(p.scaleX, p.scaleY, r);
            if (o.right <= o.left) continue;
            SharpScaleIndexedPart(frame, fw, fw, fh, p.colourTable, origin, pitch, p.scaleX, p.scaleY, p.scaleRows, o,
                                  &p.colourPairs);
        }
        p.written.push_back(SDL_Rect{dst.x + o.left, dst.y + o.top, o.right - o.left, o.bottom - o.top});
    }
}

// The conversion for a window surface that is not 32-bit: the whole frame in ARGB, then SDL's
// conversion and scale.
static void ConvertThroughStaging(SDL_Surface* out, Uint32 format, const SDL_Rect& dst) {
    Presenter& p = present;
    if (!EnsureStaging(format, p.frameWidth, p.frameHeight)) return;
    ConvertIndexedFrame(p.frame8.data(), p.frameWidth, p.frameWidth, p.frameHeight, p.colourTable,
                        static_cast<uint32_t*>(p.staging->pixels), p.staging->pitch, &p.colourPairs);
    SDL_Rect target = dst;
    SDL_BlitScaled(p.staging, nullptr, out, &target);
    p.written.push_back(dst);
}

// The hand-over: the window surface, whole after a new layout, else the rectangles written (on a
// page by ourselves).
static void HandOverSurface(SdlWindow* w, SDL_Surface* out) {
    const Presenter& p = present;
    if (CanvasHandOver(out, p.whole, p.written)) return;
    if (p.whole) SDL_UpdateWindowSurface(w->sdl);
    else if (!p.written.empty()) SDL_UpdateWindowSurfaceRects(w->sdl, p.written.data(), int(p.written.size()));
}

// The Wayland path: into a buffer of our own the parts it lacks (each buffer owes what changed since
// it last showed a frame), handed over with damage for what was drawn.
static void ShowFrameWayland(SdlWindow* w) {
    Presenter& p = present;
    int ow = 0, oh = 0;
    SDL_GetWindowSizeInPixels(w->sdl, &ow, &oh);
    WaylandNoteChanges(p.changes);
    WaylandFrameBuffer b;
    if (!WaylandTakeBuffer(ow, oh, &b)) return;
    const bool planned = PlanFrame(w, ow, oh, SDL_PIXELFORMAT_ARGB8888, LAYOUT_ARGB8888, b.holdsPicture, *b.owed);
    // A new layout or palette: the other buffers hold the old one.
    if (p.everyOutput) WaylandForgetPictures();
    if (!planned) return;
    // A buffer without the picture may hold another layout's borders.
    if (!b.holdsPicture || p.whole) std::memset(b.pixels, 0, size_t(b.pitch) * size_t(b.height));
    ConvertParts(b.pixels, b.pitch, w->placed);
    WaylandHandOver(p.written, p.all);
}

// Draws the kept frame into the window surface and hands the changed part to the window system.
static void ShowFrame(SdlWindow* w) {
    Presenter& p = present;
    if (p.frame8.empty()) return;
    CheckGeometry(w);
    if (usingGl) {
        ShowFrameGl(w);
        return;
    }
    if (usingWayland) {
        ShowFrameWayland(w);
        return;
    }
    SDL_Surface* out = SDL_GetWindowSurface(w->sdl);
    if (!out) return;
    // The window surface is normally 32-bit; anything else gets ARGB and SDL's conversion.
    const bool native = out->format->BytesPerPixel == 4;
    const Uint32 format = native ? out->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
    const PixelLayout layout = native ? LayoutOf(out->format) : LAYOUT_ARGB8888;
    const bool holds = native && out->pixels == p.drawnPixels;
    const bool planned = PlanFrame(w, out->w, out->h, format, layout, holds, p.changes);
    if (p.whole) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    if (!planned) return;
    p.drawnPixels = out->pixels;
    if (native) {
        if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
        ConvertParts(static_cast<uint8_t*>(out->pixels), out->pitch, w->placed);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    } else {
        ConvertThroughStaging(out, format, w->placed);
    }
    HandOverSurface(w, out);
}

void RepresentDisplay(SdlWindow* w) {
    w->outputStale = true;
    present.drawWhole = true;
    ShowFrame(w);
}

// Full screen on the desktop's own mode. Where a window manager runs on X11 it is asked directly:
// SDL would then wait up to 100 ms for the window's geometry to change, which never happens where the
// manager gave the window the whole screen already when it mapped it. Elsewhere SDL does it.
static bool SetFullscreen(SdlWindow* w, bool on) {
    if (X11AskFullscreen(w->sdl, on)) return true;
    return SDL_SetWindowFullscreen(w->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

// A window of `scale` times the picture, or of the largest whole scale the desktop holds.
// The size and place are asked of an X11 window manager directly, as full screen is: SDL would wait up
// to 100 ms for each of them to change, which a manager that keeps its windows at the screen's size
// never does.
static int EnterWindow(SdlWindow* w, int scale) {
    SDL_Rect usable;
    const bool known = SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &usable) == 0;
    const int asked = scale;
    if (known)
        while (scale > 1 && (640 * scale > usable.w || 480 * scale > usable.h)) --scale;
    // Said once a run: the player asked for a bigger window than the screen holds.
    static bool told = false;
    if (scale != asked && !told) {
        told = true;
        std::fprintf(stderr,
                     "vexmire: a window of scale %d (%d x %d) does not fit the %d x %d the screen leaves for "
                     "windows; using scale %d (%d x %d)\n",
                     asked, 640 * asked, 480 * asked, usable.w, usable.h, scale, 640 * scale, 480 * scale);
    }
    SetFullscreen(w, false);
    SDL_SetWindowBordered(w->sdl, SDL_TRUE);
    SDL_SetWindowResizable(w->sdl, SDL_TRUE);
    SDL_SetWindowMinimumSize(w->sdl, 640, 480);
    const SDL_Rect centred{usable.x + (usable.w - 640 * scale) / 2, usable.y + (usable.h - 480 * scale) / 2, 640 * scale,
                           480 * scale};
    if (!known || !X11AskPlacement(w->sdl, centred)) {
        SDL_SetWindowSize(w->sdl, 640 * scale, 480 * scale);
        SDL_SetWindowPosition(w->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    w->windowed = true;
    // The size asked for is checked once the window manager has had time to answer.
    w->geometryCheckAt = SDL_GetTicks64() + kSizeAnswerMs;
    w->outputStale = true;
    return scale;
}

// The largest whole scale whose window, with a caption bar above it, fits what the screen leaves free.
static int FittingScale(SdlWindow* w) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &usable) != 0) return 1;
    int scale = 1;
    while (640 * (scale + 1) <= usable.w && 480 * (scale + 1) + CAPTION_HEIGHT <= usable.h) ++scale;
    return scale;
}

static void PrintPresentStats();
static void PrintPresentSecond();

void EndDisplayFullscreen(SdlWindow* w) {
    if (w != display || w->windowed || present.frame8.empty()) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "x11") == 0) return;   // the window manager copes
    int canvasWidth = 0, canvasHeight = 0;
    if (SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) return;   // a page's canvas is no window
    PrintPresentStats();
    if (SDL_SetWindowFullscreen(w->sdl, 0) != 0) return;
    SDL_PumpEvents();
    RepresentDisplay(w);
}

int ToggleDisplayWindowed(SdlWindow* w) {
    // On a page's canvas the game plays in the page, and full screen is the browser's: asked for and
    // left as the browser lets it (Escape there leaves it without a word to us).
    int canvasWidth = 0, canvasHeight = 0;
    if (SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) {
        AskCanvasFullScreen(!CanvasFullScreen());
        return -1;
    }
    // Out of full screen, the window is as big as the screen holds (not 640 x 480 on a large screen),
    // or as the settings ask when that is bigger still.
    if (!w->windowed) return EnterWindow(w, std::max(GetWindowMode().scale, FittingScale(w)));
    SetFullscreen(w, true);
    w->windowed = false;
    w->geometryCheckAt = 1;
    w->outputStale = true;
    return 0;
}


int BackendLargestWindowScale() {
    SDL_Rect usable;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
    int scale = 1;
    while (640 * (scale + 1) <= usable.w && 480 * (scale + 1) <= usable.h) ++scale;
    return scale;
}

void BackendSetDisplayFullscreen(Window* window, bool on) {
    SdlWindow* w = FindSdlWindow(window);
    if (!w || !w->isDisplay) return;
    int canvasWidth = 0, canvasHeight = 0;
    if (SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) {
        if (CanvasFullScreen() != on) AskCanvasFullScreen(on);
        return;
    }
    if (w->windowed == on) ToggleDisplayWindowed(w);
}

bool DisplayWantsGl() {
    switch (GetPresentOptions().renderer) {
    case RENDERER_GL: return true;
    case RENDERER_SDL: return false;
    default: return HardwareGlPresent();
    }
}

int BackendSetDisplayMode(Window* window, int width, int height) {
    SdlWindow* w = FindSdlWindow(window);
    if (!w) return -1;
    w->isDisplay = true;
    // The mode itself stays; the window covers the desktop and the frame is scaled to it.
    const WindowMode& mode = GetWindowMode();
    // A page's canvas stays as the page made it until the player asks for full screen.
    int canvasWidth = 0, canvasHeight = 0;
    const bool canvas = SystemSharesOneCanvas(&canvasWidth, &canvasHeight);
    if (mode.fullscreen && !canvas && !SetFullscreen(w, true))
        std::fprintf(stderr, "vexmire: full screen refused, staying in a window: %s\n", SDL_GetError());
    ReadRefreshRate(w);
    w->windowed = false;
    w->pictureWidth = width;
    w->pictureHeight = height;
    w->outputStale = true;
    w->geometryCheckAt = 1;
    FreePresenter();
    present.frame8.assign(size_t(width) * size_t(height), 0);
    present.frameWidth = width;
    present.frameHeight = height;
    pacer = FramePacer{};
    // (SDL may make any window an OpenGL one to give it a window surface through its renderer.)
    usingGl = w->madeForGl && DisplayWantsGl() && GlPresentOpen(w->sdl, width, height);
    if (!usingGl && w->madeForGl)
        std::fprintf(stderr, "vexmire: drawing through the window surface instead\n");
    usingWayland = !usingGl && WaylandPresentOpen(w->sdl);
    display = w;
    if (!mode.fullscreen && !canvas) EnterWindow(w, mode.scale);
    printStats = SDL_getenv("VEXMIRE_PRESENT_STATS") != nullptr;
    statsFrames = -1;
    statsRedrawn = 0;
    return 0;
}

// The present statistics of this display's frames, once, while the output is still the game's.
static void PrintPresentStats() {
    if (!printStats) return;
    printStats = false;
    if (statsFrames > 0) {
        double seconds = double(MonotonicNs() - statsStartNs) / 1e9;
        double cpuMs = double(ThreadCpuNs() - statsStartCpuNs) / 1e6;
        std::fprintf(stderr, "vexmire: present: %lld frames in %.2f s (%.1f fps), main thread %.3f ms CPU per frame, %dx%d output, "
                     "first frame at %lld ms, %.1f %% of the picture drawn again per frame, through %s\n",
                     (long long)statsFrames, seconds, double(statsFrames) / seconds, cpuMs / double(statsFrames),
                     display->outWidth, display->outHeight, (long long)firstFrameEpochMs,
                     100.0 * double(statsRedrawn) / double(statsFrames) / double(std::max(1, present.frameWidth * present.frameHeight)),
                     usingGl ? "OpenGL" : usingWayland ? "shared-memory buffers of our own" : "the window surface");
    }
}

// The last second's figures, and a new second begun.
static void PrintPresentSecond() {
    const int64_t now = MonotonicNs(), cpu = ThreadCpuNs();
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    const double frames = double(std::max<int64_t>(1, statsSecond.frames));
    std::fprintf(stderr,
                 "vexmire: present second: to %lld ms, %lld frames in %.3f s, main thread %.3f ms CPU per frame, "
                 "%.1f %% of the picture drawn again per frame\n",
                 (long long)(int64_t(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000), (long long)statsSecond.frames,
                 double(now - statsSecond.startNs) / 1e9, double(cpu - statsSecond.startCpuNs) / 1e6 / frames,
                 100.0 * double(statsSecond.redrawn) / frames /
                     double(std::max(1, present.frameWidth * present.frameHeight)));
    statsSecond = StatsSecond{0, 0, now, cpu};
}

void BackendRestoreDisplayMode() {
    if (!display) return;
    PrintPresentStats();
    int canvasWidth = 0, canvasHeight = 0;
    if (SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) AskCanvasFullScreen(false);
    else SetFullscreen(display, false);
    if (usingGl) GlPresentClose();
    usingGl = false;
    if (usingWayland) WaylandPresentClose();
    usingWayland = false;
    display->isDisplay = false;
    display = nullptr;
    FreePresenter();
}

void ForgetDisplayWindow(SdlWindow* w) {
    if (w == display) BackendRestoreDisplayMode();
}

void BackendPresent(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry palette[256]) {
    Presenter& p = present;
    if (!display || width != p.frameWidth || height != p.frameHeight) {
        if (SystemPacesFrames()) WaitForDisplayFrame(false);
        return;
    }
    TakeFrameChanges(pixels, pitch, width, height, p.frame8.data(), p.changes);
    std::memcpy(p.palette, palette, sizeof p.palette);
    if (keepFrames) {
        lastFrame.resize(size_t(width) * size_t(height));
        ConvertPaletteFrame(pixels, pitch, width, height, palette, lastFrame.data(), width * 4);
        lastWidth = width;
        lastHeight = height;
    }
    ShowFrame(display);
    PaceFrame(usingGl);
    // Counted from the end of the first frame, so that loading the level is not in the figures.
    if (statsFrames >= 0) {
        statsRedrawn += frameRedrawn;
        statsSecond.redrawn += frameRedrawn;
        ++statsSecond.frames;
    }
    frameRedrawn = 0;
    if (++statsFrames == 0) {
        timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        firstFrameEpochMs = int64_t(wall.tv_sec) * 1000 + wall.tv_nsec / 1000000;
        statsStartNs = MonotonicNs();
        statsStartCpuNs = ThreadCpuNs();
        statsSecond = StatsSecond{0, 0, statsStartNs, statsStartCpuNs};
    } else if (printStats && MonotonicNs() - statsSecond.startNs >= 1000000000) {
        PrintPresentSecond();
    }
}

void SdlKeepFrames(bool keep) { keepFrames = keep; }

bool SdlDisplayWindowed() { return display && display->windowed; }

bool SdlDisplayUsesGl() { return display && usingGl; }

const std::vector<uint32_t>& SdlLastFrame(int* width, int* height) {
    *width = lastWidth;
    *height = lastHeight;
    return lastFrame;
}

uint32_t SdlShownPixel(int x, int y) {
    if (usingGl) return GlShownPixel(x, y);
    if (usingWayland) return WaylandShownPixel(x, y);
    SDL_Surface* out = display ? SDL_GetWindowSurface(display->sdl) : nullptr;
    if (!out || x < 0 || y < 0 || x >= out->w || y >= out->h || out->format->BytesPerPixel != 4) return 0;
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<uint8_t*>(out->pixels) + ptrdiff_t(y) * out->pitch + ptrdiff_t(x) * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, out->format, &r, &g, &b);
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

Rect SdlLastPlacement(int* outWidth, int* outHeight) {
    if (!display) return Rect{0, 0, 0, 0};
    *outWidth = display->outWidth;
    *outHeight = display->outHeight;
    const SDL_Rect& p = display->placed;
    return Rect{p.x, p.y, p.x + p.w, p.y + p.h};
}
