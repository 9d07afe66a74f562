#include "platform/TextFileWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "AsOrdinaryUser.h"
#include "GeneratedLocales.h"
#include "RunShell.h"
#include "TempFolder.h"
#include "platform/Failure.h"
#include "platform/SystemError.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FolderNames;
using testing::Nobody;
using testing::PutFile;
using testing::TempFolder;

std::string CannotCreate(const std::string& fileName, int error) {
    return "ﾌｧｲﾙ " + fileName + " を作成できません\n" + SystemErrorText(error);
}

// The message of the failure of a write, or "written".
std::string WriteOutcome(const std::string& fileName, const std::vector<std::string>& lines) {
    try {
        WriteShiftJisTextFile(fileName, lines);
        return "written";
    } catch (const Failure& failure) {
        return failure.what();
    }
}

// The owner, group, permission bits and number of names of a file.
struct Ownership {
    uid_t owner;
    gid_t group;
    mode_t mode;
    nlink_t links;
    bool operator==(const Ownership&) const = default;
};

Ownership OwnershipOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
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
    const testing::ToolRun decoded =
        testing::RunShell("iconv -f CP932 -t UTF-8 '" + (folder / "日本語.txt") + "'");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, lines[0] + "\r\n" + lines[1] + "\r\n");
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
    const int errors[] = {ENOENT, ENOTDIR, EISDIR};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(WriteOutcome(cases[i], {"line"}), CannotCreate(cases[i], errors[i]));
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
        return WriteOutcome(folder / "locked/list.txt", {"new"}) ==
               CannotCreate(folder / "locked/list.txt", EACCES);
    }));
    EXPECT_EQ(FileBytes(folder / "locked/list.txt"), "old\r\n");
    EXPECT_EQ(FolderNames(folder / "locked"), std::vector<std::string>{"list.txt"});
}

TEST(WriteShiftJisTextFile, LeavesTheUsersOwnReadOnlyFileAlone) {
    const TempFolder folder;
    PutFile(folder / "list.txt", "old\r\n");
    fs::permissions(folder / "list.txt", fs::perms::owner_read | fs::perms::group_read);
    if (::geteuid() == 0) {
        // The file and its folder become nobody's, who runs the check.
        ASSERT_EQ(::chown(folder.path().c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown((folder / "list.txt").c_str(), Nobody, Nobody), 0);
    }
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        return WriteOutcome(folder / "list.txt", {"new"}) ==
               CannotCreate(folder / "list.txt", EACCES);
    }));
    EXPECT_EQ(FileBytes(folder / "list.txt"), "old\r\n");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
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
            EXPECT_EQ(WriteOutcome(target, c.lines), CannotCreate(target, EFBIG));
        }
        EXPECT_EQ(FileBytes(target), "old\r\n") << c.limit;
        EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"}) << c.limit;
    }
}

TEST(WriteShiftJisTextFile, WritesIntoAFileWithOtherNamesSoThatAllOfThemSeeTheNewText) {
    const TempFolder folder;
    PutFile(folder / "list.txt", "an older and much longer listing\r\n");
    fs::create_hard_link(folder / "list.txt", folder / "other name.txt");
    WriteShiftJisTextFile(folder / "list.txt", std::vector<std::string>{"new"});
    EXPECT_EQ(FileBytes(folder / "list.txt"), "new\r\n");
    EXPECT_EQ(FileBytes(folder / "other name.txt"), "new\r\n");
    EXPECT_EQ(OwnershipOf(folder / "list.txt").links, 2u);
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"list.txt", "other name.txt"}));
}

TEST(WriteShiftJisTextFile, AFailedWriteIntoTheFileItselfLeavesItsOldText) {
    const TempFolder folder;
    PutFile(folder / "list.txt", "old\r\n");
    fs::create_hard_link(folder / "list.txt", folder / "link.txt");
    {
        const FileSizeLimit limit(1 << 20);
        EXPECT_EQ(WriteOutcome(folder / "list.txt",
                               std::vector<std::string>(100000, std::string(60, 'x'))),
                  CannotCreate(folder / "list.txt", EFBIG));
    }
    EXPECT_EQ(FileBytes(folder / "list.txt"), "old\r\n");
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"link.txt", "list.txt"}));
}

TEST(WriteShiftJisTextFile, WritesAFileItMayWriteInAFolderWhereItMayCreateNone) {
    const TempFolder folder;
    fs::create_directory(folder / "shared");
    PutFile(folder / "shared/list.txt", "an older and much longer listing\r\n");
    fs::permissions(folder / "shared/list.txt", fs::perms::all & ~fs::perms::owner_exec &
                                                    ~fs::perms::group_exec &
                                                    ~fs::perms::others_exec);
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), readable);
    fs::permissions(folder / "shared", readable);
    const Ownership before = OwnershipOf(folder / "shared/list.txt");
    EXPECT_TRUE(testing::AsOrdinaryUser(
        [&] { return WriteOutcome(folder / "shared/list.txt", {"new"}) == "written"; }));
    EXPECT_EQ(FileBytes(folder / "shared/list.txt"), "new\r\n");
    EXPECT_EQ(OwnershipOf(folder / "shared/list.txt"), before);
    EXPECT_EQ(FolderNames(folder / "shared"), std::vector<std::string>{"list.txt"});
}

TEST(WriteShiftJisTextFile, LeavesAnotherUsersFileHisWhenRootSavesOverIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const TempFolder folder;
    PutFile(folder / "list.txt", "old\r\n");
    ASSERT_EQ(::chown((folder / "list.txt").c_str(), Nobody, Nobody), 0);
    fs::permissions(folder / "list.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Ownership before = OwnershipOf(folder / "list.txt");
    WriteShiftJisTextFile(folder / "list.txt", std::vector<std::string>{"new"});
    EXPECT_EQ(FileBytes(folder / "list.txt"), "new\r\n");
    EXPECT_EQ(OwnershipOf(folder / "list.txt"), before);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
}

// The user's own file in a group the user is not in: a new file could not get that group, so
// the file is written into itself and no new one is left beside it.
TEST(WriteShiftJisTextFile, WritesIntoAFileWhoseGroupANewOneCouldNotHave) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file a group that its owner is not in";
    }
    constexpr gid_t Daemon = 1;
    const TempFolder folder;
    PutFile(folder / "list.txt", "an older and much longer listing\r\n");
    ASSERT_EQ(::chown(folder.path().c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown((folder / "list.txt").c_str(), Nobody, Daemon), 0);
    fs::permissions(folder / "list.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Ownership before = OwnershipOf(folder / "list.txt");
    EXPECT_TRUE(testing::AsOrdinaryUser(
        [&] { return WriteOutcome(folder / "list.txt", {"new"}) == "written"; }));
    EXPECT_EQ(FileBytes(folder / "list.txt"), "new\r\n");
    EXPECT_EQ(OwnershipOf(folder / "list.txt"), before);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"});
}

// A link at the target, planted in a folder by one user and followed (or not) by another.
TEST(WriteShiftJisTextFile, FollowsALinkOnlyWhereTheSystemsProtectionOfLinksWould) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give links and folders to other users";
    }
    constexpr uid_t Root = 0;
    constexpr uid_t Daemon = 1;
    const struct {
        const char* what;
        bool shared;  // sticky and writable for anyone, as /tmp
        uid_t folderOwner;
        uid_t linkOwner;
        bool asNobody;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", true, Root, Nobody, false, false},
        {"a link of the user's own", true, Root, Root, false, true},
        {"a link of the shared folder's owner", true, Nobody, Nobody, false, true},
        {"any link in a folder that is not shared", false, Root, Nobody, false, true},
        {"another user's link, saved as an ordinary user", true, Root, Daemon, true, false},
        {"an ordinary user's own link", true, Root, Nobody, true, true},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        fs::permissions(folder.path(), fs::perms::all);  // the tests' folder as /tmp's parent
        fs::create_directory(folder / "links");
        fs::permissions(folder / "links", c.shared
                                              ? fs::perms::all | fs::perms::sticky_bit
                                              : fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
        ASSERT_EQ(::chown((folder / "links").c_str(), c.folderOwner, c.folderOwner), 0);
        PutFile(folder / "secret.txt", "secret\r\n");
        fs::permissions(folder / "secret.txt",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                            fs::perms::others_write | fs::perms::others_read);
        const std::string link = folder / "links/list.txt";
        fs::create_symlink(folder / "secret.txt", link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const auto save = [&] { return WriteOutcome(link, {"new"}); };
        const std::string expected = c.followed ? "written" : CannotCreate(link, EACCES);
        if (c.asNobody) {
            EXPECT_TRUE(testing::AsOrdinaryUser([&] { return save() == expected; })) << c.what;
        } else {
            EXPECT_EQ(save(), expected) << c.what;
        }
        EXPECT_EQ(FileBytes(folder / "secret.txt"), c.followed ? "new\r\n" : "secret\r\n")
            << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(FolderNames(folder / "links"), std::vector<std::string>{"list.txt"}) << c.what;
    }
}

TEST(WriteShiftJisTextFile, MakesTheFileALinkPointsToWhereNoneIsYet) {
    const TempFolder folder;
    fs::create_symlink("made.txt", folder / "list.txt");
    WriteShiftJisTextFile(folder / "list.txt", std::vector<std::string>{"new"});
    EXPECT_EQ(FileBytes(folder / "made.txt"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(folder / "list.txt"));
}

TEST(WriteShiftJisTextFile, RefusesAPipeWithoutWaitingForAReader) {
    const TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
    EXPECT_EQ(WriteOutcome(folder / "pipe", {"line"}), CannotCreate(folder / "pipe", EINVAL));
}

TEST(WriteShiftJisTextFile, NamesTheFileByItsBytesAlsoWhereTheyAreNoUtf8) {
    const TempFolder folder;
    const std::string name = "\xff\xfe\x93\xfa.txt";
    WriteShiftJisTextFile(folder / name, std::vector<std::string>{"x"});
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{name});
    EXPECT_EQ(FileBytes(folder / name), "x\r\n");
}

TEST(WriteShiftJisTextFile, GivesTheSystemsReasonInTheUsersLanguage) {
    const testing::GeneratedLocales locales({"ja_JP"});
    if (!locales.ok()) {
        GTEST_SKIP() << "localedef or the locale sources are missing";
    }
    const testing::ScopedEnvironment path("LOCPATH", locales.path());
    const TempFolder folder;
    const std::string target = folder / "missing/list.txt";
    testing::LetEveryoneIn(folder.path());
    testing::LetEveryoneIn(locales.path());
    // In a child, so that this process keeps its locale.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        return std::setlocale(LC_ALL, "ja_JP.UTF-8") != nullptr &&
               SystemErrorText(ENOSPC) == "デバイスに空き領域がありません" &&
               WriteOutcome(target, {"line"}) ==
                   "ﾌｧｲﾙ " + target +
                       " を作成できません\nそのようなファイルやディレクトリはありません";
    }));
}

// The pieces of `bytes`, `size` bytes each, counting how often one is asked for after the last.
class CountedPieces {
  public:
    CountedPieces(std::string bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}

    TextPieces pieces() {
        return [this] {
            if (at_ >= bytes_.size()) {
                ++askedAfterTheEnd;
                return std::string_view();
            }
            const std::string_view piece = std::string_view(bytes_).substr(at_, size_);
            at_ += piece.size();
            return piece;
        };
    }

    int askedAfterTheEnd = 0;

  private:
    std::string bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A new file, one replaced and one written into itself (it has another name) get the bytes of
// the pieces as they are, each piece asked for once.
TEST(WriteTextFileBytes, WritesThePiecesAsTheyAreWhereverTheFileIsWritten) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        bytes += "\x93\xfa line " + std::to_string(i) + "\r\n";
    }
    for (const char* kind : {"new", "replaced", "written into"}) {
        const TempFolder folder;
        const std::string target = folder / "list.txt";
        if (std::string(kind) != "new") {
            PutFile(target, "an older listing\r\n");
        }
        if (std::string(kind) == "written into") {
            fs::create_hard_link(target, folder / "other name.txt");
        }
        CountedPieces pieces(bytes, 65536);
        WriteTextFileBytes(target, pieces.pieces());
        EXPECT_TRUE(FileBytes(target) == bytes) << kind;
        EXPECT_EQ(pieces.askedAfterTheEnd, 1) << kind;
    }
}

// A piece that cannot be given (its conversion fails) ends the write: the old file stays and
// no temporary file is left, whether the file is replaced or written into itself.
TEST(WriteTextFileBytes, APieceThatFailsLeavesTheOldFileAndNoPartialFile) {
    for (const bool intoItself : {false, true}) {
        const TempFolder folder;
        const std::string target = folder / "list.txt";
        PutFile(target, "old\r\n");
        std::vector<std::string> names = {"list.txt"};
        if (intoItself) {
            fs::create_hard_link(target, folder / "link.txt");
            names.insert(names.begin(), "link.txt");
        }
        int given = 0;
        const TextPieces failing = [&]() -> std::string_view {
            if (++given == 3) {
                throw std::runtime_error("no piece");
            }
            return "piece\r\n";
        };
        EXPECT_THROW(WriteTextFileBytes(target, failing), std::runtime_error) << intoItself;
        EXPECT_EQ(FileBytes(target), "old\r\n") << intoItself;
        EXPECT_EQ(FolderNames(folder.path()), names) << intoItself;
    }
}

TEST(WriteTextFileBytes, FailsWithTheMessageOfWriteShiftJisTextFile) {
    const TempFolder folder;
    const std::string target = folder / "missing/list.txt";
    CountedPieces pieces("x\r\n", 1);
    try {
        WriteTextFileBytes(target, pieces.pieces());
        ADD_FAILURE() << "written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), CannotCreate(target, ENOENT));
    }
    EXPECT_EQ(WriteOutcome(target, {"x"}), CannotCreate(target, ENOENT));
}

}  // namespace
}  // namespace qelm
