// Hand-written WAV images and a scratch working directory for the sound tests.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_writers.h"
#include "res/resource_file.h"
#include "support/test_system.h"

struct Window;

// The canonical 44-byte header written field by field, then the samples. dataLength < 0 writes
// the samples' real length.
inline Bytes WavImage(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, const Bytes& samples,
                      int64_t dataLength = -1) {
    Bytes out;
    for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
    PutLE32(out, uint32_t(36 + samples.size()));
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    PutLE32(out, 16);
    PutLE16(out, 1);
    PutLE16(out, channels);
    PutLE32(out, rate);
    PutLE32(out, rate * blockAlign);
    PutLE16(out, blockAlign);
    PutLE16(out, bits);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    PutLE32(out, dataLength < 0 ? uint32_t(samples.size()) : uint32_t(dataLength));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Recognisable samples: byte i is seed + i.
inline Bytes Ramp(size_t length, uint8_t seed) {
    Bytes b(length);
    for (size_t i = 0; i < length; ++i) b[i] = uint8_t(seed + i);
    return b;
}

inline const char* const kSoundFiles[6] = {"LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV",
                                           "THUD1.WAV", "VXM01.WAV",  "VXM03.WAV"};

// A window for the device calls that only compare or keep it.
inline Window* FakeWindow() {
    static int storage;
    return reinterpret_cast<Window*>(&storage);
}

// Runs the test in a fresh empty folder, where LoadResourceFile finds loose files, with the
// pack fallbacks pointed at empty folders too.
class ScratchFolder {
public:
    ScratchFolder() {
        old = std::filesystem::current_path();
        root = MakeTempFolder("vx_dev_");
        std::filesystem::create_directories(root / "none");
        std::filesystem::current_path(root);
        SetPackFallbackFolders((root / "none").string().c_str(), (root / "none").string().c_str());
    }
    ~ScratchFolder() {
        std::filesystem::current_path(old);
        SetPackFallbackFolders(nullptr, nullptr);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const Bytes& data) const {
        if (data.empty()) {
            std::fclose(std::fopen((root / name).string().c_str(), "wb"));
            return;
        }
        WriteWholeFile((root / name).string(), data);
    }
    void Remove(const std::string& name) const { std::filesystem::remove(root / name); }
    std::filesystem::path root;

private:
    std::filesystem::path old;
};
