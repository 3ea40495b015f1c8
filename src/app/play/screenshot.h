// Screenshots: the frame on screen as an indexed-colour PNG with its palette, named by date and time.
#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"

// Writes width x height palette indices (rows `pitch` bytes apart) as an 8-bit indexed PNG with
// the 256-entry palette: the file's indices are exactly the given bytes. An existing file is
// replaced only with `replace` (else errno is EEXIST). 0, or -1 with *error (no file is left behind).
int WritePalettedPng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                     const PaletteEntry palette[256], bool replace, std::string* error);

// Where screenshots go: $XDG_PICTURES_DIR/vexmire (from the environment or user-dirs.dirs),
// else ~/Pictures/vexmire; "" when there is no home either.
std::string ScreenshotFolder();

// Saves the picture in `surface` with `palette` into ScreenshotFolder() (made when missing; the
// working directory when that cannot be written) and prints where on stdout. The path, or "" with
// a warning on stderr when nothing could be written.
std::string SaveScreenshot(Surface* surface, const PaletteEntry palette[256]);
