// The names of the atomic replacement's temporaries, shared by the system files.
#include "platform/replacement_names.h"

#include <cctype>

bool IsReplacementTemporary(const std::string& name, const std::string& fileName) {
    if (name.size() != fileName.size() + 7 || name.compare(0, fileName.size(), fileName) != 0 ||
        name[fileName.size()] != '.')
        return false;
    for (size_t i = fileName.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
