// The command line: what each option sets, --help and --version, and the refusals.
#include "app/settings/options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/settings/settings.h"

namespace {

using Overrides = std::vector<std::pair<std::string, std::string>>;

// Takes args by value so that the program's name can go in front without touching the caller's
// list: {"--scale", "3"} reaches ParseOptions as three words, with "vexmire" in the place of
// argv[0]. No null pointer follows the last word, so the count is what ends the list.
int Parse(std::vector<const char*> args, Options* options, std::string* out, std::string* err) {
    args.insert(args.begin(), "vexmire");
    return ParseOptions(int(args.size()), args.data(), options, out, err);
}

TEST(CommandLine, OptionsBecomeOverridesInTheirOrder) {
    struct Case {
        std::vector<const char*> args;
        Overrides overrides;
    } cases[] = {
        {{}, {}},
        {{"--window"}, {{"video.fullscreen", "off"}}},
        {{"--fullscreen"}, {{"video.fullscreen", "on"}}},
        {{"--window", "--fullscreen"}, {{"video.fullscreen", "off"}, {"video.fullscreen", "on"}}},
        {{"--scale", "3"}, {{"video.scale", "3"}}},
        {{"--scale=8"}, {{"video.scale", "8"}}},
        {{"--scale", "2", "--window", "--scale", "4"}, {{"video.fullscreen", "off"}, {"video.scale", "4"}}},
        {{"--nosound", "--nomusic"}, {{"audio.sound", "off"}, {"audio.music", "off"}}},
        {{"--level", "levels/My Shaft.fmp"}, {{"game.level", "levels/My Shaft.fmp"}}},
    };
    for (const Case& c : cases) {
        // A new Options for each case: the overrides compared below then come from this command
        // line and not from an earlier one.
        Options options;
        std::string out, err;
        EXPECT_EQ(Parse(c.args, &options, &out, &err), OPTIONS_RUN) << err;
        // The order counts as well as the pairs. In "--scale 2 --window --scale 4" the first scale
        // is dropped and the second stands after the window's pair, while --window and
        // --fullscreen both stay, the later one last.
        EXPECT_EQ(options.overrides, c.overrides);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }
}

TEST(CommandLine, FoldersAndFiles) {
    Options options;
    std::string out, err;
    ASSERT_EQ(Parse({"--data", "/tmp", "--config=/nowhere/mine.ini"}, &options, &out, &err), OPTIONS_RUN) << err;
    EXPECT_EQ(options.dataFolder, "/tmp");
    EXPECT_EQ(options.configFile, "/nowhere/mine.ini");
    // A word like a Windows-style option is no option on any system.
    EXPECT_EQ(Parse({"/help"}, &options, &out, &err), EXIT_BAD_OPTION);
    // The same Options went through both calls: the two paths have fields of their own and add no
    // override, and the refused word added none either.
    EXPECT_TRUE(options.overrides.empty());
}

TEST(CommandLine, RefusalsNameTheFaultThenGiveTheUsage) {
    struct Case {
        std::vector<const char*> args;
        const char* named;
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"extra"}, "extra"},
        {{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 8"},
        {{"--scale", "9"}, "--scale"},
        {{"--scale", "big"}, "'big'"},
        {{"--scale"}, "--scale"},
        {{"--data", "/no/such/folder"}, "--data: no folder /no/such/folder"},
        {{"--window=no"}, "window"},
    };
    for (const Case& c : cases) {
        Options options;
        std::string out, err;
        EXPECT_EQ(Parse(c.args, &options, &out, &err), EXIT_BAD_OPTION) << c.named;
        EXPECT_EQ(out, "");
        std::istringstream lines(err);
        std::string first, second, third;
        std::getline(lines, first);
        std::getline(lines, second);
        // A refusal is exactly two lines, so reading a third has to fail.
        EXPECT_FALSE(std::getline(lines, third)) << err;
        EXPECT_NE(first.find(c.named), std::string::npos) << first;
        // rfind from position 0 can match at the very start and nowhere else, so this asks whether
        // the line begins with the words.
        EXPECT_EQ(second.rfind("Usage: vexmire [OPTIONS]", 0), 0u) << second;
    }
}

TEST(CommandLine, CheckingAValueLeavesTheSettingsAlone) {
    ResetSettings();
    Options options;
    std::string out, err;
    Parse({"--scale", "5"}, &options, &out, &err);
    // The value 5 has been checked and stored in options by now, but the global settings keep
    // their default until ApplyOptions runs.
    EXPECT_EQ(settings.video.scale, 1);
    ApplyOptions(options);
    EXPECT_EQ(settings.video.scale, 5);
    // The settings are global, so the 5 would otherwise still be there for the tests that run
    // after this one.
    ResetSettings();
}

TEST(CommandLine, HelpListsEveryOptionOnOneLine) {
    Options options;
    std::string out, err;
    ASSERT_EQ(Parse({"--help"}, &options, &out, &err), 0);
    EXPECT_EQ(err, "");
    struct Case {
        const char* option;
        const char* words;
    } cases[] = {
        {"--help", "help"}, {"--version", "version"}, {"--window", "window"}, {"--fullscreen", "full screen"},
        {"--scale N", "640 x 480"}, {"--data DIR", "DIR"}, {"--config FILE", "settings file"},
        {"--nosound", "sound"}, {"--nomusic", "music"},
    };
    for (const Case& c : cases) {
        std::istringstream lines(out);
        std::string line, found;
        // The space added after the option keeps a longer word with the same beginning from
        // matching. If no line matches, found stays empty and the check below fails, so a missing
        // option is caught too.
        while (std::getline(lines, line))
            if (line.find(std::string(c.option) + " ") != std::string::npos) found = line;
        EXPECT_NE(found.find(c.words), std::string::npos) << c.option << " in\n" << out;
    }
}

TEST(CommandLine, VersionIsTheBuildsOwn) {
    Options options;
    std::string out, err;
    ASSERT_EQ(Parse({"--version"}, &options, &out, &err), 0);
    EXPECT_EQ(out, std::string(VersionText()) + "\n");
    EXPECT_EQ(out.rfind("vexmire ", 0), 0u);
    // The text after the name must be a real version: a build that had to fall back to "unknown"
    // fails here.
    EXPECT_EQ(out.find("unknown"), std::string::npos);
}

}  // namespace
