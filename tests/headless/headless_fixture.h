// What the headless game tests share: where the built data set is, and ending a game the way the
// program's exit does.
#pragma once
#include <filesystem>

// The generated data set's folder (loose files and the pack), or "" while none has been built.
std::filesystem::path BuiltDataSetDir();
// Destroys the game window if there is one, drops the messages it left, and releases what only
// the program's end releases (sprite images and the warp texture).
void EndGameAndRelease();
