#include "app/ExeFolder.h"

namespace qelm {

std::string ExeFolderOf(std::string_view programFile) {
    const std::size_t slash = programFile.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    std::string folder(programFile.substr(0, slash + 1));
    // The root folder keeps its slash, as does a folder whose name ends in one.
    if (folder.size() > 1 && folder[folder.size() - 2] != '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace qelm
