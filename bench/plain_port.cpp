// A plain SDL port of the game's frames, for the process benchmark to run beside the game as a real
// process with a real window: the recorded game played back frame by frame on the headless backend,
// and each frame presented the way such ports do it (SDL_BlitSurface of the 8-bit frame to ARGB,
// SDL_UpdateTexture of a streaming texture, SDL_RenderCopy with a logical size of 640 x 480, vsync;
// SDL's default renderer or the one SDL_RENDER_DRIVER names), full screen on the desktop's mode.
// Prints each second's frames and main-thread CPU, and the whole run's, as the game does with
// VEXMIRE_PRESENT_STATS, so that scripts/bench-process.sh reads both alike.
// Usage: bench_plain_port REPLAY.vxr DATA_FOLDER
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/records/replay.h"
#include "app/launcher/shell.h"
#include "game/game_state.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"
#include "render/warp.h"
#include "res/replay_file.h"
#include "res/sprite_images.h"

namespace {

int64_t ClockNs(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t WallMs() { return ClockNs(CLOCK_REALTIME) / 1000000; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_plain_port REPLAY.vxr DATA_FOLDER (run by scripts/bench-process.sh)\n");
        return 2;
    }
    ReplayData replay;
    std::string error;
    if (ReadReplayFile(std::filesystem::absolute(argv[1]).string(), &replay, &error) != 0) {
        std::fprintf(stderr, "bench_plain_port: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "bench_plain_port: cannot enter %s\n", argv[2]);
        return 2;
    }
    // The headless game, as vxplay runs it: the replay's frames one per call.
    SetNullTickCount(1000);
    static const Instance instance{nullptr, 0};
    if (CreateWarpTexture() != 0) {
        std::fprintf(stderr, "bench_plain_port: %s\n", WarpErrorText());
        return 1;
    }
    RegisterWindowClasses(&instance);
    BeginPlayback(replay, PLAY_FRAME_PER_CALL);
    if (StartGame() != 0) {
        std::fprintf(stderr, "bench_plain_port: %s\n", StartErrorText());
        return 1;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_plain_port: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("plain port", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480) : nullptr;
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!texture || !indexed || !argb) {
        std::fprintf(stderr, "bench_plain_port: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, 640, 480);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) std::fprintf(stderr, "bench_plain_port: renderer %s\n", info.name);

    // Where a present returns at once (vsync asked for but not given, as under Xvfb), frames are
    // held to 60 a second by deadlines, as the game's are.
    const int64_t period = 1000000000 / 60;
    int64_t due = ClockNs(CLOCK_MONOTONIC) + period;
    int64_t frames = 0, startNs = 0, startCpu = 0, secondFrames = 0, secondNs = 0, secondCpu = 0;
    bool running = true;
    while (running && !PlaybackEnded() && !gameState.gameOver) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        SetNullTickCount(gameState.logicClock + 11);
        RunFrame(FrontSurface, BackSurface);
        int width = 0, height = 0, pitch = 0;
        const uint8_t* pixels = NullPresentedPixels(&width, &height, &pitch);
        const PaletteEntry* palette = NullPresentedPalette();
        if (!pixels || !palette || width != 640 || height != 480) continue;
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{palette[i].red, palette[i].green, palette[i].blue, 255};
        SDL_SetPaletteColors(indexed->format->palette, colours, 0, 256);
        for (int y = 0; y < 480; ++y)
            SDL_memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch, pixels + y * pitch, 640);
        SDL_BlitSurface(indexed, nullptr, argb, nullptr);
        SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const int64_t now = ClockNs(CLOCK_MONOTONIC);
        if (now < due) {
            const timespec until{time_t(due / 1000000000), long(due % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            due += period;
        } else {
            due = now + period;
        }
        // Counted from the end of the first frame, as the game counts.
        const int64_t after = ClockNs(CLOCK_MONOTONIC), cpu = ClockNs(CLOCK_THREAD_CPUTIME_ID);
        if (frames++ == 0) {
            startNs = secondNs = after;
            startCpu = secondCpu = cpu;
            continue;
        }
        ++secondFrames;
        if (after - secondNs >= 1000000000) {
            std::fprintf(stderr,
                         "plain port: present second: to %lld ms, %lld frames in %.3f s, main thread %.3f ms CPU per "
                         "frame\n",
                         (long long)WallMs(), (long long)secondFrames, double(after - secondNs) / 1e9,
                         double(cpu - secondCpu) / 1e6 / double(secondFrames));
            secondFrames = 0;
            secondNs = after;
            secondCpu = cpu;
        }
    }
    const double seconds = double(ClockNs(CLOCK_MONOTONIC) - startNs) / 1e9;
    if (frames > 1 && seconds > 0)
        std::fprintf(stderr, "plain port: present: %lld frames in %.2f s (%.1f fps), main thread %.3f ms CPU per frame\n",
                     (long long)(frames - 1), seconds, double(frames - 1) / seconds,
                     double(ClockNs(CLOCK_THREAD_CPUTIME_ID) - startCpu) / 1e6 / double(frames - 1));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(indexed);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    FreeSpriteImages();
    FreeWarpTexture();
    return 0;
}
