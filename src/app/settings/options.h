// The command line: `vexmire [options]`, parsed with CLI11. Options override the settings file
// for this run only.
//
// Adding an option is one entry in the OPTIONS table in options.cpp:
//   {"--name", "VALUE", "one line of help", what it does}
// where "VALUE" names the value in --help (null for a switch) and what it does is one of
//   Sets("section.key")         the value sets that setting for this run (checked like the file's);
//   Sets("section.key", "off")  a switch that sets the setting to that value;
//   Fills(&Options::field)      the value is kept in a text field of Options below (add the field);
//   Raises(&Options::field)     a switch that sets a bool field of Options below.
// --help lists every entry on one line each; keep the help text short.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct Options {
    std::string configFile;    // --config: "" = SettingsPath()
    std::string dataFolder;    // --data: "" = the working directory and the fallbacks
    std::string recordFile;    // --record: the next game is written there as a replay too
    std::string playFile;      // --play: Start plays this replay
    std::string timedemoFile;  // --timedemo: this replay as fast as frames are drawn, then the end
    // "section.key" and value, in the order given, applied after the file is read.
    std::vector<std::pair<std::string, std::string>> overrides;
};

constexpr int OPTIONS_RUN = -1;      // go on and start the game
constexpr int EXIT_BAD_OPTION = 2;

// Parses the command line into *options. OPTIONS_RUN, or the code to exit with at once: 0 after
// --help or --version (their text in *out), EXIT_BAD_OPTION for an unknown option or a bad value
// (one line naming it and the usage line in *err).
int ParseOptions(int argc, const char* const argv[], Options* options, std::string* out, std::string* err);

// Sets the settings the options override (call after LoadSettings) and the data folder.
void ApplyOptions(const Options& options);

// "vexmire 0.1": the program's name and the version it was built as.
const char* VersionText();
