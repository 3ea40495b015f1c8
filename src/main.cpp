// The game's entry: the command line and the settings file, then the shell with the resources built into the executable.
#include <cstdio>
#include <string>

#include "app/embedded_resources.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/replay_shell.h"
#include "app/settings_apply.h"
#include "app/shell.h"

int main(int argc, char** argv) {
    Options options;
    std::string out, err;
    int code = ParseOptions(argc, argv, &options, &out, &err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    if (code != OPTIONS_RUN) return code;
    LoadSettings(options.configFile.c_str());
    ApplyOptions(options);
    ApplySettings();

    const Instance instance{EMBEDDED_RESOURCES, EMBEDDED_RESOURCE_COUNT};
    SetReplayFolder(DefaultReplayFolder());
    return WinMain(&instance, nullptr, "", SW_SHOWNORMAL);
}
