// The options screen's model: its pages hold every setting, the focus moves, keys and buttons are
// bound (a clash asked about, a cancel), defaults come back after a question, and each change is
// one line of the settings file.
#include "app/settings/options_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/launcher/launcher_pad.h"
#include "app/play/level_choice.h"
#include "app/settings/settings.h"
#include "device/input.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

// Scan codes, the second number OptionsKey takes beside the virtual key. A binding stores the scan
// code, as the KeyList comparisons below show.
constexpr int KEY_SPACE = 0x39, KEY_F = 0x21;

class OptionsScreen : public ::testing::Test {
protected:
    // The folder is new and has no settings file, so LoadSettings writes the default one.
    // ChangedLines relies on that starting point, and the screen is opened after the load so that
    // it shows those values.
    void SetUp() override {
        folder = MakeTempFolder("vx-options-");
        path = folder + "/vexmire.ini";
        ASSERT_EQ(LoadSettings(path.c_str()), 0);   // the first start's file
        OpenOptionsScreen(false);
    }
    void TearDown() override {
        CloseOptionsScreen();
        fs::remove_all(folder);
        ResetSettings();
    }
    // Read in binary, so the comparisons see the line ends exactly as they were written.
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of the file that differ from the first start's, as "before -> after".
    std::vector<std::string> ChangedLines() const {
        std::istringstream was(DefaultSettingsText()), now(Read());
        std::vector<std::string> changed;
        std::string a, b;
        // Lines are paired by position, not by name: one line inserted in the middle would make
        // the lines after it show up as changed too.
        while (std::getline(was, a)) {
            if (!std::getline(now, b)) b = "(gone)";
            if (a != b) changed.push_back(a + " -> " + b);
        }
        // Reports just the first line beyond the default text, which is enough to make a
        // comparison fail.
        if (std::getline(now, b)) changed.push_back("(added) " + b);
        return changed;
    }
    // A fresh press, not a repeat. The scan code may stay 0 for keys that move or choose, but a
    // key that is to be bound needs its real one.
    void Key(int vk, int code = 0) { OptionsKey(vk, code, false); }
    // Left and Right turn pages only while the focus is on the strip, row 0, so the focus climbs
    // there first. Right wraps from the last page to the first, so going one way reaches every
    // page. Call it while the screen is browsing; during a wait or a question these keys mean
    // something else and the loops might not end.
    void GoToPage(OptionsPage page) {
        while (OptionsFocus() != 0) Key(VK_UP);
        while (OptionsScreenPage() != page) Key(VK_RIGHT);
    }
    // Focus on the row of a setting of the page shown.
    void FocusSetting(const std::string& name) {
        // Down wraps from the last row to the first, so rows above the focus are found too. The
        // limit of 40 steps turns a misspelt name or a wrong page into a failure instead of an
        // endless loop.
        for (int tries = 0; tries < 40 && OptionsRows()[size_t(OptionsFocus())].setting != name; ++tries)
            Key(VK_DOWN);
        ASSERT_EQ(OptionsRows()[size_t(OptionsFocus())].setting, name);
    }
    const OptionsRow& Row(const std::string& name) {
        for (const OptionsRow& r : OptionsRows())
            if (r.setting == name) return r;
        // Static, because the function returns a reference and the empty row has to outlive the
        // call.
        static OptionsRow none{};
        ADD_FAILURE() << name << " is not on this page";
        return none;
    }
    std::string folder, path;
};

TEST_F(OptionsScreen, EveryPageTogetherHoldsEverySettingOnceWithItsValue) {
    // A multiset keeps duplicates: a setting on two pages counts 2 and fails the check for 1. The
    // size comparison at the end then catches a row whose name is not among the settings.
    std::multiset<std::string> shown;
    for (int page = 0; page < PAGE_COUNT; ++page) {
        GoToPage(OptionsPage(page));
        const std::vector<OptionsRow>& rows = OptionsRows();
        ASSERT_FALSE(rows.empty());
        // Other tests build on this order: GoToPage takes row 0 for the strip, and the click test
        // takes the last row for Done.
        EXPECT_EQ(rows.front().kind, ROW_PAGES);
        EXPECT_EQ(rows.back().kind, ROW_DONE);
        for (const OptionsRow& r : rows) {
            if (r.kind != ROW_SETTING) continue;
            shown.insert(r.setting);
            EXPECT_FALSE(r.label.empty()) << r.setting;
            EXPECT_FALSE(r.value.empty()) << r.setting;
        }
    }
    for (const SettingInfo& s : AllSettings()) EXPECT_EQ(shown.count(s.name), 1u) << s.name;
    EXPECT_EQ(shown.size(), AllSettings().size());
}

TEST_F(OptionsScreen, TheFocusMovesRoundTheRowsAndTheStripTurnsThePages) {
    EXPECT_EQ(OptionsScreenPage(), PAGE_VIDEO);
    EXPECT_EQ(OptionsFocus(), 0);
    const struct {
        int vk;
        OptionsPage page;
        int focus;   // -1: the last row
    } steps[] = {
        {VK_RIGHT, PAGE_SOUND, 0}, {VK_LEFT, PAGE_VIDEO, 0}, {VK_LEFT, PAGE_GAME, 0}, {VK_TAB, PAGE_VIDEO, 0},
        {VK_DOWN, PAGE_VIDEO, 1},  {VK_DOWN, PAGE_VIDEO, 2}, {VK_UP, PAGE_VIDEO, 1},  {VK_UP, PAGE_VIDEO, 0},
        {VK_UP, PAGE_VIDEO, -1},   {VK_DOWN, PAGE_VIDEO, 0},
    };
    // The steps form one walk, each starting where the one before ended. Left from Video wraps to
    // Game, and Tab goes on from there to Video. Up from row 0 lands on the last row, and Down
    // returns to 0.
    for (const auto& s : steps) {
        Key(s.vk);
        EXPECT_EQ(OptionsScreenPage(), s.page) << "key " << s.vk;
        EXPECT_EQ(OptionsFocus(), s.focus < 0 ? int(OptionsRows().size()) - 1 : s.focus) << "key " << s.vk;
    }
    // The pad's d-pad does what the arrows do, its first button chooses, its second goes back.
    PadPresses down;
    down.directions = CTRL_DOWN;
    OptionsPad(down);
    EXPECT_EQ(OptionsFocus(), 1);
    PadPresses back;
    // A mask with one bit for each button, so 2 is bit 1, the second button. While browsing, going
    // back closes the screen.
    back.buttons = 2;
    OptionsPad(back);
    EXPECT_FALSE(OptionsScreenOpen());
}

TEST_F(OptionsScreen, AChangeIsOneLineOfTheFileAndTheValueShown) {
    const struct {
        OptionsPage page;
        const char* setting;
        int vk;
        const char* line;     // the file's line after it
        const char* shown;
    } cases[] = {
        {PAGE_SOUND, "audio.volume", VK_LEFT, "volume = 95", "95%"},
        {PAGE_SOUND, "audio.volume", VK_RIGHT, "volume = 100", "100%"},
        {PAGE_SOUND, "audio.volume", VK_RIGHT, "volume = 100", "100%"},   // already at the top
        {PAGE_SOUND, "audio.mute", VK_RETURN, "mute = on", "on"},
        {PAGE_SOUND, "audio.mute", VK_LEFT, "mute = off", "off"},
        {PAGE_VIDEO, "video.scale_mode", VK_RIGHT, "scale_mode = integer", "integer"},
        {PAGE_VIDEO, "video.scale_mode", VK_LEFT, "scale_mode = auto", "auto"},
        {PAGE_VIDEO, "video.scale_mode", VK_LEFT, "scale_mode = sharp", "sharp"},
        {PAGE_VIDEO, "video.scale", VK_RIGHT, "scale = 2", "2 x"},
        {PAGE_GAMEPAD, "gamepad.dead_zone", VK_RIGHT, "dead_zone = 29", "29%"},
    };
    // The order of the cases matters, since each starts from the value the last one left: volume
    // goes 100, 95, 100 and stays there, and scale mode goes auto, integer, auto, then wraps to
    // sharp. Volume and mute end at their defaults, so they are absent from the changed lines
    // below.
    for (const auto& c : cases) {
        GoToPage(c.page);
        FocusSetting(c.setting);
        Key(c.vk);
        EXPECT_EQ(Row(c.setting).value, c.shown) << c.setting;
        const std::string text = Read();
        // The line ends on both sides make this a whole-line match; without the first, "volume =
        // 95" would also be found inside "music_volume = 95".
        EXPECT_NE(text.find("\n" + std::string(c.line) + "\n"), std::string::npos) << c.line;
    }
    // Every other line is as the first start wrote it.
    EXPECT_EQ(ChangedLines(), (std::vector<std::string>{"scale = 1 -> scale = 2", "scale_mode = auto -> scale_mode = sharp",
                                                        "dead_zone = 24 -> dead_zone = 29"}));
    // The running settings must change along with the file and the row.
    EXPECT_EQ(settings.video.scaleMode, "sharp");
}

TEST_F(OptionsScreen, TheLevelIsChosenAmongThePacksAndThePlayersOwn) {
    const fs::path levelsFolder = fs::path(folder) / "levels";
    SetLevelsFolder(levelsFolder.string());
    fs::create_directories(levelsFolder);
    // The player's level has to be listed after the pack's, so it is expected at the back.
    std::ofstream(levelsFolder / "Mine.fmp") << "a level of the player's";
    std::ofstream(levelsFolder / "notes.txt") << "not a level";
    const std::vector<std::string> levels = AvailableLevels();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.front(), "LEVEL01.FMP");
    EXPECT_EQ(levels.back(), "Mine.fmp");
    GoToPage(PAGE_GAME);
    FocusSetting("game.level");
    EXPECT_EQ(Row("game.level").value, "LEVEL01.FMP");
    // Runs up to and including the size, so the last press checks the wrap: with three levels the
    // wanted indexes are 1, 2, 0.
    for (size_t i = 1; i <= levels.size(); ++i) {
        Key(VK_RIGHT);
        const std::string& want = levels[i % levels.size()];
        EXPECT_EQ(Row("game.level").value, want);
        EXPECT_EQ(settings.game.level, want);
        EXPECT_NE(Read().find("\nlevel = " + want + "\n"), std::string::npos) << want;
    }
    Key(VK_LEFT);
    EXPECT_EQ(settings.game.level, levels.back());
    // A path the file names is shown, and the choices go on from it to the levels there are.
    std::string error;
    ASSERT_EQ(OverrideSetting("game.level", "/mods/Tower.fmp", &error), 0) << error;
    // The level was set behind the screen's back, so the screen is opened anew to take it in.
    CloseOptionsScreen();
    OpenOptionsScreen(false);
    GoToPage(PAGE_GAME);
    FocusSetting("game.level");
    EXPECT_EQ(Row("game.level").value, "/mods/Tower.fmp");
    Key(VK_RIGHT);
    EXPECT_EQ(settings.game.level, levels.front());
    // The levels folder lies inside the temporary one that TearDown deletes, so it is unset before
    // another test runs.
    SetLevelsFolder("");
}

TEST_F(OptionsScreen, TheWindowScaleGoesOnlyAsFarAsTheScreenHolds) {
    FocusSetting("video.scale");
    const struct {
        int fits;    // what the screen holds, 0 unknown
        int rights;
        int scale;
    } cases[] = {{2, 5, 2}, {1, 3, 1}, {0, 9, 8}, {3, 4, 3}, {3, 1, 2}};
    // Eight presses of Left bring any scale from 1 to 8 down to 1, so each case counts from there.
    // With room for 2, five presses stop at 2; with the room unknown, nine stop at 8, the
    // setting's own top; with room for 3, one press gives 2. The room changes while the screen
    // stays open, so a limit remembered from its opening would fail.
    for (const auto& c : cases) {
        NullSetLargestWindowScale(c.fits);
        for (int i = 0; i < 8; ++i) Key(VK_LEFT);
        for (int i = 0; i < c.rights; ++i) Key(VK_RIGHT);
        EXPECT_EQ(settings.video.scale, c.scale) << "fits " << c.fits;
        if (c.fits) {
            EXPECT_NE(OptionsNote().find("Up to " + std::to_string(c.fits) + " x"), std::string::npos) << OptionsNote();
        }
    }
    // Back to unknown, so that the limit does not reach later tests.
    NullSetLargestWindowScale(0);
}

TEST_F(OptionsScreen, AKeyIsBoundByPressingItAndEscapeCancels) {
    GoToPage(PAGE_KEYS);
    FocusSetting("keys.fire");
    Key(VK_RETURN);
    EXPECT_EQ(OptionsScreenState(), OPTIONS_WAITING_KEY);
    EXPECT_NE(OptionsQuestion().find("Fire"), std::string::npos) << OptionsQuestion();
    Key(VK_ESCAPE, 0x01);   // cancels, the screen stays
    EXPECT_EQ(OptionsScreenState(), OPTIONS_BROWSING);
    EXPECT_TRUE(OptionsScreenOpen());
    EXPECT_EQ(Row("keys.fire").value, "Left Ctrl, Right Ctrl");

    Key(VK_RETURN);
    // Without this rule the Return that started the wait, if still held down, would bind itself.
    OptionsKey('F', KEY_F, true);   // a held key's repeat binds nothing
    EXPECT_EQ(OptionsScreenState(), OPTIONS_WAITING_KEY);
    Key('F', KEY_F);
    EXPECT_EQ(OptionsScreenState(), OPTIONS_BROWSING);
    EXPECT_EQ(Row("keys.fire").value, "F");
    // The new key replaces the whole list, so both Ctrl keys are gone, not just one.
    EXPECT_EQ(settings.keys.fire, KeyList{KEY_F});
    EXPECT_EQ(ChangedLines(), std::vector<std::string>{"fire = Left Ctrl, Right Ctrl -> fire = F"});
    // Even Return and Escape-free keys like Return can be bound while waiting.
    Key(VK_RETURN);
    // The same key has two meanings by state: the first Return starts the wait, and this one, with
    // its scan code, is the key being bound.
    Key(VK_RETURN, 0x1C);
    EXPECT_EQ(Row("keys.fire").value, "Return");
}

TEST_F(OptionsScreen, AKeyBoundElsewhereIsNamedAndAskedAbout) {
    GoToPage(PAGE_KEYS);
    FocusSetting("keys.fire");
    // The refusal comes first because it must leave both bindings alone; only then does the second
    // round meet the same clash and ask again.
    for (bool yes : {false, true}) {
        Key(VK_RETURN);
        Key(VK_SPACE, KEY_SPACE);   // the second spare control's key
        ASSERT_EQ(OptionsScreenState(), OPTIONS_ASKING);
        EXPECT_NE(OptionsQuestion().find("Space"), std::string::npos) << OptionsQuestion();
        EXPECT_NE(OptionsQuestion().find("Spare 2"), std::string::npos) << OptionsQuestion();
        // Escape answers no and closes the question, not the screen.
        Key(yes ? VK_RETURN : VK_ESCAPE);
        EXPECT_EQ(OptionsScreenState(), OPTIONS_BROWSING);
        EXPECT_TRUE(OptionsScreenOpen());
    }
    EXPECT_EQ(settings.keys.fire, KeyList{KEY_SPACE});
    // Saying yes moves the key: the control that had it loses it, so one key does not drive two
    // game controls.
    EXPECT_TRUE(settings.keys.extra2.empty());
    EXPECT_EQ(ChangedLines(), (std::vector<std::string>{"fire = Left Ctrl, Right Ctrl -> fire = Space",
                                                        "extra2 = Space -> extra2 = none"}));
    // A control read only while a replay plays (fast forward) may share a key with the game's.
    FocusSetting("keys.fast_forward");
    Key(VK_RETURN);
    // Up already moves the player, yet the state must go straight back to browsing with no
    // question.
    Key(VK_UP, 0xC8);
    EXPECT_EQ(OptionsScreenState(), OPTIONS_BROWSING);
    EXPECT_EQ(Row("keys.fast_forward").value, "Up");
}

TEST_F(OptionsScreen, DeleteRemovesTheLastKeyAndDefaultsComeBackAfterAQuestion) {
    GoToPage(PAGE_KEYS);
    FocusSetting("keys.fire");
    // Keys are taken from the end of the list, so Right Ctrl goes first. Backspace does the same
    // as Delete.
    Key(VK_DELETE);
    EXPECT_EQ(Row("keys.fire").value, "Left Ctrl");
    Key(VK_BACK);
    EXPECT_EQ(Row("keys.fire").value, "(none)");
    EXPECT_TRUE(settings.keys.fire.empty());
    // An empty list is written as `none`, so the file still has a line for the control.
    EXPECT_NE(Read().find("\nfire = none\n"), std::string::npos);
    Key(VK_DELETE);   // nothing left to remove
    EXPECT_EQ(Row("keys.fire").value, "(none)");

    for (OptionsRowKind kind : {ROW_PAGE_DEFAULTS, ROW_ALL_DEFAULTS}) {
        GoToPage(PAGE_SOUND);
        FocusSetting("audio.music");
        Key(VK_RETURN);   // music off
        GoToPage(PAGE_KEYS);
        FocusSetting("keys.fire");
        Key(VK_DELETE);
        // Copied, because it is compared after more keys. It is "(none)" in the first round, as
        // emptied above, and "Left Ctrl" in the second, where the defaults had come back.
        const std::string before = Row("keys.fire").value;
        EXPECT_NE(before, "Left Ctrl, Right Ctrl");
        while (OptionsRows()[size_t(OptionsFocus())].kind != kind) Key(VK_DOWN);
        Key(VK_RETURN);
        ASSERT_EQ(OptionsScreenState(), OPTIONS_ASKING);
        Key(VK_ESCAPE);   // no: nothing changes
        EXPECT_EQ(Row("keys.fire").value, before) << kind;
        // The refusal left the focus on the defaults row, so this Return asks again and the next
        // one confirms.
        Key(VK_RETURN);
        Key(VK_RETURN);   // yes
        EXPECT_EQ(Row("keys.fire").value, "Left Ctrl, Right Ctrl") << kind;
        // The defaults of the Keys page must not touch the Sound page, so music stays off after
        // the first round. After the round for all pages it has to be on.
        EXPECT_EQ(settings.audio.music, kind == ROW_PAGE_DEFAULTS ? false : true) << kind;
    }
    EXPECT_EQ(Read(), DefaultSettingsText());
}

TEST_F(OptionsScreen, ALineTheFileHadWrongShowsTheDefaultWithAMarkUntilChanged) {
    std::string text = DefaultSettingsText();
    // The 10 characters replaced are "scale = 1" and its line end. The new value, 99, lies above
    // the setting's top of 8, so the loader ignores the line.
    text.replace(text.find("scale = 1\n"), 10, "scale = 99\n");
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(LoadSettings(path.c_str()), 0);
    // SetUp opened the screen with the good file; opening it again takes in the newly loaded one.
    OpenOptionsScreen(false);
    int line = 1;
    for (size_t i = 0; i < text.find("scale = 99"); ++i) line += text[i] == '\n';
    EXPECT_EQ(Row("video.scale").ignoredLine, line);
    EXPECT_EQ(Row("video.scale").value, "1 x");
    EXPECT_EQ(Row("video.fullscreen").ignoredLine, 0);
    FocusSetting("video.scale");
    EXPECT_NE(OptionsNote().find("Line " + std::to_string(line)), std::string::npos) << OptionsNote();
    // The step starts from the default shown, 1, and not from the 99 in the file, so it gives 2.
    // Writing a good value also clears the mark.
    Key(VK_RIGHT);
    EXPECT_EQ(Row("video.scale").ignoredLine, 0);
    EXPECT_NE(Read().find("\nscale = 2\n"), std::string::npos);
}

TEST_F(OptionsScreen, ClicksTapsAndTheWheelFeedTheSameVerbs) {
    // The page strip by its part, a bar by where it was clicked.
    OptionsClick(0, PAGE_SOUND, -1);
    EXPECT_EQ(OptionsScreenPage(), PAGE_SOUND);
    // 0 can stand for "not found" because row 0 is always the page strip.
    int volumeRow = 0;
    for (size_t i = 0; i < OptionsRows().size(); ++i)
        if (OptionsRows()[i].setting == "audio.music_volume") volumeRow = int(i);
    ASSERT_GT(volumeRow, 0);
    // The last argument is the place along the bar as a fraction, so 0.5 sets 50. The click also
    // moves the focus to the row, which the wheel below depends on.
    OptionsClick(volumeRow, 0, 0.5);
    EXPECT_EQ(OptionsFocus(), volumeRow);
    EXPECT_EQ(settings.audio.musicVolume, 50);
    EXPECT_EQ(Row("audio.music_volume").bar, 50);
    // Each notch is a step of 5: 50 less two steps is 40, and one step up gives 45.
    OptionsWheel(-2);
    EXPECT_EQ(settings.audio.musicVolume, 40);
    OptionsWheel(1);
    EXPECT_EQ(settings.audio.musicVolume, 45);
    EXPECT_NE(Read().find("\nmusic_volume = 45\n"), std::string::npos);
    // A click on Done closes the screen.
    OptionsClick(int(OptionsRows().size()) - 1, 0, 0.5);
    EXPECT_FALSE(OptionsScreenOpen());
}

TEST_F(OptionsScreen, APadButtonIsBoundByPressingItOnThePad) {
    GoToPage(PAGE_GAMEPAD);
    FocusSetting("gamepad.fire");
    PadPresses choose;
    choose.buttons = 1;
    // The press that chooses the row starts the wait and is not itself taken as the new button.
    OptionsPad(choose);
    ASSERT_EQ(OptionsScreenState(), OPTIONS_WAITING_BUTTON);
    PadPresses x;
    x.buttons = 1u << 2;   // the first spare control's button: asked about
    OptionsPad(x);
    ASSERT_EQ(OptionsScreenState(), OPTIONS_ASKING);
    // The same button now answers the question, because the state decides what a press means.
    OptionsPad(choose);   // yes
    EXPECT_EQ(settings.gamepad.fire, KeyList{2});
    EXPECT_TRUE(settings.gamepad.extra1.empty());
    OptionsPad(choose);
    PadPresses nine;
    nine.buttons = 1u << 9;
    // Button 9 belongs to no other control, so it is bound at once without a question.
    OptionsPad(nine);
    EXPECT_EQ(settings.gamepad.fire, KeyList{9});
    // Fire went from 0 through 2 to 9 and the file keeps just the end. The spare control does not
    // get button 2 back when fire moves on.
    EXPECT_EQ(ChangedLines(), (std::vector<std::string>{"fire = 0 -> fire = 9", "extra1 = 2 -> extra1 = none"}));
}

}  // namespace
