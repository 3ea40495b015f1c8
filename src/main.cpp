// The game's entry: the command line and the settings file, then the shell with the resources built into the executable.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/records/best_scores.h"
#include "app/launcher/embedded_resources.h"
#include "app/settings/options.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "platform/stop_request.h"
#include "platform/system.h"

static int RunGame(int argc, char** argv, bool* outputAnswers) {
    Options options;
    std::string out, err;
    int code = ParseOptions(argc, argv, &options, &out, &err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    *outputAnswers = code == 0;   // --help, --version
    if (code != OPTIONS_RUN) return code;
    // Where the system keeps the folders elsewhere (a page: in the browser), they come in first.
    std::string error;
    if (!LoadSavedFolders(&error)) std::fprintf(stderr, "vexmire: warning: %s; nothing is kept after this visit\n", error.c_str());
    LoadSettings(options.configFile.c_str());
    ApplyOptions(options);
    ApplySettings();

    UseDefaultReplayFolder();
    SetBestScoresFile(DefaultBestScoresFile());
    if (!options.recordFile.empty()) SetRecordFile(options.recordFile);
    const bool timedemo = !options.timedemoFile.empty();
    const std::string& replay = timedemo ? options.timedemoFile : options.playFile;
    if (!replay.empty() && SetReplayToPlay(replay, timedemo, &error) != 0) {
        std::fprintf(stderr, "vexmire: cannot play the replay: %s\n", error.c_str());
        return EXIT_BAD_OPTION;
    }
    // A replay plays on the level it names, unless --level says another (which then refuses it).
    const bool levelGiven = std::any_of(options.overrides.begin(), options.overrides.end(),
                                        [](const auto& o) { return o.first == "game.level"; });
    if (!replay.empty() && !levelGiven) ChooseLevelOfReplayToPlay();

    // SIGTERM and SIGINT close the windows as a player would, in every state, a message box's too.
    CatchStopRequests();
    const Instance instance{EMBEDDED_RESOURCES, EMBEDDED_RESOURCE_COUNT};
    return WinMain(&instance, nullptr, "", SW_SHOWNORMAL);
}

int main(int argc, char** argv) {
    KeepOutputWithoutTerminal();
    // The arguments in UTF-8 whatever the system hands main.
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    bool outputAnswers = false;
    int code = RunGame(int(arguments.size()), pointers.data(), &outputAnswers);
    return ReportExit(code, outputAnswers);
}
