// Fuzz target: a settings file of any bytes read as the game reads it (every line with its warning),
// then one setting written back into it as a volume key does, which must change only that line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "app/settings/settings_file.h"

namespace {

std::vector<std::string> WholeLines(const std::string& text, const std::vector<SettingsLine>& lines) {
    std::vector<std::string> out;
    for (const SettingsLine& line : lines)
        out.push_back(text.substr(line.start, line.length + line.endingLength));
    return out;
}

void CheckLines(const std::string& text, const std::vector<SettingsLine>& lines) {
    size_t position = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int number = 0;
    for (const SettingsLine& line : lines) {
        // The lines cover the file exactly, one after another.
        if (line.start != position || line.number != ++number || line.endingLength > 2) std::abort();
        position += line.length + line.endingLength;
        if (position > text.size()) std::abort();
        if (line.kind == LINE_PAIR && (line.key.empty() || line.delimiter < line.start ||
                                       line.delimiter >= line.start + line.length))
            std::abort();
    }
    if (position != text.size()) std::abort();
}

void CheckWarnings(int lineCount) {
    int last = 0;
    for (const std::string& warning : SettingsWarnings()) {
        // "fuzz.ini:<line>: ...", in the order of the lines.
        if (warning.compare(0, 9, "fuzz.ini:") != 0) std::abort();
        int line = std::atoi(warning.c_str() + 9);
        if (line < 1 || line > lineCount || line < last) std::abort();
        last = line;
    }
}

// Only one stretch of lines differs: at most one old line, at most four new ones (the last line
// given its ending, a blank line, the section's head and the setting).
void CheckOneEdit(const std::string& before, const std::vector<SettingsLine>& beforeLines, const std::string& after,
                  const std::vector<SettingsLine>& afterLines) {
    std::vector<std::string> a = WholeLines(before, beforeLines), b = WholeLines(after, afterLines);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    if (a.size() - head - tail > 1 || b.size() - head - tail > 4) std::abort();
    // A file whose lines all end in CR LF keeps them.
    bool crlf = false;
    for (const SettingsLine& line : beforeLines) {
        if (line.endingLength == 1) crlf = false;
        if (line.endingLength == 1) break;
        if (line.endingLength == 2) crlf = true;
    }
    for (const SettingsLine& line : afterLines)
        if (crlf && line.endingLength == 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const NAMES[][2] = {{"audio", "volume"}, {"audio", "mute"}, {"keys", "fire"}, {"video", "scale"}};
    if (size == 0) return 0;
    const char* const* name = NAMES[data[0] % 4];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<SettingsLine> lines = ReadSettingsLines(text);
    CheckLines(text, lines);

    ReadSettingsText(text, "fuzz.ini");
    CheckWarnings(int(lines.size()));

    // What the game writes back is what it read (or the default): a value of one line.
    const std::string setting = std::string(name[0]) + "." + name[1];
    const std::string value = SettingText(setting);
    if (value.find_first_of("\r\n") != std::string::npos) std::abort();
    // As the game writes them: a note after a value stays, a key list is rewritten whole.
    const bool keepNote = std::string(name[1]) != "fire";
    const std::string written = RewriteSettingsPair(text, name[0], name[1], value, keepNote);
    const std::vector<SettingsLine> writtenLines = ReadSettingsLines(written);
    CheckLines(written, writtenLines);
    CheckOneEdit(text, lines, written, writtenLines);
    // Writing the same value again changes nothing, and reading the file back gives that value.
    if (RewriteSettingsPair(written, name[0], name[1], value, keepNote) != written) std::abort();
    ReadSettingsText(written, "fuzz.ini");
    if (SettingText(setting) != value) std::abort();
    return 0;
}
