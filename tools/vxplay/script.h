// vxplay's input script and trace lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// One line of an input script: from tick `tick` on, the control word is `word`.
struct ScriptLine {
    long tick;
    long word;
};

// Reads "TICK WORD" lines (decimal or 0x hex; # starts a comment line; blank lines are skipped).
// False with a message naming the line when a line is malformed or ticks go backwards.
bool ReadInputScript(const std::string& path, std::vector<ScriptLine>* lines, std::string* error);
// The control word in force at a tick (numbered from 1): the last line whose tick is <= it, else 0.
int ControlWordAt(const std::vector<ScriptLine>& lines, long tick, size_t* cursor);

// One trace line: the game state, every live object and the sound slots played since the last line.
void WriteTraceLine(std::FILE* out, long tick, const std::vector<int>& sounds);
