// Key names on the headless backend: SDL's names, from the shared table.
#include <strings.h>

#include "platform/key_names.h"

int KeyCodeForName(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < KEY_NAME_COUNT; ++i)
        if (strcasecmp(KEY_NAMES[i].name, name) == 0) return KEY_NAMES[i].code;
    return 0;
}
