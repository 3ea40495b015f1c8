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
#include "tool_options.h"

// The file's own name, after the last folder separator of the system.
static std::string BaseName(const std::string& path) { return Utf8Of(PathOf(path).filename()); }

// Holds all inputs in memory and writes the pack as the last step, so an unreadable file, an
// excessive total or a failed build leaves the output path untouched. The files keep the order of
// the command line.
static int Create(const std::string& outPath, const std::vector<std::string>& inputs) {
    std::vector<PackFile> files;
    for (const std::string& input : inputs) {
        PackFile f;
        f.name = BaseName(input);
        std::string why;
        if (!ReadWholeFile(input, &f.data, &why, PACK_FILE_MAX, "a file in a pack")) {
            std::fprintf(stderr, "vxpack: %s %s\n", input.c_str(), why.c_str());
            return 1;
        }
        files.push_back(std::move(f));
    }
    // Counts 64 bytes plus 32 for each file on top of the data: two files of 100 bytes make 328.
    // The sum is 64-bit so that it cannot wrap before it is compared with the limit of a signed
    // 32-bit offset.
    uint64_t total = 64 + 32ull * files.size();
    for (const PackFile& f : files) total += f.data.size();
    if (total > 0x7FFFFFFFull) {
        std::fprintf(stderr, "vxpack: %llu bytes do not fit the pack's 32-bit offsets\n",
                     static_cast<unsigned long long>(total));
        return 1;
    }
    std::string error;
    Bytes pack = BuildPack(files, &error);
    // An empty result is how BuildPack's failure is recognised; the reason is then in error.
    if (pack.empty()) {
        std::fprintf(stderr, "vxpack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWholeFile(outPath, pack)) {
        std::fprintf(stderr, "vxpack: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// Returns an open file that the caller must close, or null after the reason has been printed.
static std::FILE* OpenPack(const char* path) {
    InputFile in = OpenInputFile(path);
    if (in.file && uint64_t(in.size) > PACK_FILE_MAX) {
        std::fclose(in.file);
        // Clearing the pointer after closing sends an oversized pack through the same message as
        // one that could not be opened.
        in.file = nullptr;
        in.why = TooLargeText(in.size, PACK_FILE_MAX, "a pack");
    }
    if (!in.file) std::fprintf(stderr, "vxpack: %s %s\n", path, in.why.c_str());
    return in.file;
}

// Names from a damaged directory may hold any bytes; they are shown escaped.
static std::string Printable(const std::string& name) {
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so they fail the range test and print
    // as two digits.
    for (unsigned char c : name) {
        // A space is escaped too, because List separates its columns with spaces, and so is the
        // backslash, so that an escape cannot be confused with a name. The name "a b" is shown as
        // a\x20b.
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

// Entries go to standard output and complaints to standard error, so the listing can be piped. The
// result is 0 only if the walk succeeded, unended is empty and every entry was readable.
static int List(const std::string& packPath) {
    const char* path = packPath.c_str();
    std::FILE* pack = OpenPack(path);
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
                // A dash takes the place of the length, so the columns before it stay where a
                // reader of the output expects them.
                std::printf("%s %d - unreadable: %s\n", Printable(e.name).c_str(), e.offset, e.problem.c_str());
                ++unreadable;
            }
        },
        &unended, &error);
    std::fclose(pack);
    // Entries found before the failure have already been printed, so the exit code is what tells a
    // partial listing from a full one.
    if (result != 0) {
        std::fprintf(stderr, "vxpack: %s: malformed pack: %s\n", path, error.c_str());
        return 1;
    }
    if (!unended.empty()) std::fprintf(stderr, "vxpack: %s: %s\n", path, unended.c_str());
    if (unreadable)
        std::fprintf(stderr, "vxpack: %s: %zu of %zu entries cannot be read by the game\n", path, unreadable,
                     entries);
    return unended.empty() && !unreadable ? 0 : 1;
}

// The entry is loaded completely before the output is opened, so a name that cannot be read does
// not create or replace a file.
static int Extract(const std::string& packPath, const std::string& name, const std::string& outPath) {
    const char* path = packPath.c_str();
    std::FILE* pack = OpenPack(path);
    if (!pack) return 1;
    size_t length = 0;
    // The buffer belongs to this function, which releases it with free on each path after a
    // successful load.
    uint8_t* data = LoadFromPack(pack, name.c_str(), nullptr, 0, &length);
    std::fclose(pack);
    if (!data) {
        std::fprintf(stderr, "vxpack: %s: %s\n", path, ResourceErrorText());
        return 1;
    }
    std::FILE* out = !outPath.empty() ? CreateOutputFile(outPath, true, nullptr, nullptr) : stdout;
    if (!out) {
        std::fprintf(stderr, "vxpack: cannot write %s\n", outPath.c_str());
        std::free(data);
        return 1;
    }
    bool ok = length == 0 || std::fwrite(data, 1, length, out) == length;
    std::free(data);
    // The close or flush stands first so that it runs even after a failed write. It is checked
    // because buffered data may not reach the disk until then. Standard output is flushed and not
    // closed.
    ok = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
    if (!ok) std::fprintf(stderr, "vxpack: cannot write %s\n", !outPath.empty() ? outPath.c_str() : "to standard output");
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    CLI::App app{"vxpack: makes, lists and unpacks VXDATA.GWP resource packs with the game's own reader.", "vxpack"};
    SetUpToolOptions(app);
    // All three subcommands share these variables: pack is the file to write for create and the
    // file to read for list and extract.
    std::string pack, name, out;
    std::vector<std::string> files;
    CLI::App* create = app.add_subcommand("create", "Store each FILE under its base name, in the order given");
    create->add_option("OUT", pack, "The pack to write (OUT.GWP)")->required();
    create->add_option("FILE", files, "The files to store")
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::App* list = app.add_subcommand(
        "list", "One line per stored file: NAME OFFSET LENGTH; entries the game cannot read are marked (exit 1)");
    list->add_option("PACK", pack, "The pack to list")->required();
    CLI::App* extract = app.add_subcommand("extract", "The stored bytes of NAME, found as the game finds them");
    extract->add_option("PACK", pack, "The pack to read")->required();
    extract->add_option("NAME", name, "The stored name")->required();
    extract->add_option("-o", out, "Write them to OUT instead of standard output")->type_name("OUT");

    // A result of 0 or more is an exit code that ends the program here; a negative one means there
    // is a command to run.
    if (int code = ParseToolOptions(app, argc, argv); code >= 0) return code;
    if (create->parsed()) return Create(pack, files);
    if (list->parsed()) return List(pack);
    return Extract(pack, name, out);
}
