/*
 * Chooses between two relative paths by testing each under the program's folder.
 */
#include "app/HelpFile.h"

#include <filesystem>
#include <system_error>

namespace qelm {

std::string HelpFileIn(const std::string& exeFolder, std::string_view fileName) {
    const std::filesystem::path beside(fileName);
    const std::filesystem::path installed = std::filesystem::path("../share/qelm") / beside;
    std::error_code error;
    // With an error code passed, a failed lookup yields false instead of throwing, so it counts as
    // no file.
    if (!std::filesystem::is_regular_file(std::filesystem::path(exeFolder) / beside, error) &&
        std::filesystem::is_regular_file(std::filesystem::path(exeFolder) / installed, error)) {
        return installed.string();
    }
    return beside.string();
}

}  // namespace qelm
