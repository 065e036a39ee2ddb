// Writes settings.example.txt from the key table: run by the build, so the example is always the
// table's.

#include <cstdio>
#include <fstream>

#include "bot/core/SettingsExample.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-settings-example OUTPUT\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << quorvane::SettingsExampleText();
    out.close();
    return out ? 0 : 1;
}
