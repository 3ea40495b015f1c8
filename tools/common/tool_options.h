// The tools' command lines, parsed with CLI11 the way the game parses its own: --help prints the
// generated help on standard output and ends with 0; a bad option, a missing or an extra argument
// says why with the usage on standard error and ends with 2.
#pragma once
#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

// A CLI::App with the tool's name, description and the game's help flag.
void SetUpToolOptions(CLI::App& app);

// Parses the command line (in UTF-8 on every system) into `app`: -1 when the tool goes on with what
// it parsed, else the exit code to end with, the help or the reason already printed.
int ParseToolOptions(CLI::App& app, int argc, char** argv);

// A path from a UTF-8 string and back. std::filesystem's narrow strings are the ANSI code page on
// Windows, so a path given on the command line goes through these, never through path(std::string).
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);
