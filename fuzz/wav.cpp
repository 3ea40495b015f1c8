// Fuzz target: a sound file of any bytes read into a slot of the real sound backend (SDL_mixer under
// SDL's dummy audio driver, so nothing is heard), where its buffer is made and converted, then played.
// Built a second time as fuzz_wav_headless, against the headless backend the tests and tools use.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/sound.h"
#include "res/resource_file.h"
#ifdef VX_FUZZ_HEADLESS_AUDIO
#include "platform/null/null_audio.h"
#endif

static void WriteFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Sound is opened once from six small good files in a scratch folder; every input then replaces
// one slot, as a damaged file in the data set would.
static std::string folder;

static void CleanUp() {
    CloseSound();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

static bool OpenOnce() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder = "/tmp/vx_fuzz_wav_" + std::string(6, 'X');   // mkdtemp's pattern
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    std::atexit(CleanUp);
    SetPackFallbackFolders(folder.c_str(), folder.c_str());
    static const uint8_t good[52] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                     2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const char* name : {"LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV", "THUD1.WAV", "VXM01.WAV", "VXM03.WAV"})
        WriteFile(name, good, sizeof good);
    static int window;
    return OpenSound(reinterpret_cast<Window*>(&window)) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The scratch folder is the working directory only while an input runs, so that libFuzzer's
    // relative corpus and artifact paths keep meaning what they meant.
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0) std::abort();
    static bool open = OpenOnce();
    if (!open || chdir(folder.c_str()) != 0) std::abort();

    // The header reader on its own must keep the samples inside the image.
    WavInfo info{};
    if (ReadWavHeader(data, size, &info) == 0) {
        if (size < 44 || info.samples != data + 44 || info.dataLength > size - 44) std::abort();
        unsigned sum = 0;
        for (uint32_t i = 0; i < info.dataLength; ++i) sum += info.samples[i];
        if (sum == 0xFFFFFFFFu) std::puts("");
    }

    WriteFile("FUZZ.WAV", data, size);
    int loaded = LoadSoundSlot("FUZZ.WAV", 7);
    if (loaded == 0) {
        if (!GetSoundSlotBuffer(7)) std::abort();
        PlaySoundSlot(7);
        PlaySoundSlot(7);
    } else if (SoundLoadError()[0] == 0) {
        std::abort();   // every refusal says why
    }
    PlaySoundSlot(SND_LASER);
    StopAllSounds();
#ifdef VX_FUZZ_HEADLESS_AUDIO
    NullAudioReset();   // its record of every call would otherwise grow with every input
#endif
    if (fchdir(back) != 0) std::abort();
    close(back);
    return 0;
}
