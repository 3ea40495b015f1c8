// What the player reads in a page: the settings kept by the browser, the help on the page itself.
#include "platform/system.h"

std::string ShownPath(const std::string& path) { return path; }

const char* SettingsFileHelp() { return "Settings: vexmire.ini, kept in the browser's storage for this page;"; }

const char* MissingDataRemedy() {
    return "reload the page; if this stays, the page's vexmire.data on its server is missing or incomplete";
}

const char* DocumentationLines() {
    return "Contact: see the Help of this page (its Help button).\n"
           "Web: see the Information part of that Help.";
}
