// qelm-icon-svg FILE: writes the program's icon as an SVG file; the build runs it to make the
// icon that is installed for the desktop.

#include <cstdio>
#include <fstream>

#include "app/AppIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qelm-icon-svg FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << qelm::IconSvg(qelm::QelmIconDrawing());
    out.close();
    if (!out) {
        std::fprintf(stderr, "qelm-icon-svg: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
