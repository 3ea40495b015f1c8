// The game's entry: hands the resources built into the executable to the shell.
#include "app/embedded_resources.h"
#include "app/shell.h"

int main() {
    const Instance instance{EMBEDDED_RESOURCES, EMBEDDED_RESOURCE_COUNT};
    return WinMain(&instance, nullptr, "", SW_SHOWNORMAL);
}
