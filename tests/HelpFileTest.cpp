// Where the help command finds the help file: beside the program in a build tree, in
// ../share/qelm from the program's folder in an installed tree.

#include "app/HelpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::PutFile;
using testing::TempFolder;

enum class Entry { None, File, Folder };

struct HelpCase {
    const char* what;
    Entry beside;     // PREFIX/bin/Qelm.hlp
    Entry installed;  // PREFIX/share/qelm/Qelm.hlp
    // The path expected back, relative to the program's folder.
    const char* found;
};

// Entry::None creates nothing, so the path stays absent.
void Make(const std::string& path, Entry entry) {
    if (entry == Entry::File) {
        PutFile(path, "<p>help</p>");
    } else if (entry == Entry::Folder) {
        fs::create_directories(path);
    }
}

TEST(HelpFileIn, TakesTheFileBesideTheProgramFirstThenTheInstalledOne) {
    // Only a regular file counts: a folder of that name beside the program is passed over for the
    // installed file. Where neither place has a file, the plain name comes back, the same answer
    // as for a file beside the program.
    const HelpCase cases[] = {
        {"build tree", Entry::File, Entry::None, "Qelm.hlp"},
        {"installed tree", Entry::None, Entry::File, "../share/qelm/Qelm.hlp"},
        {"both", Entry::File, Entry::File, "Qelm.hlp"},
        {"neither", Entry::None, Entry::None, "Qelm.hlp"},
        {"a folder beside", Entry::Folder, Entry::File, "../share/qelm/Qelm.hlp"},
        {"a folder installed", Entry::None, Entry::Folder, "Qelm.hlp"},
    };
    for (const HelpCase& c : cases) {
        // A new tree for each case, so that no entry of the case before can be found.
        TempFolder prefix;
        fs::create_directories(prefix / "bin");
        // Both folders exist in every case, so the outcome depends on the entries alone.
        fs::create_directories(prefix / "share/qelm");
        Make(prefix / "bin/Qelm.hlp", c.beside);
        Make(prefix / "share/qelm/Qelm.hlp", c.installed);
        EXPECT_EQ(HelpFileIn(prefix / "bin", "Qelm.hlp"), c.found) << c.what;
    }
}

}  // namespace
}  // namespace qelm
