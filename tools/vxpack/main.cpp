// vxpack: builds, lists and unpacks "VXDATA.GWP" resource packs with the game's own reader.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_writers.h"
#include "platform/read_file.h"
#include "platform/system.h"
#include "res/resource_file.h"

// Turns the command word into one of three jobs on a resource pack: gathering files into a new
// one, printing its entries, or copying one entry out. Creation reads its inputs into memory
// before the pack is built and written, so an unreadable input stops it before the output is
// touched. The two reading jobs share one way of opening a pack and close the handle themselves.
// Messages go to stderr, which keeps stdout for listings and extracted bytes. Exit status is 0 for
// success, 1 for a failed job and 2 for a bad command line.
static int Usage() {
    std::fprintf(stderr,
                 "usage: vxpack create OUT.GWP FILE...   store each file under its base name\n"
                 "       vxpack list PACK                 NAME OFFSET LENGTH per stored file; entries the game\n"
                 "                                        cannot read are marked (exit 1)\n"
                 "       vxpack extract PACK NAME [-o OUT] the stored bytes (to stdout without -o)\n");
    return 2;
}

// "art/ship.bin" gives "ship.bin"; a path without a slash comes back whole, and one ending in a
// slash gives an empty name.
static std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static int Create(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::vector<PackFile> files;
    for (int i = 3; i < argc; ++i) {
        PackFile f;
        f.name = BaseName(argv[i]);
        std::string why;
        if (!ReadWholeFile(argv[i], &f.data, &why, PACK_FILE_MAX, "a file in a pack")) {
            std::fprintf(stderr, "vxpack: %s %s\n", argv[i], why.c_str());
            return 1;
        }
        files.push_back(std::move(f));
    }
    // Summed in 64 bits so that large inputs cannot wrap before the limit is tested. Two files of
    // 100 bytes come to 64 + 64 + 200 = 328.
    uint64_t total = 64 + 32ull * files.size();
    for (const PackFile& f : files) total += f.data.size();
    if (total > 0x7FFFFFFFull) {
        std::fprintf(stderr, "vxpack: %llu bytes do not fit the pack's 32-bit offsets\n",
                     static_cast<unsigned long long>(total));
        return 1;
    }
    std::string error;
    Bytes pack = BuildPack(files, &error);
    // An empty result is the failure signal; the reason is then in error.
    if (pack.empty()) {
        std::fprintf(stderr, "vxpack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWholeFile(argv[2], pack)) {
        std::fprintf(stderr, "vxpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Returns a handle the caller must close, or null once the reason has been printed.
static std::FILE* OpenPack(const char* path) {
    InputFile in = OpenInputFile(path);
    if (in.file && uint64_t(in.size) > PACK_FILE_MAX) {
        std::fclose(in.file);
        // Clearing the handle sends an oversized pack through the same message and null return as
        // one that did not open.
        in.file = nullptr;
        in.why = TooLargeText(in.size, PACK_FILE_MAX, "a pack");
    }
    if (!in.file) std::fprintf(stderr, "vxpack: %s %s\n", path, in.why.c_str());
    return in.file;
}

// Names from a damaged directory may hold any bytes; they are shown escaped.
static std::string Printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Space and backslash are escaped too, so a name stays one field of the listing and an
        // escape cannot be mistaken for plain text: "a b" prints as a\x20b.
        if (c >= 0x21 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

static int List(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::FILE* pack = OpenPack(argv[2]);
    if (!pack) return 1;
    std::string error, unended;
    size_t entries = 0, unreadable = 0;
    // Printed as the walk goes: a long directory costs no memory for its listing.
    int result = ListPackEntries(
        pack,
        [&](const PackEntryReport& e) {
            ++entries;
            if (e.problem.empty()) {
                std::printf("%s %d %d\n", Printable(e.name).c_str(), e.offset, e.length);
            } else {
                // The dash stands where the length would be.
                std::printf("%s %d - unreadable: %s\n", Printable(e.name).c_str(), e.offset, e.problem.c_str());
                ++unreadable;
            }
        },
        &unended, &error);
    std::fclose(pack);
    if (result != 0) {
        std::fprintf(stderr, "vxpack: %s: malformed pack: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!unended.empty()) std::fprintf(stderr, "vxpack: %s: %s\n", argv[2], unended.c_str());
    if (unreadable)
        std::fprintf(stderr, "vxpack: %s: %zu of %zu entries cannot be read by the game\n", argv[2], unreadable,
                     entries);
    // Entries already printed stay valid output; the status still turns to 1 if the walk left a
    // note in unended or met an unreadable entry.
    return unended.empty() && !unreadable ? 0 : 1;
}

static int Extract(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "-o") == 0)) return Usage();
    std::FILE* pack = OpenPack(argv[2]);
    if (!pack) return 1;
    size_t length = 0;
    uint8_t* data = LoadFromPack(pack, argv[3], nullptr, 0, &length);
    std::fclose(pack);
    if (!data) {
        std::fprintf(stderr, "vxpack: %s: %s\n", argv[2], ResourceErrorText());
        return 1;
    }
    // Created only after the entry has loaded, so a wrong name does not disturb an existing OUT.
    std::FILE* out = argc == 6 ? CreateOutputFile(argv[5], true, nullptr, nullptr) : stdout;
    if (!out) {
        std::fprintf(stderr, "vxpack: cannot write %s\n", argv[5]);
        std::free(data);
        return 1;
    }
    bool ok = length == 0 || std::fwrite(data, 1, length, out) == length;
    std::free(data);
    // Buffered bytes may fail only here, so this result counts as well. It stands before "&& ok"
    // so that the file is closed even after a short write; stdout is flushed, not closed.
    ok = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
    if (!ok) std::fprintf(stderr, "vxpack: cannot write %s\n", argc == 6 ? argv[5] : "to standard output");
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "create") return Create(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "extract") return Extract(argc, argv);
    return Usage();
}
