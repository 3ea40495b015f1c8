// The options screen drawn: one layout for every place it shows (a window of its own over the
// launcher, the game's display over a paused game), through a painter each place provides.
#pragma once
#include <string>

#include "platform/surface.h"

enum OptionsInk { INK_PANEL, INK_TAB, INK_FOCUS, INK_RING, INK_BAR, INK_BAR_BACK, INK_MARK };

struct OptionsPainter {
    virtual ~OptionsPainter() = default;
    virtual int LineHeight() = 0;
    virtual int TextWidth(const std::string& text) = 0;
    // Text with its top-left at (x, y).
    virtual void Text(int x, int y, const std::string& text) = 0;
    virtual void Fill(const Rect& rect, OptionsInk ink) = 0;
};

// Draws the model (options_screen.h) into a picture `width` x `height` and keeps where each row
// and part went, for the clicks that follow.
void DrawOptionsScreen(OptionsPainter& painter, int width, int height);
// A click or tap at (x, y) of the last picture drawn, handed to the model as the row under it.
// True when it hit something.
bool ClickOptionsScreen(int x, int y);
