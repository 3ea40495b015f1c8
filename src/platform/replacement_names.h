// The names the atomic replacement of a file gives its temporary, the same on every system.
#pragma once
#include <string>

// Whether `name` is a temporary of a replacement of the file `fileName`: its name, a dot and six
// letters or digits (as mkstemp makes them).
bool IsReplacementTemporary(const std::string& name, const std::string& fileName);
