// The tools' command lines through CLI11, with the game's help and exit codes.
#include "tool_options.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/system.h"

void SetUpToolOptions(CLI::App& app) {
    app.set_help_flag("-h,--help", "Print this help and exit");
    // A path such as /tmp/x is an argument, also on Windows, where CLI11 would take it for /option.
    app.allow_windows_style_options(false);
    // An option given twice counts with its last value, as in the game (commands take this too).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The usage line of the command that was being read, or of the tool.
static std::string UsageOf(const CLI::App& app, std::string* name) {
    const CLI::App* at = &app;
    *name = app.get_name();
    for (;;) {
        std::vector<const CLI::App*> chosen = at->get_subcommands([](const CLI::App* sub) { return sub->parsed(); });
        if (chosen.empty()) break;
        at = chosen.front();
        *name += " " + at->get_name();
    }
    std::string usage = CLI::Formatter().make_usage(at, *name);
    while (!usage.empty() && (usage.back() == '\n' || usage.back() == ' ')) usage.pop_back();
    return usage;
}

int ParseToolOptions(CLI::App& app, int argc, char** argv) {
    std::vector<std::string> args = ProgramArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    // CLI11 takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string name;
        const std::string usage = UsageOf(app, &name);
        std::fprintf(stderr, "%s: %s\n%s  (%s --help lists them)\n", app.get_name().c_str(), e.what(), usage.c_str(),
                     name.c_str());
        return 2;
    }
    // A tool of commands does nothing without one.
    std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
    if (!commands.empty() && app.get_subcommands().empty()) {
        std::string names;
        for (size_t i = 0; i < commands.size(); ++i)
            names += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i]->get_name();
        std::string name;
        const std::string usage = UsageOf(app, &name);
        std::fprintf(stderr, "%s: a command is needed: %s\n%s  (%s --help lists them)\n", name.c_str(), names.c_str(),
                     usage.c_str(), name.c_str());
        return 2;
    }
    return -1;
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
