// What the player reads about Windows: paths with backslashes, the settings file in AppData, the
// README.txt that the zip and the installer put beside vexmire.exe.
#include "platform/system.h"

#include <algorithm>

std::string ShownPath(const std::string& path) {
    std::string shown = path;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

const char* SettingsFileHelp() { return "Settings: %APPDATA%\\Vexmire\\vexmire.ini;"; }

const char* MissingDataRemedy() {
    return "unzip the game again, or install it again, so that VXDATA.GWP is beside vexmire.exe";
}

const char* DocumentationLines() {
    return "Contact: see README.txt in the game's folder, beside vexmire.exe.\n"
           "Web: see the Information section of that README.txt.";
}
