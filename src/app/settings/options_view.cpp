// The options screen drawn through a painter: the page strip, the rows, the focus ring, the note.
#include "app/settings/options_view.h"

#include <algorithm>
#include <vector>

#include "app/settings/options_screen.h"

namespace {

// One clickable area of the last picture drawn. DrawOptionsScreen records it, and
// ClickOptionsScreen passes `row` and `part` on to OptionsClick. `bar` makes the click's place
// count along the bar itself.
struct Hit {
    Rect rect;
    int row, part;
    bool bar;
};

// Rebuilt on each draw and searched in the order of adding; the first rectangle under the point
// wins.
std::vector<Hit> hits;
// Left all zero unless a question with answers is drawn; Inside finds no point in such a box.
Rect yesBox{}, noBox{};

// Right and bottom edges are outside, so two rows that share an edge never both claim a click.
bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Ring(OptionsPainter& p, const Rect& r) {
    p.Fill(Rect{r.left, r.top, r.right, r.top + 2}, INK_RING);
    p.Fill(Rect{r.left, r.bottom - 2, r.right, r.bottom}, INK_RING);
    p.Fill(Rect{r.left, r.top, r.left + 2, r.bottom}, INK_RING);
    p.Fill(Rect{r.right - 2, r.top, r.right, r.bottom}, INK_RING);
}

// Words broken into lines that fit `width`.
std::vector<std::string> Wrap(OptionsPainter& p, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t from = 0;
    while (from < text.size()) {
        size_t space = text.find(' ', from);
        if (space == std::string::npos) space = text.size();
        std::string word = text.substr(from, space - from);
        std::string longer = line.empty() ? word : line + " " + word;
        // A single word wider than `width` is not broken: it gets a line to itself, and the check
        // for an empty line keeps a blank one from being added before it.
        if (!line.empty() && p.TextWidth(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        // Steps over the space. After the last word this is one past the end of the text, which
        // ends the loop.
        from = space + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void DrawPages(OptionsPainter& p, int width, int top, int height, bool focused) {
    // Margins of 8 on both sides. At a width of 560 a slot is 544 / 5 = 108, and each tab fills
    // 104 of it, leaving a gap of 4 to its neighbour.
    const int slot = (width - 16) / PAGE_COUNT;
    for (int i = 0; i < PAGE_COUNT; ++i) {
        Rect r{8 + i * slot + 2, top, 8 + (i + 1) * slot - 2, top + height};
        if (i == OptionsScreenPage()) {
            p.Fill(r, INK_TAB);
            if (focused) Ring(p, r);
        }
        const std::string name = OPTIONS_PAGE_NAMES[i];
        p.Text(r.left + (r.right - r.left - p.TextWidth(name)) / 2, top + (height - p.LineHeight()) / 2, name);
        hits.push_back({r, 0, i, false});
    }
}

void DrawQuestion(OptionsPainter& p, int width, int height, const std::string& text, bool answers) {
    const int lh = p.LineHeight(), boxWidth = width * 4 / 5;
    std::vector<std::string> lines = Wrap(p, text, boxWidth - 24);
    // The 24 is 12 of padding above and below the text; with answers, two more line heights make
    // room for the buttons.
    const int boxHeight = int(lines.size()) * lh + (answers ? 2 * lh + 24 : 24);
    Rect box{(width - boxWidth) / 2, (height - boxHeight) / 2, (width + boxWidth) / 2, (height + boxHeight) / 2};
    p.Fill(box, INK_BAR_BACK);
    Ring(p, box);
    int y = box.top + 12;
    for (const std::string& line : lines) {
        p.Text((width - p.TextWidth(line)) / 2, y, line);
        y += lh;
    }
    if (!answers) return;
    // Both buttons take their width from "Yes", so they come out the same size.
    const int answerWidth = p.TextWidth("Yes") * 3;
    yesBox = Rect{width / 2 - answerWidth - 12, y + 8, width / 2 - 12, y + 8 + lh + 6};
    noBox = Rect{width / 2 + 12, y + 8, width / 2 + 12 + answerWidth, y + 8 + lh + 6};
    p.Fill(yesBox, INK_FOCUS);
    p.Fill(noBox, INK_FOCUS);
    p.Text(yesBox.left + (answerWidth - p.TextWidth("Yes")) / 2, yesBox.top + 3, "Yes");
    p.Text(noBox.left + (answerWidth - p.TextWidth("No")) / 2, noBox.top + 3, "No");
}

}  // namespace

void DrawOptionsScreen(OptionsPainter& p, int width, int height) {
    hits.clear();
    yesBox = noBox = Rect{};
    const std::vector<OptionsRow>& rows = OptionsRows();
    // The strip starts at 6 and is lh + 6 high, with 8 of air below it.
    const int lh = p.LineHeight(), top = 6 + lh + 6 + 8;
    // As much air between the rows as the longest page leaves.
    const int pitch = std::max(lh, std::min(lh + 4, (height - top - lh - 12) / std::max(1, int(rows.size()) - 1)));
    p.Fill(Rect{0, 0, width, height}, INK_PANEL);
    const int focus = OptionsFocus();
    const OptionsState state = OptionsScreenState();
    DrawPages(p, width, 6, lh + 6, focus == 0);
    const int valueLeft = width / 2, barWidth = width / 4;
    int y = top;
    // Row 0 is the page strip, already drawn by DrawPages, so the list starts at 1.
    for (size_t i = 1; i < rows.size(); ++i, y += pitch) {
        const OptionsRow& row = rows[i];
        Rect r{8, y, width - 8, y + pitch};
        if (int(i) == focus) {
            p.Fill(r, INK_FOCUS);
            Ring(p, r);
        }
        // Covers the whole row for now; a row with a bar narrows this entry further down.
        hits.push_back({r, int(i), 0, row.bar >= 0});
        const int textY = y + (pitch - lh) / 2;
        if (row.ignoredLine) p.Fill(Rect{12, y + pitch / 2 - 3, 18, y + pitch / 2 + 3}, INK_MARK);
        p.Text(22, textY, row.label);
        std::string value = row.value;
        // Only the shown text changes while a new key or button is awaited; the row keeps its
        // value.
        if (int(i) == focus && (state == OPTIONS_WAITING_KEY || state == OPTIONS_WAITING_BUTTON)) value = "...";
        if (row.bar >= 0) {
            Rect back{valueLeft, y + 5, valueLeft + barWidth, y + pitch - 5};
            p.Fill(back, INK_BAR_BACK);
            // Multiplied before dividing, to keep the whole-number division exact: a bar of 75 at
            // a width of 140 fills 105.
            p.Fill(Rect{back.left, back.top, back.left + barWidth * row.bar / 100, back.bottom}, INK_BAR);
            p.Text(back.right + 10, textY, value);
            // The bar takes clicks from the value's column on.
            hits.back().rect.left = valueLeft;
            // back() must still be the entry added for this row above, so the label's own entry is
            // added only after both edges are set.
            hits.back().rect.right = back.right;
            hits.push_back({Rect{8, y, valueLeft, y + pitch}, int(i), 0, false});
        } else {
            p.Text(valueLeft, textY, value);
        }
    }
    // The model's note shows only while browsing; a request for a key or button replaces it, and
    // the plain hint fills in when neither has words.
    std::string note = state == OPTIONS_BROWSING ? OptionsNote() : "";
    if (state == OPTIONS_WAITING_KEY || state == OPTIONS_WAITING_BUTTON) note = OptionsQuestion();
    if (note.empty()) note = "Arrows move, Return changes, Escape goes back";
    p.Text((width - p.TextWidth(note)) / 2, height - lh - 6, note);
    // Drawn last to lie over the rows. Their entries stay in `hits`, but ClickOptionsScreen does
    // not look at them while a question is open.
    if (state == OPTIONS_ASKING) DrawQuestion(p, width, height, OptionsQuestion(), true);
}

bool ClickOptionsScreen(int x, int y) {
    if (!OptionsScreenOpen()) return false;
    // A question takes the clicks alone: one outside both buttons changes nothing and reports no
    // hit.
    if (OptionsScreenState() == OPTIONS_ASKING) {
        if (Inside(yesBox, x, y)) OptionsAnswer(true);
        else if (Inside(noBox, x, y)) OptionsAnswer(false);
        else return false;
        return true;
    }
    for (const Hit& h : hits) {
        if (!Inside(h.rect, x, y)) continue;
        // Stays -1 on the page strip, where `part` says which page was meant.
        double fraction = -1;
        // Divided by the width less one so that the last pixel gives exactly 1: on a bar 140 wide,
        // offset 139 / 139. Otherwise the top value could not be reached by a click.
        if (h.bar) fraction = double(x - h.rect.left) / double(h.rect.right - h.rect.left - 1);
        else if (h.row > 0) fraction = double(x - h.rect.left) / double(h.rect.right - h.rect.left);
        OptionsClick(h.row, h.part, fraction);
        return true;
    }
    return false;
}
