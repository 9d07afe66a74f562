// The programs of the build load their libraries from the system's folders only: no entry of
// their run path names the folder they are started in, so a library planted there never runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElfDynamic.h"
#include "RunShell.h"
#include "TempFolder.h"

namespace qelm {
namespace {

// Starts `program` with `arguments` in a folder that holds a file by the name of each library
// the program needs, none of them a library.
testing::ToolRun StartBesidePlantedLibraries(const std::string& program,
                                             const std::string& arguments) {
    const testing::TempFolder start;
    for (const std::string& library : testing::ReadElfDynamic(program).needed) {
        testing::PutFile(start / library, "not a library\n");
    }
    return testing::RunShell("cd '" + start.path() + "' && '" + program + "' " + arguments);
}

const struct {
    const char* name;
    const char* path;
} Programs[] = {{"qelm", QELM_PATH}, {"qelm-scan", QELM_SCAN_PATH}};

TEST(RunPath, NoEntryOfTheProgramsRunPathIsTheStartFolder) {
    for (const auto& p : Programs) {
        const testing::ElfDynamic dynamic = testing::ReadElfDynamic(p.path);
        EXPECT_FALSE(dynamic.needed.empty()) << p.name;
        EXPECT_EQ(testing::StartFolderEntries(dynamic), std::vector<std::string>{}) << p.name;
    }
}

TEST(RunPath, ProgramsStartedBesidePlantedLibrariesLoadTheSystemsOwn) {
    for (const auto& p : Programs) {
        const testing::ToolRun run = StartBesidePlantedLibraries(p.path, "--version");
        EXPECT_EQ(run.status, 0) << p.name << ": " << run.out;
        EXPECT_TRUE(run.out.starts_with(std::string(p.name) + " ")) << run.out;
    }
}

TEST(RunPath, AProgramWithEmptyEntriesIsRecognised) {
    const testing::ElfDynamic dynamic = testing::ReadElfDynamic(RUN_PATH_FIXTURE);
    EXPECT_EQ(dynamic.runPath, (std::vector<std::string>{"", "/nonexistent", ""}));
    EXPECT_EQ(testing::StartFolderEntries(dynamic), (std::vector<std::string>{"", ""}));
    const testing::ToolRun run = StartBesidePlantedLibraries(RUN_PATH_FIXTURE, "");
    EXPECT_NE(run.status, 0) << run.out;
}

}  // namespace
}  // namespace qelm
