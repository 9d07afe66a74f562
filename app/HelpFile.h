#pragma once

#include <string>
#include <string_view>

namespace qelm {

/// Where the help command finds the help file `fileName`, as a path relative to the program's
/// folder `exeFolder`: `fileName` itself when that file lies beside the program (a build
/// tree), else "../share/qelm/" and `fileName` when it lies there (the program installed in
/// PREFIX/bin, its data in PREFIX/share/qelm); `fileName` itself when neither is a file, so
/// the viewer tells of the file missing beside the program.
std::string HelpFileIn(const std::string& exeFolder, std::string_view fileName);

}  // namespace qelm
