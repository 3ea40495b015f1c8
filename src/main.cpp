// Placeholder entry until the shell is built.
#include <cstdio>
int main() {
    std::fprintf(stderr, "vexmire: the game shell is not built yet\n");
    return 1;
}
