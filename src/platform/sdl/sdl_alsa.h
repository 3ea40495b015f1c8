// ALSA, the sound system SDL plays through on Linux, as far as the backend speaks to it itself.
#pragma once

// Keeps ALSA's own error printing quiet: with no sound device it fills the terminal with lines of
// its own, while the program says once, in its own words, that it plays without sound. Where SDL
// plays through something else (Windows, a page), it does nothing.
void QuietAlsaErrors();
