// qelm-scan DIR [--letter X]: scans DIR as Qelm scans a drive mounted there, rolls the totals
// up and prints one line of figures.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/FolderTreeSink.h"
#include "engine/ScanState.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "platform/DriveText.h"
#include "platform/LinuxFileSystem.h"

namespace {

struct NoTree : qelm::FolderTreeSink {
    void RemoveAllNodes() override {}
    void AddRootNode(std::string_view, std::size_t) override {}
    void AddChildNode(std::size_t, std::string_view, std::size_t) override {}
};

struct NoPause : qelm::ScanObserver {
    void LevelEnded(std::int32_t) override {}
};

int Usage(const char* message) {
    std::fprintf(stderr, "qelm-scan: %s\nusage: qelm-scan DIR [--letter X]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    char letter = 'c';
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--letter") {
            if (i + 1 >= argc) {
                return Usage("--letter needs a drive letter");
            }
            const std::string_view value = argv[++i];
            const char c = value.size() == 1 ? value[0] : '\0';
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                return Usage("the drive letter must be one of a to z");
            }
            letter = c;
        } else if (arg.starts_with("--") || !dir.empty()) {
            return Usage(("unexpected argument: " + std::string(arg)).c_str());
        } else {
            dir = arg;
        }
    }
    if (dir.empty()) {
        return Usage("no folder given");
    }
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
        return Usage(("not a folder: " + dir).c_str());
    }
    std::string root = std::filesystem::absolute(dir).lexically_normal().string();
    if (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }

    qelm::ScanState state;
    state.CurrentDrive = qelm::DriveOfLetter(letter);
    state.ContinueFlag = 1;
    const std::string driveText = qelm::DriveItemText(letter, root);
    qelm::LinuxFileSystem fileSystem;
    NoTree tree;
    NoPause pause;

    const auto start = std::chrono::steady_clock::now();
    qelm::TreeMake(state, fileSystem, {driveText, root}, tree, pause);
    qelm::SubDirSum(state.FolderTable);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    const auto& folders = state.FolderTable;
    std::printf("levels=%d folders=%.*s files=%.*s bytes=%.*s seconds=%.3f\n", state.LastLevel,
                static_cast<int>(folders.field(0, qelm::FolderField::FolderCount).size()),
                folders.field(0, qelm::FolderField::FolderCount).data(),
                static_cast<int>(folders.field(0, qelm::FolderField::FileCount).size()),
                folders.field(0, qelm::FolderField::FileCount).data(),
                static_cast<int>(folders.field(0, qelm::FolderField::ByteCount).size()),
                folders.field(0, qelm::FolderField::ByteCount).data(), seconds.count());
    return 0;
}
