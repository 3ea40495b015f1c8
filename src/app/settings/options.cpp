// The command line: the table of options and its parsing with CLI11.
#include "app/settings/options.h"

#include <CLI/CLI.hpp>

#include "app/settings/settings.h"
#include "platform/system.h"
#include "res/resource_file.h"

#ifndef VX_VERSION
#define VX_VERSION "unknown"
#endif

namespace {

struct OptionAction {
    const char* setting = nullptr;              // "section.key" the option sets
    const char* switchValue = nullptr;          // for a switch: the value it sets
    std::string Options::*text = nullptr;       // or the text field it fills
    bool Options::*flag = nullptr;              // or the bool field a switch raises
};

OptionAction Sets(const char* setting, const char* switchValue = nullptr) { return {setting, switchValue}; }
OptionAction Fills(std::string Options::*field) { return {nullptr, nullptr, field}; }
[[maybe_unused]] OptionAction Raises(bool Options::*field) { return {nullptr, nullptr, nullptr, field}; }

enum OptionCheck { ANY_VALUE, EXISTING_FOLDER };

struct OptionEntry {
    const char* name;
    const char* valueName;   // null: a switch
    const char* help;
    OptionAction action;
    OptionCheck check = ANY_VALUE;
};

const OptionEntry OPTIONS[] = {
    {"--window", nullptr, "Play in a window", Sets("video.fullscreen", "off")},
    {"--fullscreen", nullptr, "Play full screen", Sets("video.fullscreen", "on")},
    {"--scale", "N", "The window's size as a whole multiple of 640 x 480 (1-8)", Sets("video.scale")},
    {"--renderer", "NAME", "How frames reach the screen: auto, gl or sdl", Sets("video.renderer")},
    {"--scale-mode", "NAME", "How the picture is enlarged: auto, integer or sharp", Sets("video.scale_mode")},
    {"--level", "FILE", "Play the level FILE: a name in the data set or the levels folder, or a path",
     Sets("game.level")},
    {"--data", "DIR", "Read the data files from DIR only", Fills(&Options::dataFolder), EXISTING_FOLDER},
    {"--config", "FILE", "Use FILE as the settings file", Fills(&Options::configFile)},
    {"--nosound", nullptr, "No sound at all", Sets("audio.sound", "off")},
    {"--nomusic", nullptr, "No music", Sets("audio.music", "off")},
    {"--record", "FILE", "Write the next game to FILE as a replay as well", Fills(&Options::recordFile)},
    {"--play", "FILE", "Start plays the replay FILE (Tab: fast, P: pause, Escape: end)", Fills(&Options::playFile)},
    {"--timedemo", "FILE", "Play the replay FILE as fast as frames can be shown; print frames per second",
     Fills(&Options::timedemoFile)},
};

const char USAGE[] = "Usage: vexmire [OPTIONS]  (vexmire --help lists them)";

// A value is checked as the settings file would check it, so both say the same about it.
std::string CheckSetting(const char* setting, const std::string& value) {
    Settings saved = settings;
    std::string error;
    OverrideSetting(setting, value, &error);
    settings = saved;
    return error;
}

}  // namespace

const char* VersionText() { return "vexmire " VX_VERSION; }

int ParseOptions(int argc, const char* const argv[], Options* options, std::string* out, std::string* err) {
    *options = Options{};
    CLI::App app{"Vexmire: a robot, a maze of doors and a lot of blobs.", "vexmire"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    // A path such as /tmp/x is an argument, also on Windows, where CLI11 would take it for /option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", VersionText(), "Print the name and version and exit");
    app.footer(std::string(SettingsFileHelp()) + "\noptions override them for one run.");

    std::vector<CLI::Option*> made;
    std::vector<std::string> values(std::size(OPTIONS));
    for (const OptionEntry& e : OPTIONS) {
        CLI::Option* option = nullptr;
        if (!e.valueName) {
            option = app.add_flag(e.name, e.help);
            option->disable_flag_override();
        } else {
            option = app.add_option(e.name, values[made.size()], e.help);
            option->type_name(e.valueName);
            if (e.check == EXISTING_FOLDER)
                option->check(CLI::Validator(
                    [](std::string& value) {
                        return IsFolder(value) ? std::string() : "no folder " + value;
                    },
                    "", ""));
            if (const char* setting = e.action.setting)
                option->check(CLI::Validator(
                    [setting](std::string& value) { return CheckSetting(setting, value); }, "", ""));
        }
        // Given twice, the last one counts, as with the contradicting switches.
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        made.push_back(option);
    }

    try {
        // CLI11 wants a mutable array of the arguments; it changes none of them.
        std::vector<std::string> args(argv + 1, argv + argc);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        *out = app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        *out = std::string(e.what()) + "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        *err = std::string("vexmire: ") + e.what() + "\n" + USAGE + "\n";
        return EXIT_BAD_OPTION;
    }
    // In the order given, so that of --window --fullscreen the last one counts.
    const std::vector<CLI::Option*>& order = app.parse_order();
    for (size_t n = 0; n < order.size(); ++n) {
        CLI::Option* option = order[n];
        // A value given twice counts once, with its last value, where it was given last.
        if (std::find(order.begin() + long(n) + 1, order.end(), option) != order.end())
            continue;
        size_t i = size_t(std::find(made.begin(), made.end(), option) - made.begin());
        if (i >= made.size()) continue;
        const OptionAction& a = OPTIONS[i].action;
        const std::string value = OPTIONS[i].valueName ? values[i] : "";
        if (a.setting) options->overrides.emplace_back(a.setting, a.switchValue ? a.switchValue : value);
        if (a.text) options->*a.text = value;
        if (a.flag) options->*a.flag = true;
    }
    return OPTIONS_RUN;
}

void ApplyOptions(const Options& options) {
    for (const auto& [setting, value] : options.overrides) {
        std::string error;
        OverrideSetting(setting, value, &error);
    }
    SetDataFolder(options.dataFolder.c_str());
}
