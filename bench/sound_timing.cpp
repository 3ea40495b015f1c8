// When a sound started by a tick starts: the real SDL sound device, written to a file by SDL's
// disk audio driver, for several mixer buffer sizes, with ticks run by a 60 Hz frame loop.
//
// A click is played every 25 ticks, as the frame driver starts music phrases by tick counts. Each
// click's onset is found in the written output; the buffer it lies in was mixed at a moment the
// mixer reports, and that moment (a real device then plays the buffer after its fixed latency) is
// set against the click's Play call and against its tick's own time (10 ms a tick). A join of two
// phrases is off by the difference of two neighbouring delays.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl/sdl_test_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RATE = 44100;
constexpr int PLAYS = 40;
constexpr int TICKS_APART = 25;
constexpr double FRAME_MS = 1000.0 / 60.0;

double Ms(Clock::time_point t, Clock::time_point origin) {
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

struct Pair {
    double call, tick, onset;   // ms: the Play call, the tick's own time, the mix of the onset's buffer
};

struct Delays {
    double worst = 0, join = 0;   // the largest delay, and the largest change between neighbours
};

Delays Of(const std::vector<Pair>& pairs, double Pair::*from) {
    Delays d;
    double previous = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        double delay = pairs[i].onset - pairs[i].*from;
        d.worst = std::max(d.worst, delay);
        if (i > 0) d.join = std::max(d.join, std::fabs(delay - previous));
        previous = delay;
    }
    return d;
}

// The moments the mixer finished each buffer, from its own thread.
constexpr int MAX_MIXES = 1 << 16;
Clock::time_point mixOrigin;
double mixTimes[MAX_MIXES];
std::atomic<int> mixCount{0};
void OnMix(int) {
    int i = mixCount.load();
    if (i < MAX_MIXES) mixTimes[i] = Ms(Clock::now(), mixOrigin);
    mixCount.store(i + 1);
}

// Onsets (frames from the file's start) of sound after at least 100 ms of silence; 16-bit stereo.
std::vector<long> Onsets(const std::string& path) {
    std::vector<long> onsets;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return onsets;
    int16_t frame[2];
    long index = 0, quiet = RATE;
    while (std::fread(frame, sizeof frame, 1, f) == 1) {
        bool loud = std::abs(int(frame[0])) > 2000;
        if (loud && quiet >= RATE / 10) onsets.push_back(index);
        quiet = loud ? 0 : quiet + 1;
        ++index;
    }
    std::fclose(f);
    return onsets;
}

bool Measure(int frames, const std::string& path, Delays* byCall, Delays* byTick) {
    ::unlink(path.c_str());
    SdlSetMixerBufferFrames(frames);
    SoundDevice* device = nullptr;
    if (DirectSoundCreate(nullptr, &device) != DS_OK) {
        std::fprintf(stderr, "sound_timing: no sound device: %s\n", AudioErrorText());
        return false;
    }
    // A 30 ms click: a 441 Hz square wave, 16-bit mono.
    const uint32_t samples = RATE * 30 / 1000;
    WaveFormat format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16};
    SoundBufferDesc desc{SOUNDBUFFERDESC_SIZE, DSBCAPS_STATIC, samples * 2, 0, &format};
    SoundBuffer* click = nullptr;
    if (CreateSoundBuffer(device, &desc, &click) != DS_OK) {
        std::fprintf(stderr, "sound_timing: no buffer: %s\n", AudioErrorText());
        Release(device);
        return false;
    }
    void* region = nullptr;
    uint32_t size = 0;
    Lock(click, 0, samples * 2, &region, &size, nullptr, nullptr, 0);
    int16_t* s = static_cast<int16_t*>(region);
    for (uint32_t i = 0; i < size / 2; ++i) s[i] = (i / 50) % 2 ? 12000 : -12000;
    Unlock(click, region, size, nullptr, 0);

    std::vector<Pair> pairs;
    Clock::time_point origin = Clock::now(), deadline = origin;
    mixOrigin = origin;
    mixCount = 0;
    SdlWatchMixes(OnMix);
    double logicClock = 0;
    int tick = 0;
    while (int(pairs.size()) < PLAYS) {
        deadline += std::chrono::microseconds(int64_t(FRAME_MS * 1000));
        std::this_thread::sleep_until(deadline);
        double now = Ms(Clock::now(), origin);
        while (now > logicClock + 10) {
            ++tick;
            logicClock += 10;
            if (tick % TICKS_APART == 1) {
                SetCurrentPosition(click, 0);
                Play(click, 0, 0, 0);
                pairs.push_back({Ms(Clock::now(), origin), tick * 10.0, 0});
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SdlWatchMixes(nullptr);
    Release(click);
    Release(device);

    std::vector<long> onsets = Onsets(path);
    if (onsets.size() != pairs.size()) {
        std::fprintf(stderr, "sound_timing: %zu clicks played, %zu found in %s\n", pairs.size(), onsets.size(),
                     path.c_str());
        return false;
    }
    // The file holds the mixed buffers in order; the first one mixed before any click.
    for (size_t i = 0; i < pairs.size(); ++i) {
        long buffer = onsets[i] / frames;
        if (buffer >= std::min(mixCount.load(), MAX_MIXES)) return false;
        pairs[i].onset = mixTimes[buffer];
    }
    *byCall = Of(pairs, &Pair::call);
    *byTick = Of(pairs, &Pair::tick);
    return true;
}

}  // namespace

int main() {
    std::string path = "/tmp/vx_sound_timing_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::printf("sound timing: %d clicks %d ticks apart, ticks run by a 60 Hz frame loop, SDL's disk audio driver\n",
                PLAYS, TICKS_APART);
    std::printf("%8s %10s | %16s %16s | %16s %16s\n", "buffer", "length", "after Play", "join vs Play",
                "after the tick", "join vs tick");
    int status = 0;
    for (int frames : {1024, 512, 256, 128}) {
        Delays byCall, byTick;
        if (!Measure(frames, path, &byCall, &byTick)) {
            status = 1;
            continue;
        }
        std::printf("%8d %8.1fms | %14.1fms %14.1fms | %14.1fms %14.1fms\n", frames, frames * 1000.0 / RATE,
                    byCall.worst, byCall.join, byTick.worst, byTick.join);
    }
    ::unlink(path.c_str());
    return status;
}
