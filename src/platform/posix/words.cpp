// What the player reads about a POSIX system: paths as they are, the XDG settings file, README.md.
#include "platform/system.h"

std::string ShownPath(const std::string& path) { return path; }

const char* SettingsFileHelp() {
    return "Settings: $XDG_CONFIG_HOME/vexmire/vexmire.ini (~/.config/vexmire/vexmire.ini when unset);";
}

const char* MissingDataRemedy() { return "build it with `make run` in the source folder, or install the game"; }

// The package installs README.md beside its copyright file; a source tree has it at the top.
const char* DocumentationLines() {
    return "Contact: see the README.md that comes with this program.\n"
           "Web: see the Information section of that README.md.";
}
