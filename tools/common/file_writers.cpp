// Writers for the pack and sprite sheet formats, and whole-file reads and writes.
#include "file_writers.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/read_file.h"
#include "platform/system.h"

// Appends integers byte by byte, so the result does not depend on the host's byte order, and
// builds pack and sprite sheet images in memory on top of that. The builders touch no file;
// separate functions move whole files to and from disk through the platform layer. A pack's names
// are all checked before its first byte is laid down.
void PutLE16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutLE32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutBE32(Bytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

bool ReadWholeFile(const std::string& path, Bytes* out, std::string* why, size_t bound, const char* kind) {
    std::string reason;
    if (ReadInputFile(path, bound, kind, out, &reason)) return true;
    if (why) *why = reason;
    return false;
}

bool WriteWholeFile(const std::string& path, const Bytes& data) {
    FILE* f = CreateOutputFile(path, true, nullptr, nullptr);
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closes even after a short write, and counts a failed close as failure, since buffered bytes
    // may reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

static void PutEntry(Bytes& out, const std::string& name, uint32_t offset) {
    // Zero-filled, so a name of at most 27 bytes stays terminated. The copy has no bound of its
    // own and relies on BuildPack's check.
    char field[28] = {};
    std::memcpy(field, name.data(), name.size());
    out.insert(out.end(), field, field + 28);
    PutLE32(out, offset);
}

Bytes BuildPack(const std::vector<PackFile>& files, std::string* error) {
    std::set<std::string> seen;
    for (const PackFile& f : files) {
        if (f.name.empty() || f.name.size() > 27 || f.name.find('\0') != std::string::npos) {
            if (error) *error = "name '" + f.name + "' must be 1 to 27 bytes";
            return {};
        }
        // The reader stops at the first "END": a file of that name would hide every later one.
        if (f.name == "END") {
            if (error) *error = "name 'END' is the directory's terminator; a file of that name would hide every later one";
            return {};
        }
        if (!seen.insert(f.name).second) {
            if (error) *error = "name '" + f.name + "' given twice";
            return {};
        }
    }
    Bytes out = {'G', 'W', 'P', 'F'};
    out.resize(32, 0);
    // Data starts after the header and one entry per file plus "END": two files give 32 + 32 * 3 =
    // 128, and if the first holds 10 bytes the second starts at 138.
    uint32_t offset = uint32_t(32 + 32 * (files.size() + 1));
    for (const PackFile& f : files) {
        PutEntry(out, f.name, offset);
        offset += uint32_t(f.data.size());
    }
    // By now the offset equals the size of the finished image.
    PutEntry(out, "END", offset);
    for (const PackFile& f : files) out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

Bytes BuildSpriteSheet(int width, int frameHeight, int frameCount, const Bytes& pixels) {
    Bytes out;
    PutLE32(out, uint32_t(width));
    PutLE32(out, uint32_t(frameHeight));
    PutLE32(out, uint32_t(frameCount));
    PutLE32(out, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
