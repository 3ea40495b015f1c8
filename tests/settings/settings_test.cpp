// The settings file: the first start, good and bad lines, overrides, and writing single lines back.
#include "app/settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings/settings_apply.h"
#include "platform/input_device.h"
#include "platform/present_options.h"
#include "platform/system.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder of its own and the path of a settings file in it. The file
// does not exist until a test calls Write, so a LoadSettings before that is a first start. What is
// loaded goes into the global settings, which outlive the fixture and are therefore reset at the
// end.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder("vx-settings-");
        path = folder + "/vexmire.ini";
    }
    void TearDown() override {
        fs::remove_all(folder);
        ResetSettings();
    }
    // Binary mode keeps CR LF and stray control bytes as given. The stream is a temporary that
    // closes at the end of the statement, so the whole text is in the file before the next call
    // reads it. An existing file is cut to nothing first.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Gives the file's bytes unchanged, carriage returns included, so that the tests can compare
    // line endings too.
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder, path;
};

// Loading a path where no file stands creates the file, its folders included, and succeeds without
// a warning. The text written is then held to the form a player relies on, and is read back to
// show that the defaults it spells out are the defaults in force.
TEST_F(SettingsFile, FirstStartWritesEveryDefaultWithItsExplanation) {
    // Neither "config" nor "vexmire" exists in the temporary folder yet, so loading has to make
    // both levels.
    std::string nested = folder + "/config/vexmire/vexmire.ini";
    ASSERT_EQ(LoadSettings(nested.c_str()), 0);
    EXPECT_TRUE(SettingsWarnings().empty());
    std::ifstream in(nested);
    ASSERT_TRUE(in) << "the file was not written";
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), DefaultSettingsText());

    // Every setting line has a comment line right above it that names the values it takes.
    std::istringstream lines(text.str());
    std::string previous, line;
    int settingLines = 0;
    while (std::getline(lines, line)) {
        // What is neither blank, a comment nor a section's head is a setting's line.
        if (!line.empty() && line[0] != '#' && line[0] != '[') {
            ++settingLines;
            EXPECT_EQ(previous.rfind("# ", 0), 0u) << "no comment above: " << line;
            EXPECT_NE(previous.find(": "), std::string::npos) << "no values named above: " << line;
        }
        // Updated for blank lines too: a blank between a comment and its setting makes the check
        // above fail.
        previous = line;
    }
    EXPECT_GT(settingLines, 20);

    // Read back, the written file gives the defaults and no warning.
    ASSERT_EQ(LoadSettings(nested.c_str()), 0);
    // front() on an empty list is never reached: gtest evaluates the streamed message only when
    // the check fails.
    EXPECT_TRUE(SettingsWarnings().empty()) << SettingsWarnings().front();
    EXPECT_EQ(settings.keys.fire, (KeyList{DIK_LCONTROL, DIK_RCONTROL}));
}

TEST_F(SettingsFile, DefaultsAreThoseOfTheGame) {
    ResetSettings();
    struct Case {
        // A reference to the live list in settings, not a copy, so a case shows what the list
        // holds when it is compared.
        const KeyList& keys;
        KeyList expected;
    } cases[] = {
        {settings.keys.up, {DIK_UP}},
        {settings.keys.down, {DIK_DOWN}},
        {settings.keys.left, {DIK_LEFT}},
        {settings.keys.right, {DIK_RIGHT}},
        {settings.keys.fire, {DIK_LCONTROL, DIK_RCONTROL}},
        {settings.keys.weaponSwitch, {DIK_LSHIFT, DIK_RSHIFT}},
        {settings.keys.extra1, {DIK_LMENU, DIK_RMENU}},
        {settings.keys.extra2, {DIK_SPACE}},
        {settings.keys.pause, {DIK_PAUSE, DIK_P}},
        {settings.keys.screenshot, {DIK_F12}},
        {settings.gamepad.fire, {0}},
        {settings.gamepad.weaponSwitch, {1}},
        {settings.gamepad.extra1, {2}},
        {settings.gamepad.extra2, {3}},
    };
    // KeyList compares in order, so Left Ctrl has to come before Right Ctrl in the default for
    // fire.
    for (const Case& c : cases) EXPECT_EQ(c.keys, c.expected);
    EXPECT_TRUE(settings.video.fullscreen);
    EXPECT_EQ(settings.audio.volume, 100);
    EXPECT_FALSE(settings.audio.mute);
    EXPECT_FALSE(settings.game.fireRepeat);
    EXPECT_EQ(settings.game.level, "LEVEL01.FMP");
}

TEST_F(SettingsFile, GoodLinesSetTheirSetting) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"[video]\nscale = 3\n", "video.scale", "3"},
        {"[video]\nfullscreen = off\n", "video.fullscreen", "off"},
        {"[VIDEO]\n  Fullscreen=NO\n", "video.fullscreen", "off"},
        {"[video]\r\nscale = 2\r\n", "video.scale", "2"},
        {"[audio]\nvolume = 0\n", "audio.volume", "0"},
        {"[audio]\nvolume = 100\n", "audio.volume", "100"},
        {"[audio]\nmusic = false\n", "audio.music", "off"},
        {"[keys]\nfire = Space\nextra2 = none\n", "keys.fire", "Space"},
        {"[keys]\nfire = none\n", "keys.fire", "none"},
        {"[gamepad]\nfire = a, 5\n", "gamepad.fire", "a, 5"},
        {"[game]\nfire_repeat = on\n", "game.fire_repeat", "on"},
        {"[video]\nrenderer = gl\n", "video.renderer", "gl"},
        {"[video]\nscale_mode = sharp\n", "video.scale_mode", "sharp"},
        {"[game]\nlevel = Shaft 2.FMP\n", "game.level", "Shaft 2.FMP"},
        {"[game]\nlevel = C:\\Levels\\x;y.fmp \n", "game.level", "C:\\Levels\\x;y.fmp"},
        {"# comment\n; another\n\n[video]\nscale = 4\n[video]\nscale = 5\n", "video.scale", "5"},
    };
    // Every case goes through the same path and replaces the file of the one before. The settings
    // are not reset in between: each load starts from the defaults itself, so a value from an
    // earlier case does not show in a later one.
    for (const Case& c : cases) {
        Write(c.text);
        ASSERT_EQ(LoadSettings(path.c_str()), 0);
        EXPECT_TRUE(SettingsWarnings().empty()) << c.text << SettingsWarnings().front();
        // SettingText gives a switch in one spelling whatever the file had: "NO" and "false" both
        // come back as "off". Lists and the level's name come back as written, apart from blanks
        // around them, so the ";" inside "x;y.fmp" is still there.
        EXPECT_EQ(SettingText(c.name), c.value) << c.text;
    }
}

// Names are matched without regard to case and divided at commas, which is why the comma key has
// to be written as "Comma", while ";" and "=" can stand for themselves. A name may have a blank in
// it, as "Keypad +" does.
TEST_F(SettingsFile, KeyNamesBecomeKeyCodes) {
    struct Case {
        const char* value;
        KeyList codes;
    } cases[] = {
        {"Space", {DIK_SPACE}},
        {"space, left ctrl", {DIK_SPACE, DIK_LCONTROL}},
        {"Keypad +, =", {DIK_ADD, DIK_EQUALS}},
        {";, Comma, F12", {DIK_SEMICOLON, DIK_COMMA, DIK_F12}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        // The keys the cases use are freed from the controls that have them by default.
        Write(std::string("[keys]\nextra2 = none\nvolume_up = none\nscreenshot = none\nfire = ") + c.value + "\n");
        LoadSettings(path.c_str());
        EXPECT_TRUE(SettingsWarnings().empty()) << c.value << SettingsWarnings().front();
        // The codes come in the order of the names: "space, left ctrl" gives Space first. "none"
        // gives an empty list.
        EXPECT_EQ(settings.keys.fire, c.codes) << c.value;
    }
}

TEST_F(SettingsFile, BadLinesWarnWithFileAndLineAndKeepTheDefault) {
    struct Case {
        const char* text;
        const char* warning;   // after "<file>:"
        const char* name;      // keeps its default
    } cases[] = {
        {"[video]\nscale = 9\n", "2: video.scale: '9' is not a whole number from 1 to 8; keeping 1", "video.scale"},
        {"[video]\nscale = two\n", "2: video.scale: 'two'", "video.scale"},
        {"[video]\nscale = 3x\n", "2: video.scale: '3x'", "video.scale"},
        {"[video]\nscale =\n", "2: video.scale: ''", "video.scale"},
        {"[audio]\nvolume = -1\n", "2: audio.volume: '-1'", "audio.volume"},
        {"[audio]\nvolume = 99999999999999999999\n", "2: audio.volume:", "audio.volume"},
        {"[video]\nfullscreen = maybe\n", "2: video.fullscreen: 'maybe' is neither on nor off", "video.fullscreen"},
        {"[keys]\n\nfire = Left Kontrol\n", "3: keys.fire: 'Left Kontrol' is not a key SDL knows", "keys.fire"},
        {"[keys]\nfire = ,\n", "2: keys.fire: an empty key name; keeping Left Ctrl, Right Ctrl", "keys.fire"},
        {"[keys]\nfire = Kontrol, Shft\n", "2: keys.fire: 'Kontrol', 'Shft' are not keys SDL knows", "keys.fire"},
        {"[gamepad]\nfire = 32\n", "2: gamepad.fire: '32' is not a button", "gamepad.fire"},
        {"[video]\nrenderer = vulkan\n", "2: video.renderer: 'vulkan'", "video.renderer"},
        {"[game]\nlevel =\n", "2: game.level: no value; keeping LEVEL01.FMP", "game.level"},
        {"[game]\nlevel = a\x01" "b.fmp\n", "2: game.level: 'a?b.fmp' has a control character in it", "game.level"},
        {"[video]\nwidescreen = on\n", "2: unknown setting 'widescreen' in [video]", "video.fullscreen"},
        {"[sound]\nvolume = 3\n", "1: unknown section [sound]", "audio.volume"},
        {"[video]\nscale 3\n", "2: not a 'key = value' line", "video.scale"},
        {"[video\n", "1: not a 'key = value' line", "video.scale"},
        {"scale = 3\n", "1: setting 'scale' outside any [section]", "video.scale"},
        // A good line, then a bad one for the same setting: the default, not the earlier value.
        {"[video]\nscale = 3\nscale = 0\n", "3: video.scale: '0'", "video.scale"},
    };
    for (const Case& c : cases) {
        // The default has to be read from freshly reset settings, as the case before has loaded a
        // file of its own.
        ResetSettings();
        std::string defaultValue = SettingText(c.name);
        Write(c.text);
        ASSERT_EQ(LoadSettings(path.c_str()), 0) << c.text;
        ASSERT_EQ(SettingsWarnings().size(), 1u) << c.text;
        EXPECT_EQ(SettingsWarnings()[0].rfind(ShownPath(path) + ":" + c.warning, 0), 0u)
            << c.text << "\n" << SettingsWarnings()[0];
        // Where the fault is an unknown section or key, the case names some real setting, which
        // must not have been touched by it.
        EXPECT_EQ(SettingText(c.name), defaultValue) << c.text;
    }
}

TEST_F(SettingsFile, OneWarningPerBadLineAndTheGoodLinesStillCount) {
    // Four lines are bad: scale = 0, bogus, the unknown key loud and the key of 400 letters. The
    // three good ones stand between and after them, so reading has to go on past each fault.
    Write("[video]\nscale = 0\nfullscreen = off\nbogus\n[audio]\nvolume = 50\nloud = yes\n" +
          std::string(400, 'x') + " = 1\nmusic = off\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    EXPECT_EQ(SettingsWarnings().size(), 4u);
    EXPECT_EQ(SettingText("video.fullscreen"), "off");
    EXPECT_EQ(SettingText("audio.volume"), "50");
    EXPECT_EQ(SettingText("audio.music"), "off");
    // The player's text in a warning is cut short, and a terminal's control codes in it are not passed on.
    EXPECT_NE(SettingsWarnings()[3].find("'" + std::string(40, 'x') + "...'"), std::string::npos) << SettingsWarnings()[3];
    // The escape and the bell are replaced by one "?" each, and the printable characters between
    // them stay: the seven-byte value's text reads "?]2;x?" in the warning.
    Write("[video]\nscale = \x1b]2;x\x07\n");
    LoadSettings(path.c_str());
    ASSERT_EQ(SettingsWarnings().size(), 1u);
    EXPECT_NE(SettingsWarnings()[0].find("'?]2;x?'"), std::string::npos) << SettingsWarnings()[0];
}

// What a screen shows of the warnings: each line's number and its fault, in line order, counted by line.
TEST_F(SettingsFile, TheLinesWarnedAboutAreListedWithTheirNumbersAndCounted) {
    Write("[keys]\nfire = Left Ctrl\npause = Left Ctrl\n[video]\nscale = 0\nbogus\nfullscreen = off\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    const std::vector<SettingsLineWarning>& w = SettingsLineWarnings();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].line, 3);
    EXPECT_EQ(w[0].text.rfind("keys.pause: Left Ctrl is also bound to keys.fire (line 2)", 0), 0u) << w[0].text;
    EXPECT_EQ(w[1].line, 5);
    EXPECT_EQ(w[1].text.rfind("video.scale: '0'", 0), 0u) << w[1].text;
    EXPECT_EQ(w[2].line, 6);
    EXPECT_EQ(w[2].text.rfind("not a 'key = value' line", 0), 0u) << w[2].text;
    EXPECT_EQ(SettingsLinesWarnedAbout(), 3);
    // Two faults of one line (mute clashes with fire and with pause) count once; a good file has none.
    ReadSettingsText("[keys]\nfire = Left Ctrl\npause = Left Ctrl\nmute = Left Ctrl\n", path);
    EXPECT_EQ(SettingsLineWarnings().size(), 3u);
    EXPECT_EQ(SettingsLinesWarnedAbout(), 2);
    Write("[video]\nscale = 2\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    // A new load drops the warnings of the text read before it.
    EXPECT_TRUE(SettingsLineWarnings().empty());
    EXPECT_EQ(SettingsLinesWarnedAbout(), 0);
}

// A bad name in a list costs that name and not the whole line, as long as a good one is left. The
// good names keep their order and spelling, and the warning tells both what was wrong and what is
// kept.
TEST_F(SettingsFile, AListKeepsItsGoodNames) {
    struct Case {
        const char* text;
        const char* warning;   // after "<file>:"
        const char* name;
        const char* kept;
        KeyList codes;
    } cases[] = {
        {"[keys]\nswitch = Lft Shift, Right Shift\n",
         "2: keys.switch: 'Lft Shift' is not a key SDL knows; keeping Right Shift", "keys.switch", "Right Shift",
         {DIK_RSHIFT}},
        {"[keys]\nfire = Right Ctrl,\n", "2: keys.fire: an empty key name; keeping Right Ctrl", "keys.fire",
         "Right Ctrl", {DIK_RCONTROL}},
        {"[keys]\nfire = Kontrol, right ctrl, Shft, Left Ctrl\n",
         "2: keys.fire: 'Kontrol', 'Shft' are not keys SDL knows; keeping right ctrl, Left Ctrl", "keys.fire",
         "right ctrl, Left Ctrl", {DIK_RCONTROL, DIK_LCONTROL}},
        {"[gamepad]\nfire = a, 40\n", "2: gamepad.fire: '40' is not a button (0 to 31 or a name); keeping a",
         "gamepad.fire", "a", {0}},
    };
    for (const Case& c : cases) {
        Write(c.text);
        ASSERT_EQ(LoadSettings(path.c_str()), 0) << c.text;
        ASSERT_EQ(SettingsWarnings().size(), 1u) << c.text;
        EXPECT_EQ(SettingsWarnings()[0], ShownPath(path) + ":" + c.warning);
        // The text shows the player's own spelling, "right ctrl" in small letters, while the codes
        // checked below are those of the keys.
        EXPECT_EQ(SettingText(c.name), c.kept);
        // The table uses three settings, and whatever is not one of the two key lists is taken for
        // gamepad.fire. A case for another setting needs a branch of its own here.
        const KeyList& list = std::string(c.name) == "keys.switch" ? settings.keys.weaponSwitch
                              : std::string(c.name) == "keys.fire" ? settings.keys.fire
                                                                   : settings.gamepad.fire;
        EXPECT_EQ(list, c.codes) << c.text;
    }
    // A NUL or a lone CR inside a name makes it no key, not the key its first letters name.
    for (const std::string& text : {std::string("[keys]\nfire = [\0\0, Right Ctrl\n", 30),
                                    std::string("[keys]\nfire = [ y\res, Right Ctrl\n")}) {
        // The first text is built with its length, 30 bytes, because its two NULs would end a
        // plain C string early. Write takes a std::string, so they reach the file.
        Write(text);
        ASSERT_EQ(LoadSettings(path.c_str()), 0);
        EXPECT_EQ(SettingsWarnings().size(), 1u);
        EXPECT_EQ(SettingText("keys.fire"), "Right Ctrl");
        EXPECT_EQ(settings.keys.fire, (KeyList{DIK_RCONTROL}));
    }
    // The command line has no line to keep part of: a bad name refuses the whole value there.
    ResetSettings();
    std::string error;
    // "Space" is a good name, but it is not taken: the call fails, the error names the bad one,
    // and both the codes and the text stay at the default.
    EXPECT_EQ(OverrideSetting("keys.fire", "Space, Kontrol", &error), -1);
    EXPECT_NE(error.find("'Kontrol'"), std::string::npos);
    EXPECT_EQ(settings.keys.fire, (KeyList{DIK_LCONTROL, DIK_RCONTROL}));
    EXPECT_EQ(SettingText("keys.fire"), "Left Ctrl, Right Ctrl");
}

// Two controls clash when they hold the same key and can be read at the same time. The comparison
// is by key and not by spelling, so "Q" and "q" clash, and it is made on the values that hold in
// the end: a line replaced by a later one for the same setting no longer counts.
TEST_F(SettingsFile, AKeyTwoControlsReadAtOnceShareIsWarnedOf) {
    struct Case {
        const char* text;
        const char* warning;   // after "<file>:"; "" for none
    } cases[] = {
        // The other control keeps its default.
        {"[keys]\nfire = Space\n", "2: keys.fire: Space is also bound to keys.extra2 (its default)"},
        // Both in the file: told at the later line.
        {"[keys]\nfire = Q\npause = q\n", "3: keys.pause: q is also bound to keys.fire (line 2)"},
        {"[keys]\npause = q\n\nfire = Q, Right Ctrl\n", "4: keys.fire: Q is also bound to keys.pause (line 2)"},
        // The line that counts is the last one for a setting.
        {"[keys]\nfire = Q\nfire = Right Ctrl\npause = Q\n", ""},
        // Fast forward is read only in a replay, the game's controls only in a game.
        {"[keys]\nfast_forward = Left Ctrl\n", ""},
        {"[keys]\nfast_forward = P\n", "2: keys.fast_forward: P is also bound to keys.pause (its default)"},
        {"[gamepad]\npause = 0\n", "2: gamepad.pause: button 0 is also bound to gamepad.fire (its default)"},
        {"[gamepad]\npause = b\n", "2: gamepad.pause: button 1 is also bound to gamepad.switch (its default)"},
        {"[gamepad]\npause = b\nswitch = 5\n", ""},
        // Keys and buttons are not the same thing, and a list may name a key twice.
        {"[keys]\nfire = Space, space\nextra2 = none\n[gamepad]\nfire = 3\nextra2 = none\n", ""},
    };
    for (const Case& c : cases) {
        Write(c.text);
        ASSERT_EQ(LoadSettings(path.c_str()), 0) << c.text;
        if (!*c.warning) {
            EXPECT_TRUE(SettingsWarnings().empty()) << c.text << SettingsWarnings().front();
            // With no warning expected there is no element 0 to compare below.
            continue;
        }
        ASSERT_EQ(SettingsWarnings().size(), 1u) << c.text;
        EXPECT_EQ(SettingsWarnings()[0], ShownPath(path) + ":" + c.warning);
    }
}

TEST_F(SettingsFile, WarningsComeInTheOrderOfTheLines) {
    Write("[video]\nscale = 0\nbogus\nfullscreen = maybe\n[nope\n[keys]\nfire = Space\nx\nextra1 = Kontrol\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    std::vector<int> lines;
    // Skips the path and its colon to reach the number, where atoi stops at the next colon. This
    // counts on the path in the warning being as long as path itself.
    for (const std::string& w : SettingsWarnings()) lines.push_back(std::atoi(w.c_str() + path.size() + 1));
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 7, 8, 9}));
}

// An override changes the value in memory and not the file. Saving another setting must not carry
// it along, so the next load brings back the value from the file.
TEST_F(SettingsFile, OverridesLastForTheRunOnly) {
    Write("[video]\nscale = 2\n");
    LoadSettings(path.c_str());
    std::string error;
    ASSERT_EQ(OverrideSetting("video.scale", "3", &error), 0);
    EXPECT_EQ(settings.video.scale, 3);
    // A refused value leaves the override before it in force: the scale is still 3 below, and
    // neither 2 nor 1.
    EXPECT_EQ(OverrideSetting("video.scale", "0", &error), -1);
    EXPECT_NE(error.find("'0'"), std::string::npos);
    EXPECT_EQ(OverrideSetting("video.zoom", "2", &error), -1);
    EXPECT_EQ(settings.video.scale, 3);

    settings.audio.volume = 40;
    // The scale in memory is 3 at this moment, but the file goes on saying 2: a save writes the
    // one setting it is asked for. As the file has no [audio] section, one is added after a blank
    // line.
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    EXPECT_EQ(Read(), "[video]\nscale = 2\n\n[audio]\nvolume = 40\n");
    LoadSettings(path.c_str());
    EXPECT_EQ(settings.video.scale, 2);
}

// SaveSetting takes the value from the global settings, so each case loads the file, changes the
// volume in memory and saves it by name. Comments, blanks and other sections have to come through
// byte for byte.
TEST_F(SettingsFile, SavingRewritesOneLineAndKeepsEverythingElse) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        // The setting's own line, spelt and indented as the player had it.
        {"# mine\n[audio]\n# how loud\n  Volume=100\nmusic = off   \n\n# the end\n",
         "# mine\n[audio]\n# how loud\n  Volume=35\nmusic = off   \n\n# the end\n"},
        // The last of two lines is the one that counts, and the one written.
        {"[audio]\nvolume = 10\nvolume = 20\n", "[audio]\nvolume = 10\nvolume = 35\n"},
        // Missing in its section: added after the section's last setting.
        {"[audio]\nmusic = on\n# trailing\n[video]\nscale = 2\n",
         "[audio]\nmusic = on\nvolume = 35\n# trailing\n[video]\nscale = 2\n"},
        // A line of the same name in another section is not it.
        {"[video]\nvolume = 3\n", "[video]\nvolume = 3\n\n[audio]\nvolume = 35\n"},
    };
    for (const Case& c : cases) {
        Write(c.before);
        LoadSettings(path.c_str());
        // Set after loading, since LoadSettings would overwrite it with the value from the file.
        settings.audio.volume = 35;
        ASSERT_EQ(SaveSetting("audio.volume"), 0) << c.before;
        EXPECT_EQ(Read(), c.after) << c.before;
    }
}

TEST_F(SettingsFile, SavingReplacesTheFileWhole) {
    Write("[audio]\nvolume = 100\n");
    LoadSettings(path.c_str());
    // A reader that has the old file open keeps seeing all of it: the new one is renamed over it,
    // not written into it.
    std::ifstream old(path, std::ios::binary);
    settings.audio.volume = 5;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    std::stringstream oldText;
    // Read through the stream opened before the save, which still refers to the old file. Read()
    // below opens the path anew and finds the new one.
    oldText << old.rdbuf();
    EXPECT_EQ(oldText.str(), "[audio]\nvolume = 100\n");
    EXPECT_EQ(Read(), "[audio]\nvolume = 5\n");
    // The file and the lock every save takes on the file beside it: nothing else.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vexmire.ini", "vexmire.ini.lock"})) << "a temporary file was left behind";
}

// Renaming a new file over the link itself would put a plain file in its place and leave the
// target with the old volume. The save therefore has to replace the file the link leads to.
TEST_F(SettingsFile, ALinkedSettingsFileStaysALink) {
    fs::create_directory(folder + "/dotfiles");
    std::string target = folder + "/dotfiles/vexmire.ini";
    std::ofstream(target) << "# mine\n[audio]\nvolume = 100\n";
    fs::create_symlink(target, path);
    LoadSettings(path.c_str());
    settings.audio.volume = 60;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    EXPECT_TRUE(fs::is_symlink(path));
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# mine\n[audio]\nvolume = 60\n");
}

TEST_F(SettingsFile, SavingKeepsThePermissionsAndLineEndingsThePlayerGaveTheFile) {
    Write("[audio]\nvolume = 100\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);   // made private
    LoadSettings(path.c_str());
    settings.audio.volume = 5;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    // A save puts a new file in the place of the old one, so the old one's permissions have to be
    // carried over: a file its owner made private must not become readable to others.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    Write("# mine\r\n[audio]\r\nvolume = 100\r\n[video]\r\nscale = 2\r\n");
    LoadSettings(path.c_str());
    settings.audio.mute = true;
    ASSERT_EQ(SaveSetting("audio.mute"), 0);
    settings.audio.volume = 35;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    // mute was missing and went in after volume, the last setting of its section, with the file's
    // own CR LF. The second save then changed the volume's line where it stood.
    EXPECT_EQ(Read(), "# mine\r\n[audio]\r\nvolume = 35\r\nmute = on\r\n[video]\r\nscale = 2\r\n");
}

TEST_F(SettingsFile, ALinkToNothingYetIsWrittenThroughToWhereItPoints) {
    fs::create_directory(folder + "/dotfiles");
    const std::string target = folder + "/dotfiles/vexmire.ini";
    // The target is taken from the folder the link is in and not from the working directory, so it
    // leads to the same file as target above.
    fs::create_symlink("dotfiles/vexmire.ini", path);   // relative, as dotfile managers make them
    // The first start writes the file where the link points.
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    // The first start must not mistake the link for a missing file and put a plain file in its
    // place.
    EXPECT_TRUE(fs::is_symlink(path));
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), DefaultSettingsText());
    // The file gone while the game runs: a volume key writes it there again.
    fs::remove(target);
    // The link leads to nothing again, but the settings in memory are still there, so the save has
    // a value to write and makes the file anew at the target.
    settings.audio.volume = 60;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(fs::is_regular_file(target));
    LoadSettings(path.c_str());
    EXPECT_EQ(settings.audio.volume, 60);
}

TEST_F(SettingsFile, WhatASaveCutShortLeftIsRemovedAtTheNextStart) {
    Write("[audio]\nvolume = 100\n");
    // A kill between writing and renaming leaves the whole new file beside the old one.
    std::ofstream(path + ".Ab12Cd") << "[audio]\nvolume = 95\n";
    // Names that are not of that form are the player's own.
    for (const char* name : {"vexmire.ini.bak", "vexmire.ini.Ab12C", "vexmire.ini.Ab12Cde", "other.ini.Ab12Cd"})
        std::ofstream(folder + "/" + name) << "x";
    // Left-overs are known by the file's full name, a dot and six characters, as in "Ab12Cd".
    // "bak" has three, "Ab12C" five and "Ab12Cde" seven, and the last name belongs to another
    // file, so those four stay.
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    // The left-over holds 95 and is not taken up: the file under the proper name is the one that
    // counts.
    EXPECT_EQ(settings.audio.volume, 100);
    EXPECT_FALSE(fs::exists(path + ".Ab12Cd"));
    for (const char* name : {"vexmire.ini.bak", "vexmire.ini.Ab12C", "vexmire.ini.Ab12Cde", "other.ini.Ab12Cd"})
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
}

// A save that cannot finish returns -1, warns, and clears away the new file it had begun. What
// stands at the path must be left as it is.
TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAndNoLitter) {
    Write("[audio]\nvolume = 100\n");
    LoadSettings(path.c_str());
    // Where the file was, a folder now stands: the rename over it fails.
    fs::remove(path);
    fs::create_directory(path);
    fs::path inside = fs::path(path) / "keep";
    // With something in it, the folder cannot be taken for an empty one and removed to make room.
    std::ofstream(inside) << "x";
    settings.audio.volume = 5;
    EXPECT_EQ(SaveSetting("audio.volume"), -1);
    // The load before was clean, so the one warning comes from the save.
    ASSERT_EQ(SettingsWarnings().size(), 1u);
    EXPECT_NE(SettingsWarnings()[0].find("not saved"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path));
    // The file and the lock every save takes on the file beside it: nothing else.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vexmire.ini", "vexmire.ini.lock"})) << "a temporary file was left behind";
}

TEST_F(SettingsFile, UnreadableOrUncreatableFilesGiveTheDefaults) {
    fs::create_directory(path);   // a folder cannot be read as a file
    // A folder cannot be opened for writing, so this changes nothing and the path still leads to a
    // folder.
    Write("");
    EXPECT_EQ(LoadSettings(path.c_str()), -1);
    EXPECT_EQ(SettingsWarnings().size(), 1u);
    std::string underAFile = folder + "/plain";
    std::ofstream(underAFile) << "x";
    // A plain file stands where a folder would be needed, so neither the folder nor the settings
    // file can be made.
    std::string impossible = underAFile + "/vexmire.ini";
    EXPECT_EQ(LoadSettings(impossible.c_str()), -1);
    EXPECT_NE(SettingsWarnings()[0].find("cannot be created"), std::string::npos);
    EXPECT_EQ(settings.video.scale, 1);
}

TEST_F(SettingsFile, AFileOverTheSizeASettingsFileMayHaveIsRefusedSayingSo) {
    std::string big = "[video]\nscale = 2\n";
    // 1u << 20 is 1048576 bytes, and one more makes 1048577, the first size refused. The filling
    // is one long comment, so size is the sole reason to refuse a text that is otherwise good.
    big.resize((1u << 20) + 1, '#');
    Write(big);
    EXPECT_EQ(LoadSettings(path.c_str()), -1);
    ASSERT_EQ(SettingsWarnings().size(), 1u);
    EXPECT_EQ(SettingsWarnings()[0], ShownPath(path) + ": is 1048577 bytes, over the 1 MB a settings file may have; using the defaults");
    // The file asks for 2, but nothing of a refused file is used, not even its good beginning.
    EXPECT_EQ(settings.video.scale, 1);
    // Exactly 1 MB is still a settings file.
    big.pop_back();
    // Now exactly 1048576 bytes: the limit itself is allowed, and the scale of 2 shows that the
    // text was read.
    Write(big);
    EXPECT_EQ(LoadSettings(path.c_str()), 0);
    EXPECT_EQ(settings.video.scale, 2);
    // Nor is a setting written into one that is too long.
    big += "#";
    // The file grows past the limit after it was loaded, so the save has to look at the size again
    // and cannot rely on what the load found.
    Write(big);
    settings.audio.volume = 5;
    EXPECT_EQ(SaveSetting("audio.volume"), -1);
    ASSERT_EQ(SettingsWarnings().size(), 1u);
    EXPECT_NE(SettingsWarnings()[0].find("over the 1 MB a settings file may have; audio.volume not saved"),
              std::string::npos);
    // The refused save must not have cut or changed the file.
    EXPECT_EQ(Read(), big);
}

// The display gets its present path and scale mode from the settings.
TEST_F(SettingsFile, TheDisplayGetsItsRendererAndScaleMode) {
    Write("[video]\nrenderer = sdl\nscale_mode = integer\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    // Hands the loaded values on to the display's options, which are kept apart from settings and
    // read back through GetPresentOptions.
    ApplySettings();
    EXPECT_EQ(GetPresentOptions().renderer, RENDERER_SDL);
    EXPECT_EQ(GetPresentOptions().scale, SCALE_INTEGER);
    ResetSettings();
    // Resetting the settings does not by itself show in the display's options, so they are applied
    // once more. This also leaves them at their defaults for later tests, as TearDown resets the
    // settings without applying them.
    ApplySettings();
    EXPECT_EQ(GetPresentOptions().renderer, RENDERER_AUTO);
    EXPECT_EQ(GetPresentOptions().scale, SCALE_AUTO);
}

// XDG_CONFIG_HOME counts only as an absolute path. When it is unset, empty or relative, ".config"
// in the home folder takes its place, and with no home either the path is empty.
TEST(SettingsPlace, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/conf", "/home/p", "/x/conf/vexmire/vexmire.ini"},
        {nullptr, "/home/p", "/home/p/.config/vexmire/vexmire.ini"},
        {"relative", "/home/p", "/home/p/.config/vexmire/vexmire.ini"},
        {"", "/home/p", "/home/p/.config/vexmire/vexmire.ini"},
        {nullptr, nullptr, ""},
    };
    // Copied into strings, because the loop below changes both variables and the pointers from
    // getenv may not hold after that.
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        SetEnvironment("XDG_CONFIG_HOME", c.xdg);
        SetEnvironment("HOME", c.home);
        EXPECT_EQ(SettingsPath(), c.expected);
    }
    SetEnvironment("XDG_CONFIG_HOME", savedXdg.empty() ? nullptr : savedXdg.c_str());
    SetEnvironment("HOME", savedHome.c_str());
}

// A ";" or "#" after a blank or a tab begins a note. The value is read without it, and a save
// changes the value while the note and the blank before it stay as the player typed them.
TEST_F(SettingsFile, ANoteAfterAValueIsReadPastAndKeptWhenTheValueIsWritten) {
    Write("[audio]\nvolume = 50 ; loud\nmute = on\t# for the night\n");
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    EXPECT_TRUE(SettingsWarnings().empty()) << SettingsWarnings()[0];
    EXPECT_EQ(settings.audio.volume, 50);
    EXPECT_TRUE(settings.audio.mute);
    settings.audio.volume = 80;
    settings.audio.mute = false;
    // Both values have changed in memory, and each save writes its own line; the second must keep
    // what the first one wrote.
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    ASSERT_EQ(SaveSetting("audio.mute"), 0);
    EXPECT_EQ(Read(), "[audio]\nvolume = 80 ; loud\nmute = off\t# for the night\n");
}

TEST_F(SettingsFile, AnEmptyKeyListWarnsAndKeepsTheDefaultWhileNoneUnbinds) {
    // A copy and not a reference, as each load below replaces the list in settings.
    const KeyList fireDefault = settings.keys.fire;
    ASSERT_FALSE(fireDefault.empty());
    struct Case {
        const char* line;
        bool warned;
        bool bound;
    } cases[] = {
        {"fire =", true, true},
        {"fire =   \r", true, true},
        {"fire = none", false, false},
    };
    for (const Case& c : cases) {
        // In the second case the carriage return and the newline added here make one CR LF ending,
        // so that value is as empty as the first.
        Write(std::string("[keys]\n") + c.line + "\n");
        // Warnings go to stderr as well as into the list, and this test looks at what is printed
        // there. Each capture has to be ended by GetCapturedStderr before the next one begins.
        testing::internal::CaptureStderr();
        LoadSettings(path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!said.empty(), c.warned) << c.line << ": " << said;
        if (c.warned) {
            EXPECT_NE(said.find(":2: keys.fire"), std::string::npos) << said;
        }
        // An empty value is a fault and leaves the default bound, while "none" is a choice and
        // gives an empty list without a warning.
        EXPECT_EQ(settings.keys.fire, c.bound ? fireDefault : KeyList{}) << c.line;
    }
}

// A file that may not be written, or is not in UTF-8, is left byte for byte as it was. The changed
// value still holds in memory, each save returns -1, and the player is told once and not at every
// change.
TEST_F(SettingsFile, AReadOnlyOrUtf16FileIsNeverWrittenAndTheChangeHoldsForTheRun) {
    struct Case {
        const char* what;
        std::string bytes;
        bool readOnly;
        const char* said;
    } cases[] = {
        {"read-only", "[audio]\nvolume = 50\n", true, "read-only"},
        {"UTF-16, little-endian", std::string("\xFF\xFE[\0a\0]\0\n\0", 10), false, "UTF-8"},
        {"UTF-16, big-endian", std::string("\xFE\xFF\0[\0a\0]\0\n", 10), false, "UTF-8"},
    };
    for (const Case& c : cases) {
        // The UTF-16 texts are built with their length of 10 bytes, since every second character
        // or so is a NUL, and are written and compared whole.
        Write(c.bytes);
        if (c.readOnly) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        testing::internal::CaptureStderr();
        LoadSettings(path.c_str());
        settings.audio.volume = 20;
        EXPECT_EQ(SaveSetting("audio.volume"), -1) << c.what;
        ASSERT_FALSE(SettingsWarnings().empty()) << c.what;
        EXPECT_NE(SettingsWarnings().back().find(c.said), std::string::npos) << c.what;
        // Fails like the first save, but must not print the warning again.
        EXPECT_EQ(SaveSetting("audio.volume"), -1) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        size_t told = 0;
        // Counts how often the word stands in the output of the load and both saves together.
        // Moving on by one after each hit keeps the search from finding the same place for ever.
        for (size_t at = 0; (at = said.find("warning", at)) != std::string::npos; ++at) ++told;
        EXPECT_EQ(told, 1u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(Read(), c.bytes) << c.what << ": the file was written";
        EXPECT_EQ(settings.audio.volume, 20) << c.what << ": the change did not hold";
        // Write permission comes back here, or the next case's Write could not replace the bytes.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Made writable again, it is written at the next change.
    Write("[audio]\nvolume = 50\n");
    fs::permissions(path, fs::perms::owner_read);
    LoadSettings(path.c_str());
    settings.audio.volume = 30;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveSetting("audio.volume"), -1);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // A refusal is not remembered as final: the save looks at the file again, finds it writable
    // and writes the 30 that was held in memory.
    EXPECT_EQ(SaveSetting("audio.volume"), 0);
    // Ends the capture, which was there to keep the expected warning out of the test's output; the
    // text itself is not needed.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(), "[audio]\nvolume = 30\n");
}

// Two names lead to one file here. Renaming a new file over one of them would part them and leave
// the other with the old text, so this file is written in place, unlike one with a single name.
TEST_F(SettingsFile, AHardLinkedFileIsWrittenInPlaceSoThatEveryNameSeesTheChange) {
    Write("[audio]\nvolume = 50\n# a longer line than the new file will have\n");
    const std::string other = folder + "/dotfiles-vexmire.ini";
    fs::create_hard_link(path, other);
    LoadSettings(path.c_str());
    std::string error;
    // The new value comes from an override this time. Asked to save that very setting, SaveSetting
    // writes the value in force, wherever it came from.
    ASSERT_EQ(OverrideSetting("audio.volume", "7", &error), 0) << error;
    ASSERT_EQ(SaveSetting("audio.volume"), 0);
    // "7" is one byte shorter than "50", so the file must also be cut to its new length, or the
    // old last byte would be left over at the end.
    const std::string expected = "[audio]\nvolume = 7\n# a longer line than the new file will have\n";
    EXPECT_EQ(Read(), expected);
    std::ifstream in(other, std::ios::binary);
    std::stringstream seen;
    seen << in.rdbuf();
    EXPECT_EQ(seen.str(), expected) << "the other name kept the old text";
}

}  // namespace
