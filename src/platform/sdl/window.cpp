// SDL windows and events: top-level windows, their pictures, keys, focus, mouse, cursor and message box.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/display_system.h"
#include "platform/picture_fit.h"
#include "platform/present_options.h"
#include "platform/sharp_scale.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/stop_request.h"
#include "platform/window.h"

static std::vector<std::unique_ptr<SdlWindow>> sdlWindows;
static bool videoReady = false;
// After a window is raised, focus news about other windows that is still in flight is stale.
static Window* expectedFocus = nullptr;
static Uint64 expectedFocusUntil = 0;

static bool screenlessAllowed = false;

void SdlAllowScreenlessVideo(bool allow) { screenlessAllowed = allow; }

// quiet: nothing said on the way (a question, not an attempt to open a window).
static bool InitVideo(bool quiet = false) {
    if (videoReady) return true;
    // Switched away from, the full-screen game gets out of the way, as exclusive mode did.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On a Wayland compositor without server-side decorations (GNOME, weston), SDL 2.26 draws window
    // frames through libdecor, and then crashes in a frame callback once a window has been closed
    // (the game window, before the next click on the launcher). Frameless windows instead: the
    // launcher closes with Escape, and compositors that decorate windows themselves still do.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!quiet) std::fprintf(stderr, "vexmire: no video: %s\n", SDL_GetError());
        return false;
    }
    // A driver with no screen (fallen back to, or asked for in SDL_VIDEODRIVER) would leave the
    // launcher waiting for ever where nobody can see it; only the backend's own tests want one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless = !driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                            SDL_GetNumVideoDisplays() < 1;
    if (screenless && !screenlessAllowed) {
        if (!quiet)
            std::fprintf(stderr, "vexmire: no display to show windows on (%s)\n",
                     SDL_getenv("SDL_VIDEODRIVER") ? "the driver SDL_VIDEODRIVER asks for has no screen"
                                                   : "is DISPLAY or WAYLAND_DISPLAY set?");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // On X11 window pictures go straight to the window system (shared memory): no GL driver is
    // loaded for a launcher, and SDL does not load one either to find out whether it would be faster.
    // Other drivers (Wayland) have no window pictures of their own: SDL gives them one through its
    // renderer, which this hint would forbid.
    if (driver && SDL_strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A Wayland client can minimize a window but never bring it back (the protocol has no request
    // for it): there the compositor alone decides what a full-screen window does when another gets
    // the focus.
    if (driver && SDL_strcmp(driver, "wayland") == 0) SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    videoReady = true;
    return true;
}

bool BackendCanShowWindows() { return InitVideo(true); }

SdlWindow* FindSdlWindow(const Window* window) {
    for (auto& w : sdlWindows)
        if (w->window == window) return w.get();
    return nullptr;
}

// Where windows share one canvas, the one made last is on top: it draws and hears the input.
SdlWindow* FindSdlWindowById(Uint32 windowId) {
    for (auto it = sdlWindows.rbegin(); it != sdlWindows.rend(); ++it)
        if ((*it)->sdl && SDL_GetWindowID((*it)->sdl) == windowId) return it->get();
    return nullptr;
}

// A window with a later one on the same canvas is covered: it does not draw.
static bool CoveredOnCanvas(const SdlWindow* w) {
    bool after = false;
    for (auto& other : sdlWindows) {
        if (after && other->sdl == w->sdl) return true;
        if (other.get() == w) after = true;
    }
    return false;
}

static bool SharesSdlWindow(const SdlWindow* w) {
    for (auto& other : sdlWindows)
        if (other.get() != w && other->sdl == w->sdl) return true;
    return false;
}

// The display the mouse pointer is on (where the player is looking), else the first.
static int PointerDisplay() {
    int mx = 0, my = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && mx >= r.x && my >= r.y && mx < r.x + r.w && my < r.y + r.h) return i;
    }
    return 0;
}

int BackendCreateWindow(Window* window, const char* title, int x, int y, int width, int height, uint32_t style,
                        uint32_t exStyle, Window* owner) {
    if (!InitVideo()) return -1;
    if (x == CW_USEDEFAULT) {
        const int display = PointerDisplay();
        x = y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        // Centred on what the display leaves free (panels aside), with the caption bar a window manager adds above.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
            x = usable.x + std::max(0, (usable.w - width) / 2);
            y = usable.y + std::max(0, (usable.h - height - CAPTION_HEIGHT) / 2);
        }
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
    // WS_EX_TOPMOST is not passed on: a window kept above all others would hide whatever the player
    // switches to; the window manager already stacks a full-screen window on top while it has focus.
    auto w = std::make_unique<SdlWindow>();
    w->window = window;
    // On one canvas (a page) every window draws on the first one's SDL window, at the canvas's size.
    int canvasWidth = 0, canvasHeight = 0;
    if (SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) {
        w->sdl = sdlWindows.empty() ? SDL_CreateWindow(title, 0, 0, canvasWidth, canvasHeight, flags) : sdlWindows.front()->sdl;
        if (!w->sdl) {
            std::fprintf(stderr, "vexmire: cannot draw on the page: %s\n", SDL_GetError());
            return -1;
        }
        sdlWindows.push_back(std::move(w));
        return 0;
    }
    // The game's window is the one that may draw through OpenGL: only it loads the driver.
    if ((style & WS_POPUP) && DisplayWantsGl()) {
        w->sdl = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
        if (!w->sdl) std::fprintf(stderr, "vexmire: no OpenGL window (%s); drawing without it\n", SDL_GetError());
    }
    w->madeForGl = w->sdl != nullptr;
    // A dialog of its owner (the Information box of the launcher): window managers keep it at its
    // own size, over its owner (on X11 its window type and the transient-for hint).
    SdlWindow* ownerWindow = FindSdlWindow(owner);
    if (ownerWindow) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    if (!w->sdl) w->sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    if (ownerWindow) SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!w->sdl) {
        std::fprintf(stderr, "vexmire: cannot open a window: %s\n", SDL_GetError());
        return -1;
    }
    if (ownerWindow) SDL_SetWindowModalFor(w->sdl, ownerWindow->sdl);
    // A window with no picture to draw into would stay empty for ever where nobody can see why
    // (a video driver with neither window pictures nor a renderer to make them with).
    if (!w->madeForGl && !SDL_GetWindowSurface(w->sdl)) {
        std::fprintf(stderr, "vexmire: windows on this display cannot be drawn in (the %s video driver: %s)\n",
                     SDL_GetCurrentVideoDriver(), *SDL_GetError() ? SDL_GetError() : "no window pictures");
        SDL_DestroyWindow(w->sdl);
        return -1;
    }
    sdlWindows.push_back(std::move(w));
    return 0;
}

void BackendDestroyWindow(Window* window) {
    for (auto it = sdlWindows.begin(); it != sdlWindows.end(); ++it) {
        SdlWindow* w = it->get();
        if (w->window != window) continue;
        ForgetDisplayWindow(w);
        const bool shared = SharesSdlWindow(w);
        if (!shared) X11DestroyWindow(w->sdl);
        sdlWindows.erase(it);
        // The window below on the same canvas shows again.
        if (shared && !sdlWindows.empty()) {
            sdlWindows.back()->outputStale = true;
            WindowExposeEvent(sdlWindows.back()->window);
        }
        break;
    }
    if (expectedFocus == window) expectedFocus = nullptr;
}

void BackendShowWindow(Window* window, bool show) {
    if (SdlWindow* w = FindSdlWindow(window)) {
        if (show) {
            SDL_ShowWindow(w->sdl);
            return;
        }
        if (SharesSdlWindow(w)) return;
        if (w->isDisplay) EndDisplayFullscreen(w);
        SDL_HideWindow(w->sdl);
    }
}

void BackendRaiseWindow(Window* window) {
    if (SdlWindow* w = FindSdlWindow(window)) {
        SDL_RaiseWindow(w->sdl);
        expectedFocus = window;
        expectedFocusUntil = SDL_GetTicks64() + 1500;
    }
}

void BackendSetWindowIcon(Window* window, const uint32_t* argb, int width, int height) {
    SdlWindow* w = FindSdlWindow(window);
    if (!w) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(w->sdl, icon);
    SDL_FreeSurface(icon);
}

// A window's picture scaled as the game's frames are (whole multiples or sharp), for a page's canvas,
// which the page sizes to fill the browser's window: the scale's axes and output kept between calls.
static SharpAxis windowScaleX, windowScaleY;
static std::vector<uint32_t> windowScaleRows;
static SDL_Surface* windowScaled = nullptr;

static void BlitSharp(SDL_Surface* picture, SDL_Surface* out, SDL_Rect dst) {
    if (!windowScaled || windowScaled->w != dst.w || windowScaled->h != dst.h) {
        SDL_FreeSurface(windowScaled);
        windowScaled = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_RGB888);
        if (!windowScaled) return;
    }
    if (windowScaleX.first.size() != size_t(dst.w) || windowScaleY.first.size() != size_t(dst.h)) {
        const int enlargement = SharpEnlargement(picture->w, picture->h, dst.w, dst.h);
        windowScaleX = BuildSharpAxis(picture->w, dst.w, enlargement);
        windowScaleY = BuildSharpAxis(picture->h, dst.h, enlargement);
    }
    SharpScale(static_cast<const uint32_t*>(picture->pixels), picture->pitch, picture->w, picture->h,
               static_cast<uint32_t*>(windowScaled->pixels), windowScaled->pitch, windowScaleX, windowScaleY,
               windowScaleRows);
    SDL_BlitSurface(windowScaled, nullptr, out, &dst);
}

// The picture centred at the largest scale that keeps its shape (whole numbers when the window is at
// least as big), on grey; the grey is painted only when the window's size changed. On a page's canvas
// the picture is placed and scaled by the game's scale mode on black, as the game's frames are.
void BackendPresentWindow(Window* window, const uint32_t* pixels, int width, int height) {
    SdlWindow* w = FindSdlWindow(window);
    if (!w || w->isDisplay || width <= 0 || height <= 0 || CoveredOnCanvas(w)) return;
    SDL_Surface* out = SDL_GetWindowSurface(w->sdl);
    if (!out) return;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGB888);
    if (!picture) return;
    int canvasWidth = 0, canvasHeight = 0;
    const bool canvas = SystemSharesOneCanvas(&canvasWidth, &canvasHeight);
    bool whole = w->outputStale || out->w != w->outWidth || out->h != w->outHeight || w->pictureWidth != width ||
                 w->pictureHeight != height;
    if (whole) {
        if (canvas) {
            const Rect r = PlacePicture(GetPresentOptions().scale, out->w, out->h, width, height);
            w->placed = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
        } else {
            w->placed = FitRect(out->w, out->h, width, height);
        }
        w->outWidth = out->w;
        w->outHeight = out->h;
        w->pictureWidth = width;
        w->pictureHeight = height;
        w->outputStale = false;
        const int grey = canvas ? 0 : 128;
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, grey, grey, grey));
    }
    SDL_Rect dst = w->placed;
    if (dst.w == width && dst.h == height) SDL_BlitSurface(picture, nullptr, out, &dst);
    else if (canvas && !WholeMultiple(width, height, dst.w, dst.h)) BlitSharp(picture, out, dst);
    else SDL_BlitScaled(picture, nullptr, out, &dst);
    SDL_FreeSurface(picture);
    if (whole) SDL_UpdateWindowSurface(w->sdl);
    else SDL_UpdateWindowSurfaceRects(w->sdl, &w->placed, 1);
}

void BackendShowCursor(bool visible) {
    if (InitVideo()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int BackendMessageBox(Window* owner, const char* text, const char* caption, uint32_t type) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SdlWindow* parent = FindSdlWindow(owner);
    // The box is shown on this thread, the one that owns its owner: shown on another, it would wait
    // on this one (on Windows the dialog disables its owner, which the owner's thread must answer)
    // while this one waits for it. A watcher ends it when the program is asked to end (SDL's X11 and
    // Wayland boxes run in a helper process it forks; that helper goes with the program, even when the
    // program is killed).
    struct Watch {
        std::mutex lock;
        std::condition_variable changed;
        bool boxUp = true;
    } watch;
    TieNewBoxes(true);
    std::thread watcher;
    try {
        watcher = std::thread([&watch] {
            std::unique_lock<std::mutex> hold(watch.lock);
            while (watch.boxUp) {
                // Again and again: a helper that was not there yet at the first try is ended at the next.
                if (StopRequested()) EndTiedBoxes();
                watch.changed.wait_for(hold, std::chrono::milliseconds(50));
            }
        });
    } catch (const std::system_error&) {
        // No thread to watch from: the box still shows, and a request to end waits for it.
    }
    const int result = SDL_ShowSimpleMessageBox(flags, caption, text, parent ? parent->sdl : nullptr);
    const std::string error = result != 0 ? SDL_GetError() : "";
    {
        std::lock_guard<std::mutex> hold(watch.lock);
        watch.boxUp = false;
        watch.changed.notify_all();
    }
    if (watcher.joinable()) watcher.join();
    TieNewBoxes(false);
    if (StopRequested()) return 0;
    if (result != 0) {
        std::fprintf(stderr, "vexmire: cannot show a message box: %s\n", error.c_str());
        return 0;
    }
    return IDOK;
}

void BackendDiscardInput() {
    if (!videoReady) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

static int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return int('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return int('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + int(key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_PAUSE: return VK_PAUSE;
    default: return 0;
    }
}

static bool StaleFocus(Window* window, bool gained) {
    if (!expectedFocus) return false;
    if (SDL_GetTicks64() > expectedFocusUntil) {
        expectedFocus = nullptr;
        return false;
    }
    if (window == expectedFocus) {
        if (gained) expectedFocus = nullptr;
        return !gained;
    }
    return gained;
}

static void HandleWindowEvent(const SDL_WindowEvent& e) {
    SdlWindow* w = FindSdlWindowById(e.windowID);
    if (!w) return;
    Window* window = w->window;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!StaleFocus(window, true)) WindowFocusEvent(window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!StaleFocus(window, false)) WindowFocusEvent(window, false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        WindowCloseEvent(window);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        DisplayGeometryChanged(w);
        if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED) break;
        [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
        w->outputStale = true;
        if (w->isDisplay) RepresentDisplay(w);   // the last frame again, e.g. while the game is paused
        else WindowExposeEvent(window);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        WindowMouseEvent(window, MOUSE_LEAVE, 0, 0);
        break;
    default:
        break;
    }
}

// Mouse positions in the window's picture, which the last present may have scaled and centred.
static void PicturePoint(SdlWindow* w, int x, int y, int* px, int* py) {
    *px = x;
    *py = y;
    const SDL_Rect& r = w->placed;
    if (!w->pictureWidth || r.w <= 0 || r.h <= 0) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    double hi = ww ? double(w->outWidth) / ww : 1.0;   // high-DPI outputs have more pixels than the window
    *px = int(std::floor((x * hi - r.x) * w->pictureWidth / r.w));
    *py = int(std::floor((y * hi - r.y) * w->pictureHeight / r.h));
}

// Asked from outside to end (a signal, the session ending): close every window as a player would.
static void CloseEveryWindow() {
    for (auto& w : sdlWindows) WindowCloseEvent(w->window);
}

static void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        CloseEveryWindow();
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SdlWindow* w = FindSdlWindowById(e.key.windowID);
        if (!w) break;
        bool down = e.type == SDL_KEYDOWN;
        if (w->isDisplay && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
            if (down && !e.key.repeat) {
                const int scale = ToggleDisplayWindowed(w);
                if (scale >= 0) WindowDisplayModeEvent(w->window, scale);
            }
            break;
        }
        int vk = VirtualKey(e.key.keysym.sym), code = KeyCodeForScancode(e.key.keysym.scancode);
        if (vk || code) WindowKeyEvent(w->window, vk, down, code, e.key.repeat != 0);
        break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Uint32 id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
        SdlWindow* w = FindSdlWindowById(id);
        if (!w) break;
        // On a page a double click on the game asks the browser for full screen, as Alt+Enter does.
        int canvasWidth = 0, canvasHeight = 0;
        if (w->isDisplay && e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks == 2 &&
            SystemSharesOneCanvas(&canvasWidth, &canvasHeight)) {
            ToggleDisplayWindowed(w);
            break;
        }
        int x = 0, y = 0;
        if (e.type == SDL_MOUSEMOTION) PicturePoint(w, e.motion.x, e.motion.y, &x, &y);
        else if (e.button.button == SDL_BUTTON_LEFT) PicturePoint(w, e.button.x, e.button.y, &x, &y);
        else break;
        MouseEvent kind = e.type == SDL_MOUSEMOTION ? MOUSE_MOVE : e.type == SDL_MOUSEBUTTONDOWN ? MOUSE_DOWN : MOUSE_UP;
        WindowMouseEvent(w->window, kind, x, y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        SdlWindow* w = FindSdlWindowById(e.wheel.windowID);
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (w) WindowWheelEvent(w->window, notches);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        WindowDeviceChangeEvent(e.type == SDL_JOYDEVICEADDED);
        break;
    default:
        break;
    }
}

// On a page the canvas is as big as the page lays it out (it follows the browser's window, its
// rotation and full screen): the shared SDL window takes that size, and the resize that follows
// draws every window on it anew.
static void FollowCanvasSize() {
    int width = 0, height = 0;
    if (sdlWindows.empty() || !SystemSharesOneCanvas(&width, &height) || width <= 0 || height <= 0) return;
    SDL_Window* canvas = sdlWindows.front()->sdl;
    int w = 0, h = 0;
    SDL_GetWindowSize(canvas, &w, &h);
    if (w != width || h != height) SDL_SetWindowSize(canvas, width, height);
}

static void (*onWait)() = nullptr;

void SdlOnWait(void (*hook)()) { onWait = hook; }

void BackendPumpEvents(bool wait) {
    if (!videoReady) return;
    static bool stopSeen = false;
    if (wait && onWait) onWait();
    SDL_Event e;
    // Where the system hands out display frames (a page), waiting is until the next one: the browser
    // takes its input meanwhile, and a hidden page does not wake at all. Elsewhere a bounded wait, so
    // that nothing missed (a signal among them) can keep the loop asleep for long, in short sleeps,
    // not in SDL_WaitEventTimeout: SDL 2.26 on X11 ends such a wait by sending an event from a second
    // connection to one of the program's windows, which can reach the server before the window does
    // and end the program with BadWindow (seen with the joystick support running beside the
    // launcher). SDL itself polls like this while a pad is attached.
    if (wait && SystemPacesFrames()) {
        WaitForDisplayFrame(false);
    } else if (wait) {
        const Uint64 end = SDL_GetTicks64() + 500;
        bool got = false;
        while (!(got = SDL_PollEvent(&e) != 0) && SDL_GetTicks64() < end && !StopRequested()) SDL_Delay(10);
        if (got) HandleEvent(e);
    }
    FollowCanvasSize();
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (StopRequested() && !stopSeen) {
        stopSeen = true;
        CloseEveryWindow();
    }
}

static Uint32 IdOf(Window* window) {
    SdlWindow* w = FindSdlWindow(window);
    return w ? SDL_GetWindowID(w->sdl) : 0;
}

void SdlPushKey(Window* window, const char* keyName, bool down, bool alt) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = IdOf(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(keyName);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
}

void SdlPushFocus(Window* window, bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = IdOf(window);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

void SdlPushClose(Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = IdOf(window);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

void SdlPushMouse(Window* window, int kind, int x, int y) {
    SDL_Event e{};
    if (kind == 0) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = IdOf(window);
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = kind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = IdOf(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = kind == 1 ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}
