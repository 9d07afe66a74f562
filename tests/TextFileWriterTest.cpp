#include "platform/TextFileWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "TempFolder.h"
#include "platform/Failure.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FolderNames;
using testing::PutFile;
using testing::TempFolder;

std::string CannotCreate(const std::string& fileName) {
    return "ﾌｧｲﾙ " + fileName + " を作成できません";
}

// Expects the write to fail with the program's message.
void ExpectCannotCreate(const std::string& fileName, const std::vector<std::string>& lines) {
    try {
        WriteShiftJisTextFile(fileName, lines);
        ADD_FAILURE() << "wrote " << fileName;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), CannotCreate(fileName));
    }
}

TEST(WriteShiftJisTextFile, EndsEveryLineWithCrLfWithoutByteOrderMark) {
    const struct {
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {{"\"c:\\DOS\"", "", "", "x"}, "\"c:\\DOS\"\r\n\r\n\r\nx\r\n"},
        {{"日本"}, "\x93\xfa\x96\x7b\r\n"},
        {{"café", "a😀"}, "caf?\r\na?\r\n"},
        {{""}, "\r\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        WriteShiftJisTextFile(folder / "out.txt", c.lines);
        EXPECT_EQ(FileBytes(folder / "out.txt"), c.bytes);
        EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"out.txt"});
    }
}

TEST(WriteShiftJisTextFile, AJapaneseNameReadsBackThroughIconv) {
    const TempFolder folder;
    const std::vector<std::string> lines = {"\"c:\\ﾃﾞｰﾀ\\日本語のファイル①.TXT\"",
                                            "\"70,398 バイト\""};
    WriteShiftJisTextFile(folder / "日本語.txt", lines);
    const std::string command = "iconv -f CP932 -t UTF-8 '" + (folder / "日本語.txt") + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string decoded;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        decoded += buffer;
    }
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(decoded, lines[0] + "\r\n" + lines[1] + "\r\n");
}

TEST(WriteShiftJisTextFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const TempFolder folder;
    const std::string target = folder / "list.txt";
    PutFile(target, "an older and much longer listing\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteShiftJisTextFile(target, std::vector<std::string>{"new"});
    EXPECT_EQ(FileBytes(target), "new\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
}

TEST(WriteShiftJisTextFile, FailsWithTheMessageWhereNoFileCanBeMade) {
    const TempFolder folder;
    PutFile(folder / "plain", "x");
    fs::create_directory(folder / "sub");
    const std::string cases[] = {
        folder / "missing/list.txt",
        folder / "plain/list.txt",
        folder / "sub",
    };
    for (const std::string& target : cases) {
        ExpectCannotCreate(target, {"line"});
    }
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"plain", "sub"}));
    EXPECT_EQ(FileBytes(folder / "plain"), "x");
    EXPECT_TRUE(FolderNames(folder / "sub").empty());
}

TEST(WriteShiftJisTextFile, FailsInAReadOnlyFolderAndLeavesItsFileAlone) {
    const TempFolder folder;
    fs::create_directory(folder / "locked");
    PutFile(folder / "locked/list.txt", "old\r\n");
    const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), readable);
    fs::permissions(folder / "locked", readable);
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        try {
            WriteShiftJisTextFile(folder / "locked/list.txt", std::vector<std::string>{"new"});
            return false;
        } catch (const Failure& failure) {
            return failure.what() == CannotCreate(folder / "locked/list.txt");
        }
    }));
    EXPECT_EQ(FileBytes(folder / "locked/list.txt"), "old\r\n");
    EXPECT_EQ(FolderNames(folder / "locked"), std::vector<std::string>{"list.txt"});
}

// A file size limit makes the disk as good as full, for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(WriteShiftJisTextFile, AFailedWriteLeavesTheOldFileAndNoPartialFile) {
    const struct {
        rlim_t limit;
        std::vector<std::string> lines;
    } cases[] = {
        {1 << 20, std::vector<std::string>(100000, std::string(60, 'x'))},
        {0, {"\"c:\\DOS\""}},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::string target = folder / "list.txt";
        PutFile(target, "old\r\n");
        {
            const FileSizeLimit limit(c.limit);
            ExpectCannotCreate(target, c.lines);
        }
        EXPECT_EQ(FileBytes(target), "old\r\n") << c.limit;
        EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"}) << c.limit;
    }
}

}  // namespace
}  // namespace qelm
