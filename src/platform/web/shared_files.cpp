// What a page shares with other running copies of the game: nothing. Its files live in its own
// memory (the browser's storage only keeps them between visits), so no other program writes them.
#include "platform/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool RenameFile(const std::string& from, const std::string& to, std::string* error, bool* taken) {
    if (taken) *taken = false;
    if (NameExists(to)) {
        if (taken) *taken = true;
        if (error) *error = std::strerror(EEXIST);
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (error) *error = std::strerror(errno);
    return false;
}

LockBeside::LockBeside(const std::string&) : held_(true) {}
LockBeside::~LockBeside() {}

bool MarkBeingWritten(std::FILE*) { return true; }
// A file of the page's storage found at the start was left by a visit that is over.
bool BeingWritten(const std::string&) { return false; }
