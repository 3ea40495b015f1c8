// The game's frames through wl_shm buffers of our own on the SDL window's wl_surface. Everything of
// ours lives on an event queue of its own, so that SDL's dispatching never runs our listeners and
// ours never runs SDL's.
#include "platform/sdl/wayland_present.h"

#include <SDL_syswm.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/display_system.h"

namespace {

// Three: one the compositor shows, one it may still read, one to draw into.
constexpr int kBuffers = 3;

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;   // in the pool's mapping
    bool busy = false;           // attached and not yet released by the compositor
    bool holds = false;          // holds the picture as of the frame it last showed
    uint64_t shownAt = 0;        // the hand-over it was attached at
    std::vector<Rect> owed;      // frame rectangles changed since
};

struct Shm {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;   // SDL's
    wl_surface* ours = nullptr;      // a wrapper of it on our queue, for the frame callbacks
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    bool xrgb = false, argb = false;
    uint32_t format = 0;
    int width = 0, height = 0, pitch = 0;
    SharedPixels memory;
    wl_shm_pool* pool = nullptr;
    Buffer buffers[kBuffers];
    int taken = -1, shown = -1;
    uint64_t handOvers = 0;
    wl_callback* frame = nullptr;   // the last hand-over's frame callback, until it is done
};
Shm wl;

void OnFormat(void*, wl_shm*, uint32_t format) {
    if (format == WL_SHM_FORMAT_XRGB8888) wl.xrgb = true;
    if (format == WL_SHM_FORMAT_ARGB8888) wl.argb = true;
}
const wl_shm_listener shmListener = {OnFormat};

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !wl.shm) {
        wl.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        wl_shm_add_listener(wl.shm, &shmListener, nullptr);
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener = {OnRelease};

void OnFrameDone(void*, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    if (wl.frame == callback) wl.frame = nullptr;
}
const wl_callback_listener frameListener = {OnFrameDone};

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs our queue's events that have come, reading more from the socket for up to timeoutMs
// (0: only what is there now) until `done` says so. SDL reads the same socket the same way, so
// events for its queue read here wait there for SDL.
template <typename Done>
bool DispatchUntil(int timeoutMs, Done done) {
    const int64_t until = NowMs() + timeoutMs;
    wl_display_dispatch_queue_pending(wl.display, wl.queue);
    while (!done()) {
        if (wl_display_prepare_read_queue(wl.display, wl.queue) != 0) {
            wl_display_dispatch_queue_pending(wl.display, wl.queue);
            continue;
        }
        wl_display_flush(wl.display);
        const int left = int(std::max<int64_t>(0, until - NowMs()));
        if (!WaitToRead(wl_display_get_fd(wl.display), left)) {
            wl_display_cancel_read(wl.display);
            return done();
        }
        if (wl_display_read_events(wl.display) != 0) return done();
        wl_display_dispatch_queue_pending(wl.display, wl.queue);
        if (NowMs() >= until && !done()) return false;
    }
    return true;
}

void FreeBuffers() {
    for (Buffer& b : wl.buffers) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (wl.pool) wl_shm_pool_destroy(wl.pool);
    wl.pool = nullptr;
    FreeSharedPixels(&wl.memory);
    wl.width = wl.height = wl.pitch = 0;
    wl.taken = wl.shown = -1;
}

bool MakeBuffers(int width, int height) {
    FreeBuffers();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    const int pitch = width * 4;
    const size_t one = size_t(pitch) * size_t(height);
    const size_t size = one * kBuffers;
    if (size > size_t(INT32_MAX) || !MakeSharedPixels(size, &wl.memory)) return false;
    wl.pool = wl_shm_create_pool(wl.shm, wl.memory.fd, int32_t(size));
    for (int i = 0; i < kBuffers; ++i) {
        Buffer& b = wl.buffers[i];
        b.buffer = wl_shm_pool_create_buffer(wl.pool, int32_t(one * size_t(i)), width, height, pitch, wl.format);
        b.pixels = static_cast<uint8_t*>(wl.memory.pixels) + one * size_t(i);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    }
    wl.width = width;
    wl.height = height;
    wl.pitch = pitch;
    return true;
}

}  // namespace

bool WaylandPresentOpen(SDL_Window* window) {
    WaylandPresentClose();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    wl.display = info.info.wl.display;
    wl.surface = info.info.wl.surface;
    if (!wl.display || !wl.surface) return false;
    wl.queue = wl_display_create_queue(wl.display);
    // The registry, and so wl_shm and its pools and buffers, on our queue from their first event.
    wl.displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(wl.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl.displayOnQueue), wl.queue);
    wl.registry = wl_display_get_registry(wl.displayOnQueue);
    wl_registry_add_listener(wl.registry, &registryListener, nullptr);
    wl_display_roundtrip_queue(wl.display, wl.queue);   // the globals
    if (wl.shm) wl_display_roundtrip_queue(wl.display, wl.queue);   // wl_shm's formats
    wl.format = wl.xrgb ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888;
    if (!wl.shm || !(wl.xrgb || wl.argb)) {
        std::fprintf(stderr, "vexmire: the compositor offers no shared-memory format we write: drawing through SDL's "
                             "window surface instead\n");
        WaylandPresentClose();
        return false;
    }
    wl.ours = static_cast<wl_surface*>(wl_proxy_create_wrapper(wl.surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl.ours), wl.queue);
    return true;
}

void WaylandPresentClose() {
    if (!wl.display) return;
    FreeBuffers();
    if (wl.frame) wl_callback_destroy(wl.frame);
    if (wl.ours) wl_proxy_wrapper_destroy(wl.ours);
    if (wl.shm) wl_shm_destroy(wl.shm);
    if (wl.registry) wl_registry_destroy(wl.registry);
    if (wl.displayOnQueue) wl_proxy_wrapper_destroy(wl.displayOnQueue);
    if (wl.queue) {
        wl_display_flush(wl.display);
        wl_event_queue_destroy(wl.queue);
    }
    wl = Shm{};
}

bool WaylandPresentOn() { return wl.ours != nullptr; }

void WaylandNoteChanges(std::span<const Rect> changes) {
    if (changes.empty()) return;
    for (Buffer& b : wl.buffers) {
        if (!b.holds) continue;
        b.owed.insert(b.owed.end(), changes.begin(), changes.end());
        // The frames owed overlap (a scrolling view changes all of it every frame), and a list of
        // many grows: where the rectangles cover most of their bounding box, or are many, the box
        // is drawn once instead.
        Rect box = b.owed.front();
        int64_t area = 0;
        for (const Rect& r : b.owed) {
            box = Rect{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                       std::max(box.bottom, r.bottom)};
            area += int64_t(r.right - r.left) * (r.bottom - r.top);
        }
        if (b.owed.size() > 64 || area * 4 >= int64_t(box.right - box.left) * (box.bottom - box.top) * 3)
            b.owed.assign(1, box);
    }
}

void WaylandForgetPictures() {
    for (Buffer& b : wl.buffers) {
        b.holds = false;
        b.owed.clear();
    }
}

bool WaylandTakeBuffer(int width, int height, WaylandFrameBuffer* out) {
    if (!WaylandPresentOn()) return false;
    if ((width != wl.width || height != wl.height) && !MakeBuffers(width, height)) return false;
    // Of the free buffers the one shown last: it owes the fewest frames' changes.
    auto freeOne = [] {
        int best = -1;
        for (int i = 0; i < kBuffers; ++i)
            if (!wl.buffers[i].busy && (best < 0 || wl.buffers[i].shownAt > wl.buffers[best].shownAt)) best = i;
        return best;
    };
    // A frame's time at most for one to come free.
    DispatchUntil(freeOne() < 0 ? 16 : 0, [&] { return freeOne() >= 0; });
    const int i = freeOne();
    if (i < 0) return false;
    wl.taken = i;
    Buffer& b = wl.buffers[i];
    *out = WaylandFrameBuffer{b.pixels, wl.pitch, wl.width, wl.height, b.holds, &b.owed};
    return true;
}

void WaylandHandOver(std::span<const SDL_Rect> written, bool whole) {
    if (wl.taken < 0) return;
    Buffer& b = wl.buffers[wl.taken];
    wl_surface_attach(wl.surface, b.buffer, 0, 0);
    const bool byBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wl.surface)) >=
                          WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    if (whole) {
        if (byBuffer) wl_surface_damage_buffer(wl.surface, 0, 0, INT32_MAX, INT32_MAX);
        else wl_surface_damage(wl.surface, 0, 0, INT32_MAX, INT32_MAX);
    } else {
        // (Without damage by buffer pixels, surface pixels: the same, at the buffer scale of 1 SDL
        // gives a window that does not ask for high density.)
        for (const SDL_Rect& r : written) {
            if (byBuffer) wl_surface_damage_buffer(wl.surface, r.x, r.y, r.w, r.h);
            else wl_surface_damage(wl.surface, r.x, r.y, r.w, r.h);
        }
    }
    if (wl.frame) wl_callback_destroy(wl.frame);
    wl.frame = wl_surface_frame(wl.ours);
    wl_callback_add_listener(wl.frame, &frameListener, nullptr);
    wl_surface_commit(wl.surface);
    wl_display_flush(wl.display);
    b.busy = true;
    b.holds = true;
    b.shownAt = ++wl.handOvers;
    b.owed.clear();
    wl.shown = wl.taken;
    wl.taken = -1;
}

bool WaylandWaitFrame(int timeoutMs) {
    if (!WaylandPresentOn() || !wl.frame) return false;
    return DispatchUntil(timeoutMs, [] { return wl.frame == nullptr; });
}

uint32_t WaylandShownPixel(int x, int y) {
    if (wl.shown < 0 || x < 0 || y < 0 || x >= wl.width || y >= wl.height) return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, wl.buffers[wl.shown].pixels + ptrdiff_t(y) * wl.pitch + ptrdiff_t(x) * 4, 4);
    return 0xFF000000u | pixel;
}
