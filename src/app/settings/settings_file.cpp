// The settings file's lines: reading each line with its number, and rewriting one pair in place.
#include "app/settings/settings_file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The ending new lines get: the first one the file has.
std::string FileEnding(const std::string& text, const std::vector<SettingsLine>& lines) {
    for (const SettingsLine& line : lines)
        if (line.endingLength) return text.substr(line.start + line.length, line.endingLength);
    return "\n";
}

}  // namespace

std::string TrimSettingsText(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool SameSettingsName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::vector<SettingsLine> ReadSettingsLines(const std::string& text) {
    std::vector<SettingsLine> lines;
    std::string section;
    size_t position = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Trimmed text between b and e, found without copying the line.
    auto trim = [&text](size_t* b, size_t* e) {
        while (*b < *e && IsBlank(text[*b])) ++*b;
        while (*e > *b && IsBlank(text[*e - 1])) --*e;
    };
    while (position < text.size()) {
        SettingsLine line;
        line.number = int(lines.size()) + 1;
        line.start = position;
        size_t newline = text.find('\n', position);
        size_t end = newline == std::string::npos ? text.size() : newline;
        line.endingLength = newline == std::string::npos ? 0 : 1;
        if (line.endingLength && end > position && text[end - 1] == '\r') {
            --end;
            line.endingLength = 2;
        }
        line.length = end - position;
        position = end + line.endingLength;

        size_t b = line.start, e = end;
        trim(&b, &e);
        if (b == e) {
            line.kind = LINE_BLANK;
        } else if (text[b] == '#' || text[b] == ';') {
            line.kind = LINE_COMMENT;
        } else if (text[b] == '[') {
            // Whatever follows the `]` is passed over, as a note after a head.
            size_t close = b;
            while (close < e && text[close] != ']') ++close;
            if (close == e) {
                line.kind = LINE_MALFORMED;
            } else {
                line.kind = LINE_SECTION;
                size_t nb = b + 1, ne = close;
                trim(&nb, &ne);
                section.assign(text, nb, ne - nb);
            }
        } else {
            size_t delimiter = line.start;
            while (delimiter < end && text[delimiter] != '=' && text[delimiter] != ':') ++delimiter;
            size_t kb = line.start, ke = delimiter < end ? delimiter : line.start;
            trim(&kb, &ke);
            if (kb == ke) {
                line.kind = LINE_MALFORMED;
            } else {
                size_t vb = delimiter + 1, ve = end;
                trim(&vb, &ve);
                line.kind = LINE_PAIR;
                line.key.assign(text, kb, ke - kb);
                line.value.assign(text, vb, ve - vb);
                line.delimiter = delimiter;
                for (size_t i = vb + 1; i < ve; ++i)
                    if ((text[i] == ';' || text[i] == '#') && IsBlank(text[i - 1])) {
                        line.note.assign(text, i, ve - i);
                        break;
                    }
            }
        }
        if (line.kind == LINE_SECTION || line.kind == LINE_PAIR) line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string SettingsValueBeforeNote(const SettingsLine& line) {
    return TrimSettingsText(line.value.substr(0, line.value.size() - line.note.size()));
}

std::string RewriteSettingsPair(const std::string& text, const std::string& section, const std::string& key,
                                const std::string& value, bool keepNote) {
    const std::vector<SettingsLine> lines = ReadSettingsLines(text);
    const std::string ending = FileEnding(text, lines);
    const SettingsLine* found = nullptr;
    const SettingsLine* sectionEnd = nullptr;   // the section's last head or setting line
    bool inSection = false;
    for (const SettingsLine& line : lines) {
        if (line.kind == LINE_SECTION) {
            inSection = SameSettingsName(line.section, section);
            if (inSection) sectionEnd = &line;
            continue;
        }
        if (!inSection) continue;
        if (line.kind == LINE_PAIR || line.kind == LINE_MALFORMED) sectionEnd = &line;
        if (line.kind == LINE_PAIR && SameSettingsName(line.key, key)) found = &line;
    }

    if (found) {
        // The player's indentation, spelling of the key and spacing after the `=` stay; the value
        // goes, and what trailed it unless it is a note to keep.
        const size_t lineEnd = found->start + found->length;
        size_t spaced = found->delimiter + 1;
        while (spaced < lineEnd && (text[spaced] == ' ' || text[spaced] == '\t')) ++spaced;
        std::string head = text.substr(found->start, spaced - found->start);
        // An empty value gets its space; the blanks the reader trims (a carriage return too) go.
        if (spaced == found->delimiter + 1 && found->value.empty() && !value.empty()) head += " ";
        std::string rest = text.substr(lineEnd);
        if (keepNote && !found->note.empty()) {
            // The blanks before the note stay as they were ("50 ; loud", "50\t# loud").
            size_t valueEnd = lineEnd;
            while (valueEnd > spaced && IsBlank(text[valueEnd - 1])) --valueEnd;
            const size_t noteAt = valueEnd - found->note.size();
            size_t blanks = noteAt;
            while (blanks > spaced && IsBlank(text[blanks - 1])) --blanks;
            rest = text.substr(blanks, noteAt - blanks) + found->note + rest;
        }
        return text.substr(0, found->start) + head + value + rest;
    }
    const std::string newLine = key + " = " + value + ending;
    if (sectionEnd) {
        size_t after = sectionEnd->start + sectionEnd->length + sectionEnd->endingLength;
        return text.substr(0, after) + (sectionEnd->endingLength ? "" : ending) + newLine + text.substr(after);
    }
    std::string out = text;
    if (!lines.empty() && lines.back().endingLength == 0) out += ending;
    if (!lines.empty()) out += ending;   // a blank line before the new section, unless the file is empty
    return out + "[" + section + "]" + ending + newLine;
}
