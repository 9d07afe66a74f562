// Qelm: the folder and file display program.

#include <QApplication>
#include <cstdio>
#include <string_view>

#include "app/ProgramRun.h"
#include "platform/Version.h"

int main(int argc, char** argv) {
    // The one argument the program takes; it needs no display.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("qelm %s\n", qelm::ProgramVersion);
        return 0;
    }
    QApplication application(argc, argv);
    return qelm::RunProgram(application);
}
