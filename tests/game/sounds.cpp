// The sound slots the game played since the last clear, as the headless audio recorded them.
#include "sounds.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_writers.h"
#include "platform/null/null_audio.h"

namespace fs = std::filesystem;

// Opens sound once for the whole test program, from six tiny WAV files in a scratch folder (only
// read while opening).
static void OpenTestSound() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    static const char* const files[6] = {"LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV", "THUD1.WAV", "VXM01.WAV", "VXM03.WAV"};
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("vx_game_sounds_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    for (const char* name : files) {
        Bytes wav;
        for (char c : std::string("RIFF")) wav.push_back(uint8_t(c));
        PutLE32(wav, 36 + 8);
        for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
        PutLE32(wav, 16);
        PutLE16(wav, 1);
        PutLE16(wav, 1);
        PutLE32(wav, 22050);
        PutLE32(wav, 44100);
        PutLE16(wav, 2);
        PutLE16(wav, 16);
        for (char c : std::string("data")) wav.push_back(uint8_t(c));
        PutLE32(wav, 8);
        wav.resize(wav.size() + 8, 0);
        WriteWholeFile(name, wav);
    }
    static int windowStandIn;
    OpenSound(reinterpret_cast<Window*>(&windowStandIn));
    fs::current_path(old);
    fs::remove_all(dir);
}

static size_t mark = 0;

void ClearPlayedSounds() {
    OpenTestSound();
    mark = NullAudioPlays().size();
}

std::vector<int> PlayedSounds() {
    std::vector<int> slots;
    const std::vector<NullPlayRecord>& plays = NullAudioPlays();
    for (size_t i = mark; i < plays.size(); ++i)
        for (int slot = 0; slot < SOUND_SLOTS; ++slot)
            if (GetSoundSlotBuffer(slot) && NullSoundBufferId(GetSoundSlotBuffer(slot)) == plays[i].buffer)
                slots.push_back(slot);
    return slots;
}
