// vxdata: generates the default data set (loose files and the pack "VXDATA.GWP") from data/.
#include <cstdio>
#include <cstring>
#include <string>

#include "dataset.h"
#include "logo.h"
#include "platform/system.h"
#include "png_io.h"
#include "tool_options.h"

// Builds the whole data set in memory before it writes anything, then puts out the loose files,
// the pack made from those same files, the resource bitmaps, the PNG icons and, on request, the
// previews. The steps run in that order and the first one that fails ends the program with exit
// code 1, so files written by earlier steps stay behind. The source folder is looked up relative
// to the executable first and to the working directory second.
static std::string DefaultDataDir() {
    // The tool lives in build/<preset>/; the sources are two levels up.
    std::string exe = ExecutableFolder();
    if (!exe.empty()) {
        std::string dir = exe + "/../../data";
        // A folder counts as the source only if it holds level.txt; otherwise the search falls
        // through to the relative "data" below.
        if (NameExists(dir + "/level.txt")) return dir;
    }
    return "data";
}

int main(int argc, char** argv) {
    // The default is worked out before parsing, so --data simply overwrites it.
    std::string out = "build/data", data = DefaultDataDir(), preview;
    CLI::App app{"vxdata: generates the default data set (the loose files and the pack VXDATA.GWP) from its sources.",
                 "vxdata"};
    SetUpToolOptions(app);
    app.add_option("--out", out, "Where the files and VXDATA.GWP go (default build/data)")->type_name("DIR");
    app.add_option("--data", data, "The sources (default: data/ of the source tree)")->type_name("DIR");
    app.add_option("--preview", preview, "Also write PNG previews of everything there")->type_name("DIR");
    // A negative result means carry on; zero or more is the exit code to leave with at once.
    if (int code = ParseToolOptions(app, argc, argv); code >= 0) return code;
    DataSet set;
    if (!BuildDataSet(data, &set)) return 1;
    if (!MakeFolders(out, false, nullptr)) {
        std::fprintf(stderr, "vxdata: cannot create %s\n", out.c_str());
        return 1;
    }
    for (const PackFile& f : set.files)
        if (!WriteWholeFile(out + "/" + f.name, f.data)) {
            std::fprintf(stderr, "vxdata: cannot write %s/%s\n", out.c_str(), f.name.c_str());
            return 1;
        }
    std::string error;
    Bytes pack = BuildPack(set.files, &error);
    // BuildPack signals failure with an empty result and its message in error, so emptiness has to
    // be tested before the write.
    if (pack.empty() || !WriteWholeFile(out + "/VXDATA.GWP", pack)) {
        std::fprintf(stderr, "vxdata: cannot write the pack: %s\n", error.c_str());
        return 1;
    }
    // The executable's resources and the desktop icon, beside the data set.
    std::string res = out + "/resources";
    if (!MakeFolders(res, false, nullptr) || !WriteWholeFile(res + "/VXLOGO.BMP", BmpBytes(set.logo, set.palette))) {
        std::fprintf(stderr, "vxdata: cannot write %s/VXLOGO.BMP\n", res.c_str());
        return 1;
    }
    // The window icon is a 32 x 32 BMP with index 0 transparent; the desktop takes PNGs.
    for (size_t i = 0; i < set.icons.size(); ++i)
        if (ICON_SIZES[i] == 32 && !WriteWholeFile(res + "/VXICON.BMP", BmpBytes(set.icons[i], set.palette))) {
            std::fprintf(stderr, "vxdata: cannot write %s/VXICON.BMP\n", res.c_str());
            return 1;
        }
    // icons[i] belongs to ICON_SIZES[i]; both lists must keep the same order, or a file name would
    // state the wrong size.
    for (size_t i = 0; i < set.icons.size(); ++i) {
        const Img& icon = set.icons[i];
        std::string name = res + "/vexmire-" + std::to_string(ICON_SIZES[i]) + ".png";
        if (!WriteIndexedPng(name, icon.px.data(), icon.w, icon.h, icon.w, set.palette.e, true)) return 1;
    }
    // These sizes are drawn here because the data set holds only the ICON_SIZES pictures.
    for (int size : PAGE_ICON_SIZES) {
        const Img icon = BuildIcon(size);
        std::string name = res + "/vexmire-" + std::to_string(size) + ".png";
        if (!WriteIndexedPng(name, icon.px.data(), icon.w, icon.h, icon.w, set.palette.e, true)) return 1;
    }
    if (!preview.empty()) {
        if (!MakeFolders(preview, false, nullptr) || !WritePreviews(set, preview)) {
            std::fprintf(stderr, "vxdata: cannot write previews to %s\n", preview.c_str());
            return 1;
        }
    }
    std::printf("vxdata: %zu files, %zu bytes in %s/VXDATA.GWP; %zu block graphics, %zu blocks, %zu animations\n",
                set.files.size(), pack.size(), out.c_str(), set.level.graphics.size(), set.level.blocks.size(),
                set.level.anims.size());
    return 0;
}
