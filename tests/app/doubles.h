// Recording stand-ins for the game modules the shell and the frame driver call, linked in place of
// the real ones by the linker's --wrap (see cmake/test_doubles.cmake).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct Doubles {
    std::vector<std::string> calls;      // every call, in order (tick steps only when logTicks)
    bool logTicks = true;
    // Start sequence results.
    bool levelFileMissing = false;
    int levelMapResult = 0;
    int spriteImagesResult = 0;
    int parallaxResult = 0;
    int objectPoolResult = 0;
    int warpResult = 0;
    // Per tick.
    std::deque<int> controls;            // ReadControls answers, then defaultControls
    int defaultControls = 0;
    std::vector<int> moves;              // MovePlayer's control words
    std::vector<int> sounds;             // PlaySoundSlot's slots
    std::vector<int> soundTicks;         // the tick (1 = first) each was played on
    std::function<void()> onDamage;      // runs inside UpdatePlayerDamage
    std::function<void()> onHud;         // runs inside DrawHud (once a frame)
    // Drawing passes 1-5 fail (return -1) while their count is above 0, and whenever the
    // surface they draw on is lost.
    int failPass[6] = {};
    int ticks = 0;                       // MovePlayer calls
    int frames = 0;                      // DrawHud calls
};

extern Doubles doubles;
void ResetDoubles();
// Calls logged since `from` whose names start with `prefix` (all when empty).
std::vector<std::string> CallsSince(size_t from, const std::string& prefix = "");
