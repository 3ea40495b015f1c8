// The settings file's lines: what each line is, and one pair rewritten with every other byte kept.
#include "app/settings/settings_file.h"

#include <gtest/gtest.h>

namespace {

std::string Kinds(const std::string& text) {
    std::string out;
    for (const SettingsLine& line : ReadSettingsLines(text)) out += "bcspm"[line.kind];
    return out;
}

TEST(SettingsLines, EachLineIsToldWithItsKindAndNumber) {
    struct Case {
        const char* text;
        const char* kinds;   // b blank, c comment, s section, p pair, m malformed
    } cases[] = {
        {"", ""},
        {"\n", "b"},
        {"  \t\n# note\n; note\n", "bcc"},
        {"[video]\nscale = 2\n", "sp"},
        {"[video] # the picture\n", "s"},
        {"[video\nscale\n= 2\n", "mmm"},
        {"key: value\nkey=\n", "pp"},
        {"a = b\r\nc = d", "pp"},
        {"\xEF\xBB\xBF[video]\n", "s"},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(c.text), c.kinds) << c.text;

    std::vector<SettingsLine> lines = ReadSettingsLines("[Audio]\r\n  Volume =  35 \r\n\n[keys\nfire = ;, =\nlast");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].section, "Audio");
    EXPECT_EQ(lines[1].number, 2);
    EXPECT_EQ(lines[1].section, "Audio");
    EXPECT_EQ(lines[1].key, "Volume");
    EXPECT_EQ(lines[1].value, "35");
    EXPECT_EQ(lines[1].endingLength, 2u);
    EXPECT_EQ(lines[2].endingLength, 1u);
    // A head without its `]` is no head: the section goes on.
    EXPECT_EQ(lines[3].kind, LINE_MALFORMED);
    EXPECT_EQ(lines[4].section, "Audio");
    // The first `=` divides; a `;` right after it is part of the value.
    EXPECT_EQ(lines[4].value, ";, =");
    EXPECT_EQ(lines[4].note, "");

    // A `;` or `#` after a blank begins the player's note; the value is read without it.
    struct Note {
        const char* line;
        const char* value;   // before the note
        const char* note;
    } notes[] = {
        {"volume = 50 ; loud", "50", "; loud"},
        {"volume = 50\t# loud ; really", "50", "# loud ; really"},
        {"volume = 50;loud", "50;loud", ""},
        {"fire = Ctrl, ;", "Ctrl,", ";"},
        {"volume = ; loud", "; loud", ""},
        {"volume = 50 ;\r", "50", ";"},
    };
    for (const Note& n : notes) {
        const std::vector<SettingsLine> one = ReadSettingsLines(std::string("[audio]\n") + n.line);
        ASSERT_EQ(one.size(), 2u) << n.line;
        EXPECT_EQ(SettingsValueBeforeNote(one[1]), n.value) << n.line;
        EXPECT_EQ(one[1].note, n.note) << n.line;
    }
    EXPECT_EQ(lines[5].kind, LINE_MALFORMED);
    EXPECT_EQ(lines[5].endingLength, 0u);
}

TEST(SettingsLines, RewritingKeepsEveryOtherByte) {
    struct Case {
        const char* before;
        const char* after;   // with audio.volume set to 35
    } cases[] = {
        // CR LF endings stay on every line, the new ones too.
        {"[audio]\r\nvolume = 100\r\nmusic = on\r\n", "[audio]\r\nvolume = 35\r\nmusic = on\r\n"},
        {"[audio]\r\nmusic = on\r\n", "[audio]\r\nmusic = on\r\nvolume = 35\r\n"},
        {"[video]\r\nscale = 2\r\n", "[video]\r\nscale = 2\r\n\r\n[audio]\r\nvolume = 35\r\n"},
        // A last line without its ending keeps having none when it is the one rewritten.
        {"[audio]\nvolume = 100", "[audio]\nvolume = 35"},
        {"[audio]\nmusic = on", "[audio]\nmusic = on\nvolume = 35\n"},
        {"[video]", "[video]\n\n[audio]\nvolume = 35\n"},
        {"", "[audio]\nvolume = 35\n"},
        // A byte order mark stays where it was.
        {"\xEF\xBB\xBF[audio]\nvolume = 1\n", "\xEF\xBB\xBF[audio]\nvolume = 35\n"},
        // The key as the player spelt and placed it; an empty value gets its space.
        {"[AUDIO]\n\tVolume:7  \n", "[AUDIO]\n\tVolume:35\n"},
        {"[audio]\nvolume=\n", "[audio]\nvolume= 35\n"},
        // Heads with notes, a broken head, sections seen twice.
        {"[audio] # loud\n[video\nvolume = 3\n", "[audio] # loud\n[video\nvolume = 35\n"},
        {"[audio]\nmusic = on\n[video]\nscale = 2\n[audio]\nsound = on\n# end\n",
         "[audio]\nmusic = on\n[video]\nscale = 2\n[audio]\nsound = on\nvolume = 35\n# end\n"},
        // A comment that looks like the line is not it.
        {"[audio]\n# volume = 100\n", "[audio]\nvolume = 35\n# volume = 100\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewriteSettingsPair(c.before, "audio", "volume", "35"), c.after) << c.before;
}

TEST(SettingsLines, TheNoteAfterAValueStaysAndASecondWriteChangesNothing) {
    struct Case {
        const char* before;
        const char* value;
        bool keepNote;
        const char* after;
    } cases[] = {
        {"[audio]\nvolume = 50 ; loud\n", "100", true, "[audio]\nvolume = 100 ; loud\n"},
        {"[audio]\nvolume = 50\t\t# loud  \r\n", "7", true, "[audio]\nvolume = 7\t\t# loud\r\n"},
        {"[audio]\nvolume = 50 ; loud", "7", true, "[audio]\nvolume = 7 ; loud"},
        // a key list is rewritten whole: its `;` may be the key
        {"[keys]\nfire = Ctrl ; the left one\n", "Space", false, "[keys]\nfire = Space\n"},
        // what the reader trims the writer trims: a carriage return ending the last line
        {"[keys]\nfire=\r", "", false, "[keys]\nfire="},
        {"[keys]\nfire=\r", "Ctrl", false, "[keys]\nfire= Ctrl"},
        {"[keys]\nfire = \r", "", false, "[keys]\nfire = "},
        {"[keys]\nfire\t=\t", "Ctrl", false, "[keys]\nfire\t=\tCtrl"},
    };
    for (const Case& c : cases) {
        const std::string once = RewriteSettingsPair(c.before, c.before[1] == 'a' ? "audio" : "keys",
                                                     c.before[1] == 'a' ? "volume" : "fire", c.value, c.keepNote);
        EXPECT_EQ(once, c.after) << c.before;
        const std::string twice = RewriteSettingsPair(once, c.before[1] == 'a' ? "audio" : "keys",
                                                      c.before[1] == 'a' ? "volume" : "fire", c.value, c.keepNote);
        EXPECT_EQ(twice, once) << c.before;
    }
    // The line the fuzzer found: outside any section (the head is no head), so a section is added.
    for (const char* value : {"", "Ctrl"}) {
        const std::string once = RewriteSettingsPair("\x02[keys]\nfire=\r", "keys", "fire", value);
        EXPECT_EQ(RewriteSettingsPair(once, "keys", "fire", value), once) << value;
    }
}

}  // namespace
