// Placeholder entry until the backends and options land.
#include <cstdio>

int main() {
    std::puts("korvalidy " KORVALIDY_VERSION);
    return 0;
}
