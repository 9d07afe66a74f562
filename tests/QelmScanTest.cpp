// The scan line of the qelm-scan tool and its refusals, run as a separate program.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
};

ToolRun RunTool(const std::string& arguments) {
    const std::string command = std::string(QELM_SCAN_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.out += buffer;
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class QelmScan : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ + "/a/b");
        qelm::testing::PutFile(root_ + "/top.txt", "12345");
        qelm::testing::PutFile(root_ + "/a/b/deep.txt", "1234567890");
    }
    qelm::testing::TempFolder folder_;
    const std::string root_ = folder_.path();
};

TEST_F(QelmScan, PrintsTheRolledUpTotalsOnOneLine) {
    const ToolRun run = RunTool(root_ + " --letter D");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("levels=2 folders=2 files=2 bytes=15 seconds=[0-9.]+\n")))
        << run.out;
}

TEST_F(QelmScan, RefusesBadFoldersAndOptions) {
    const std::string cases[] = {
        "",
        root_ + "/missing",
        root_ + "/top.txt",
        root_ + " --letter",
        root_ + " --letter 1",
        root_ + " --letter cd",
        root_ + " --bogus",
        root_ + " " + root_,
    };
    for (const std::string& arguments : cases) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.out.find("qelm-scan: "), std::string::npos) << arguments;
    }
}

}  // namespace
