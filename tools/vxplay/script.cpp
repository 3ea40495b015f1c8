// vxplay's input script and trace lines.
#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "game/game_state.h"
#include "game/objects.h"
#include "platform/read_file.h"

// Reads a timed list of control words from text, looks up the word for a given tick, and writes
// the game's state as one JSON object per line. The lookup relies on the reader having refused
// ticks that go backwards, and on a cursor the caller keeps between calls. The writer reads the
// global game state and object pool directly, so a line shows them as they are at the moment of
// the call.
static bool ParseNumber(const std::string& text, long* value) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);   // base 0: decimal, or 0x hex
    if (errno || *end != '\0' || v < 0) return false;
    *value = v;
    return true;
}

bool ReadInputScript(const std::string& path, std::vector<ScriptLine>* lines, std::string* error) {
    // The scripts of the golden traces are a few hundred bytes.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, 16u << 20, "an input script", &bytes, &why)) {
        *error = "the input script " + path + " " + why;
        return false;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Carriage return counts as blank, so files with CRLF line ends read the same.
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<std::string> words;
        // Splits at runs of blanks: "  5 0x11" gives "5" and "0x11". A # after the two words is
        // not a comment but a third word, which is refused below.
        for (size_t i = start; i < line.size();) {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            if (end > i) words.push_back(line.substr(i, end - i));
            i = line.find_first_not_of(" \t\r", end);
            if (i == std::string::npos) break;
        }
        ScriptLine s{};
        if (words.size() != 2 || !ParseNumber(words[0], &s.tick) || !ParseNumber(words[1], &s.word) ||
            s.word > 0xFF) {
            *error = path + ":" + std::to_string(number) + ": expected \"TICK WORD\" (word 0..255), got \"" + line + "\"";
            return false;
        }
        // Equal ticks are allowed; the later line wins, as ControlWordAt moves past both.
        if (!lines->empty() && s.tick < lines->back().tick) {
            *error = path + ":" + std::to_string(number) + ": ticks must not go backwards";
            return false;
        }
        lines->push_back(s);
    }
    return true;
}

// *cursor counts the lines already in force and only moves forward, so start it at 0 and ask for
// ticks in rising order. With lines "1 0x10" and "50 0", tick 49 leaves it at 1 and gives 0x10;
// tick 50 moves it to 2 and gives 0.
int ControlWordAt(const std::vector<ScriptLine>& lines, long tick, size_t* cursor) {
    while (*cursor < lines.size() && lines[*cursor].tick <= tick) ++*cursor;
    return *cursor == 0 ? 0 : int(lines[*cursor - 1].word);
}

static void WriteArray(std::FILE* out, const int32_t* values, int count) {
    std::fputc('[', out);
    for (int i = 0; i < count; ++i) std::fprintf(out, i ? ",%d" : "%d", values[i]);
    std::fputc(']', out);
}

void WriteTraceLine(std::FILE* out, long tick, const std::vector<int>& sounds) {
    const GameState& g = gameState;
    std::fprintf(out,
                 "{\"tick\":%ld,\"playerX\":%d,\"playerY\":%d,\"cameraX\":%d,\"cameraY\":%d,\"score\":%d,"
                 "\"lives\":%d,\"weapon\":%d,\"ammo\":",
                 tick, g.playerX, g.playerY, g.cameraX, g.cameraY, g.score, g.lives, g.weapon);
    WriteArray(out, g.ammo, 3);
    std::fprintf(out,
                 ",\"fireCooldown\":%d,\"hurtTimer\":%d,\"gameOver\":%d,\"enemyCount\":%d,\"spawnCountdown\":%d,"
                 "\"musicPhrase\":%d,\"doors\":[",
                 g.fireCooldown, g.hurtTimer, g.gameOver, g.enemyCount, g.spawnCountdown, g.musicPhrase);
    for (int i = 0; i < DOOR_RECORDS; ++i)
        std::fprintf(out, "%s{\"closeTimer\":%d,\"col\":%d,\"row\":%d}", i ? "," : "", g.doors[i].closeTimer,
                     g.doors[i].col, g.doors[i].row);
    std::fputs("],\"objects\":[", out);
    bool first = true;
    // Without a first object the pool is taken as not set up, and the list stays empty.
    for (int slot = 0; ObjectPool[0] && slot < MAX_OBJECTS; ++slot) {
        const GameObject* o = ObjectPool[slot];
        if (o->kind == 0) continue;
        std::fprintf(out,
                     "%s{\"slot\":%d,\"kind\":%d,\"x\":%d,\"y\":%d,\"direction\":%d,\"flags\":%d,\"frameY\":%d,"
                     "\"behaviour\":%d,\"timer\":%d}",
                     first ? "" : ",", slot, o->kind, o->x, o->y, o->direction, o->flags, o->frameY, o->behaviour,
                     o->timer);
        // Empty slots are skipped, so the comma depends on what was written, not on the slot
        // number as it does for doors.
        first = false;
    }
    std::fputs("],\"sounds\":", out);
    // With no sounds the count is 0, so the pointer is not read and the output is [].
    WriteArray(out, reinterpret_cast<const int32_t*>(sounds.data()), int(sounds.size()));
    std::fputs("}\n", out);
}
