// The settings file's lines: reading each line with its number, and rewriting one pair in place.
#include "app/settings_file.h"

namespace {

// Splits settings text into records that hold byte offsets into it, then uses those offsets to
// splice in one changed or added line. The rewrite runs the reader on the very string it cuts,
// because the offsets fit only that text. The reader carries the current section name from head to
// head, while the rewrite keeps its own in-section flag and remembers the matching pair and the
// place to insert.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The ending new lines get: the first one the file has.
std::string FileEnding(const std::string& text, const std::vector<SettingsLine>& lines) {
    // Blank lines and comments count too. Only a last line can lack an ending, so LF is the
    // fallback for empty text or a single unended line.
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
    // Starting past the mark keeps offsets true to the file and lets a `[` right after it be seen
    // as a head.
    size_t position = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Trimmed text between b and e, found without copying the line.
    auto trim = [&text](size_t* b, size_t* e) {
        while (*b < *e && IsBlank(text[*b])) ++*b;
        while (*e > *b && IsBlank(text[*e - 1])) --*e;
    };
    // Text that ends in a newline makes no extra blank record: "a=1\n" is one line, and empty text
    // gives none.
    while (position < text.size()) {
        SettingsLine line;
        line.number = int(lines.size()) + 1;
        line.start = position;
        size_t newline = text.find('\n', position);
        size_t end = newline == std::string::npos ? text.size() : newline;
        line.endingLength = newline == std::string::npos ? 0 : 1;
        // For "a=1\r\n" the LF is at 4, so the length becomes 3, the ending 2 and the next line
        // starts at 5. A CR without an LF stays in the length.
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
            // The first `=` or `:` splits the line, so "a:b=c" has key "a" and value "b=c".
            size_t delimiter = line.start;
            while (delimiter < end && text[delimiter] != '=' && text[delimiter] != ':') ++delimiter;
            // Without a delimiter the key range is made empty, so one test catches both that and
            // "= 5".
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
            }
        }
        if (line.kind == LINE_SECTION || line.kind == LINE_PAIR) line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string RewriteSettingsPair(const std::string& text, const std::string& section, const std::string& key,
                                const std::string& value) {
    const std::vector<SettingsLine> lines = ReadSettingsLines(text);
    const std::string ending = FileEnding(text, lines);
    const SettingsLine* found = nullptr;
    const SettingsLine* sectionEnd = nullptr;   // the section's last head or setting line
    bool inSection = false;
    // The scan doesn't stop at the section's end: the same head may come again later, and the last
    // match wins.
    for (const SettingsLine& line : lines) {
        if (line.kind == LINE_SECTION) {
            inSection = SameSettingsName(line.section, section);
            if (inSection) sectionEnd = &line;
            continue;
        }
        if (!inSection) continue;
        // Blank lines and comments don't move the insertion point, so a new pair goes above those
        // that trail the section.
        if (line.kind == LINE_PAIR || line.kind == LINE_MALFORMED) sectionEnd = &line;
        if (line.kind == LINE_PAIR && SameSettingsName(line.key, key)) found = &line;
    }

    if (found) {
        // The player's indentation and spelling of the key stay; the value and what trailed it go.
        const size_t lineEnd = found->start + found->length;
        size_t valueStart = found->delimiter + 1;
        while (valueStart < lineEnd && (text[valueStart] == ' ' || text[valueStart] == '\t')) ++valueStart;
        // An empty value leaves no spacing to copy, so "key=" becomes "key= 5", while "  Up = 1"
        // keeps "  Up = ".
        std::string head = valueStart == lineEnd ? text.substr(found->start, found->delimiter + 1 - found->start) + " "
                                                 : text.substr(found->start, valueStart - found->start);
        return text.substr(0, found->start) + head + value + text.substr(lineEnd);
    }
    const std::string newLine = key + " = " + value + ending;
    if (sectionEnd) {
        size_t after = sectionEnd->start + sectionEnd->length + sectionEnd->endingLength;
        // An unended last line is closed first, or the new pair would join it: "[a]\nx=1" becomes
        // "[a]\nx=1\ny = 2\n".
        return text.substr(0, after) + (sectionEnd->endingLength ? "" : ending) + newLine + text.substr(after);
    }
    std::string out = text;
    if (!lines.empty() && lines.back().endingLength == 0) out += ending;
    if (!lines.empty()) out += ending;   // a blank line before the new section, unless the file is empty
    return out + "[" + section + "]" + ending + newLine;
}
