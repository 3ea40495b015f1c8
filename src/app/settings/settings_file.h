// The settings file's lines: what each line of the text is, with its number, and one `key = value`
// line rewritten (or added) while every other byte of the file stays as the player left it.
//
// The format: `[section]` heads, `key = value` lines (`:` works as well as `=`), and comment lines
// starting with `#` or `;`. After a value, a `;` or `#` with a space or tab before it starts the
// player's note ("volume = 50 ; loud"), which stays when the value is rewritten; a key list reads
// its whole value instead, so that the `;` key can be bound. Names of sections and keys are matched
// with case ignored. A line ends with LF or CR LF; a UTF-8 byte order mark before the first line is
// passed over.
// Pure text in, text out: no files, so the reader builds the same on every system.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum SettingsLineKind {
    LINE_BLANK,
    LINE_COMMENT,
    LINE_SECTION,     // `[name]`: `section` is the name it opens
    LINE_PAIR,        // `key = value`, in `section` ("" before the first head)
    LINE_MALFORMED,   // none of these: a head without `]`, a line without `=`, an empty key
};

struct SettingsLine {
    SettingsLineKind kind = LINE_BLANK;
    int number = 0;            // from 1
    size_t start = 0;          // where its text begins in the file (after a byte order mark)
    size_t length = 0;         // its text, without the line ending
    size_t endingLength = 0;   // 2 for CR LF, 1 for LF, 0 for a last line without an ending
    std::string section;       // LINE_SECTION: the name it opens; LINE_PAIR: the section it is in
    std::string key, value;    // LINE_PAIR: both trimmed; the value with its note
    std::string note;          // LINE_PAIR: "; loud" of "volume = 50 ; loud", "" when there is none
    size_t delimiter = 0;      // LINE_PAIR: where its `=` (or `:`) is in the file
};

// A pair's value without its note, trimmed: "50" of "volume = 50 ; loud".
std::string SettingsValueBeforeNote(const SettingsLine& line);

// Every line of `text`, in order. A head without its `]` leaves the section as it was.
std::vector<SettingsLine> ReadSettingsLines(const std::string& text);

// The text with `key` of `section` set to `value`. The line that counts (the last one for the key
// in that section) keeps its spelling of the key, its indentation and its line ending, and gets the
// new value; missing, the line is added after the section's last setting, and a missing section is
// added at the end. New lines end as the file's first line does (LF in an empty file). `value` is
// one line's text: no CR or LF. With `keepNote` the line's note stays after the new value (what
// the reader reads as a note: not for key lists). What the reader trims around a value (spaces,
// tabs, carriage returns) the writer trims too, so that writing a value twice changes nothing.
std::string RewriteSettingsPair(const std::string& text, const std::string& section, const std::string& key,
                                const std::string& value, bool keepNote = false);

// Spaces, tabs, CR and LF off both ends.
std::string TrimSettingsText(const std::string& s);
// Equal with ASCII case ignored.
bool SameSettingsName(const std::string& a, const std::string& b);
