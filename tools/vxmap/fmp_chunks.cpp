// Raw chunks of a level file and the small helpers of its Tiled maps.
#include "fmp_chunks.h"

#include <cstring>

// Takes an IFF-style container apart into id and payload pairs and puts such pairs back together.
// The container's own sizes are big-endian, while ReadLe32 and ReadLe16 serve the little-endian
// fields inside the payloads. SplitFmp followed by JoinFmp gives back the same bytes unless data
// followed the outer form. The hex pair carries raw bytes through text.
const char* const LAYER_CHUNKS[8] = {"BODY", "LYR1", "LYR2", "LYR3", "LYR4", "LYR5", "LYR6", "LYR7"};

bool KnownTrigger(int code) {
    if (code == 0) return true;
    // The accepted codes are 11-13, 23-25 and 35-37; 14, for example, falls between two doors and
    // is refused.
    for (int door = 0; door < 3; ++door)
        if (code >= 11 + 12 * door && code <= 13 + 12 * door) return true;
    return false;
}

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The last cast brings back the sign: bytes F0 FF give -16.
int16_t ReadLe16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

static uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool SplitFmp(const Bytes& file, std::vector<FmpChunk>* chunks, std::string* error) {
    chunks->clear();
    if (file.size() < 12 || std::memcmp(file.data(), "FORM", 4) != 0 || std::memcmp(file.data() + 8, "FMAP", 4) != 0) {
        *error = "not a \"FORM\" \"FMAP\" level file";
        return false;
    }
    // The stored size leaves out the tag and the size field, hence the 8; 64 bits keep a size near
    // 2^32 from wrapping.
    const uint64_t total = uint64_t(Be32(file.data() + 4)) + 8;
    if (total > file.size()) {
        *error = "its \"FORM\" runs past the end of the file";
        return false;
    }
    for (uint64_t at = 12; at < total;) {
        // The size is read only when a whole chunk header is left, and comparing n with the
        // remainder avoids an overflowing sum.
        const uint64_t n = total - at >= 8 ? Be32(file.data() + at + 4) : 0;
        if (total - at < 8 || n > total - at - 8) {
            *error = "a chunk runs past the end of its \"FORM\"";
            return false;
        }
        FmpChunk c;
        c.id.assign(reinterpret_cast<const char*>(file.data() + at), 4);
        c.data.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + n));
        chunks->push_back(std::move(c));
        at += 8 + n;
    }
    return true;
}

Bytes JoinFmp(const std::vector<FmpChunk>& chunks) {
    Bytes body;
    for (const FmpChunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        PutBE32(body, uint32_t(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
    }
    Bytes out = {'F', 'O', 'R', 'M'};
    // The 4 is the "FMAP" tag, which the form's size includes.
    PutBE32(out, uint32_t(4 + body.size()));
    out.insert(out.end(), {'F', 'M', 'A', 'P'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string HexOf(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) text += digits[b >> 4], text += digits[b & 15];
    return text;
}

bool BytesOfHex(const std::string& text, Bytes* bytes) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    bytes->clear();
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        // Digits decoded before a bad one stay in *bytes, so callers must look at the result
        // first.
        if (hi < 0 || lo < 0) return false;
        bytes->push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}
