// A page's hand-over of the window surface: each changed rectangle put on the canvas straight from
// the surface's memory, whose pixels our colour table already made opaque RGBA, in place of SDL's
// copy of the whole canvas through a loop that sets every pixel's alpha.
#pragma once
#include <SDL.h>

#include <span>

// Puts the rectangles (all of the surface when `whole`) of the window surface on the page's canvas;
// false where there is no page (the desktops), for SDL to hand the surface over itself.
bool CanvasHandOver(SDL_Surface* surface, bool whole, std::span<const SDL_Rect> rects);
