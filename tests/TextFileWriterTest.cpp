/*
 * Checks how lines of text, or ready pieces of bytes, are saved to a file, and what a failed,
 * refused or killed save leaves behind. A save makes a new file, replaces the old one, or writes
 * into the old one itself where a replacement would lose its other names, its owner or its group.
 * The tests therefore compare the bytes, the ownership and the names in the folder, where a
 * forgotten temporary file would show up. Saves that need an ordinary user's rights, a deadly
 * signal or their own locale run in a child process, and the parent looks at the files afterwards.
 */
#include "platform/TextFileWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AsOrdinaryUser.h"
#include "FileSizeLimit.h"
#include "GeneratedLocales.h"
#include "RunShell.h"
#include "TempFolder.h"
#include "platform/Failure.h"
#include "platform/SaveTemporaries.h"
#include "platform/SystemError.h"

namespace qelm {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FileSizeLimit;
using testing::FolderNames;
using testing::Nobody;
using testing::PutFile;
using testing::TempFolder;

// The message expected for an errno value. The reason comes from SystemErrorText, in whatever
// locale the process has, so the comparison does not depend on the language.
std::string CannotCreate(const std::string& fileName, int error) {
    return "ﾌｧｲﾙ " + fileName + " を作成できません\n" + SystemErrorText(error);
}

// The message of the failure of a write, or "written".
std::string WriteOutcome(const std::string& fileName, const std::vector<std::string>& lines) {
    // Only Failure is turned into text. Any other exception passes through, so that it cannot be
    // taken for an expected message.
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
    // The whole st_mode, so that a changed file type would be noticed as well as changed
    // permissions.
    mode_t mode;
    nlink_t links;
    bool operator==(const Ownership&) const = default;
};

Ownership OwnershipOf(const std::string& path) {
    // lstat looks at the name itself and does not follow a link. The structure is zeroed first, so
    // that a failing call gives zeros and not leftovers of the stack.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

TEST(WriteShiftJisTextFile, EndsEveryLineWithCrLfWithoutByteOrderMark) {
    // The last line gets its CR LF too, so one empty line gives two bytes and no lines give an
    // empty file. A character without a Shift_JIS code becomes a single "?", however many bytes it
    // has in UTF-8: the emoji has four and still gives one.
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
        // Also shows that no temporary file stayed beside the result.
        EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"out.txt"});
    }
}

TEST(WriteShiftJisTextFile, AJapaneseNameReadsBackThroughIconv) {
    const TempFolder folder;
    const std::vector<std::string> lines = {"\"c:\\ﾃﾞｰﾀ\\日本語のファイル①.TXT\"",
                                            "\"70,398 バイト\""};
    WriteShiftJisTextFile(folder / "日本語.txt", lines);
    // Decoded by a separate tool, so that an error in the program's own tables cannot cancel
    // itself out. CP932 is needed for the circled digit, which the plain JIS set does not have.
    const testing::ToolRun decoded =
        testing::RunShell("iconv -f CP932 -t UTF-8 '" + (folder / "日本語.txt") + "'");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, lines[0] + "\r\n" + lines[1] + "\r\n");
}

TEST(WriteShiftJisTextFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const TempFolder folder;
    const std::string target = folder / "list.txt";
    // Longer than the new text, so that a rest of it would show if the file were overwritten
    // without being cut.
    PutFile(target, "an older and much longer listing\r\n");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask of 022, so it
    // can only have been carried over from the old file.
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
    // In the order of `cases`: the folder is missing, a plain file stands where a folder should
    // be, and the target is itself a folder.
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
    // mkdtemp makes the folder for its owner alone. Opened for reading and entering, it lets the
    // ordinary user reach `locked`, so that the refusal comes from the missing write bit there.
    fs::permissions(folder.path(), readable);
    fs::permissions(folder / "locked", readable);
    // Permission bits do not hold root back, so the save has to run as someone else when the tests
    // run as root.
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
    // The folder stays writable for its owner, so renaming a new file over this one would succeed.
    // The save has to respect the missing write bit of the file itself.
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

TEST(WriteShiftJisTextFile, AFailedWriteLeavesTheOldFileAndNoPartialFile) {
    // Each line of the first case takes 60 + 2 bytes, 6,200,000 in all against a limit of
    // 1,048,576, so the write fails after much of it is done. With a limit of 0 the very first
    // byte fails.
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
            // Held in a block of its own, so that the files written after it are not under the
            // limit.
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
    // A second name for the same file. A new file renamed over list.txt would leave this name with
    // the old text and bring the link count down to 1.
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
    // With a second name the text has to go into the file itself, and no rename protects the old
    // text. It survives only if the failure is met before the file is changed or the change is
    // taken back.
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
    // Mode 0666: anyone may write the file.
    fs::permissions(folder / "shared/list.txt", fs::perms::all & ~fs::perms::owner_exec &
                                                    ~fs::perms::group_exec &
                                                    ~fs::perms::others_exec);
    // Mode 0755: only the owner may make new names here. Where root runs the tests, the ordinary
    // user can write the file but cannot put a temporary one beside it.
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), readable);
    fs::permissions(folder / "shared", readable);
    const Ownership before = OwnershipOf(folder / "shared/list.txt");
    EXPECT_TRUE(testing::AsOrdinaryUser(
        [&] { return WriteOutcome(folder / "shared/list.txt", {"new"}) == "written"; }));
    EXPECT_EQ(FileBytes(folder / "shared/list.txt"), "new\r\n");
    // Owner, group, mode and link count are all as before, as they are when a file is written in
    // place.
    EXPECT_EQ(OwnershipOf(folder / "shared/list.txt"), before);
    EXPECT_EQ(FolderNames(folder / "shared"), std::vector<std::string>{"list.txt"});
}

TEST(WriteShiftJisTextFile, LeavesAnotherUsersFileHisWhenRootSavesOverIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const TempFolder folder;
    PutFile(folder / "list.txt", "old\r\n");
    // A file newly made by root would belong to root, so the old owner and group show whether the
    // save kept them.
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
    // The folder becomes his too, so that he could create a file there. That leaves the group as
    // the only reason to write in place.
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
    // In a sticky folder that anyone may write to, a link is followed only if it belongs to the
    // one who follows it or to the folder's owner. Root is bound by this as well, as the first
    // case shows. In a folder that is not shared, the link's owner does not matter.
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
        // Mode 1777 where the folder is shared, 0755 where it is not.
        fs::permissions(folder / "links", c.shared
                                              ? fs::perms::all | fs::perms::sticky_bit
                                              : fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
        ASSERT_EQ(::chown((folder / "links").c_str(), c.folderOwner, c.folderOwner), 0);
        PutFile(folder / "secret.txt", "secret\r\n");
        // Writable for everyone (0666), so that a refusal can only come from the link and not from
        // the rights of the file behind it.
        fs::permissions(folder / "secret.txt",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                            fs::perms::others_write | fs::perms::others_read);
        const std::string link = folder / "links/list.txt";
        fs::create_symlink(folder / "secret.txt", link);
        // lchown changes the link itself; chown would follow it and give secret.txt away instead.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const auto save = [&] { return WriteOutcome(link, {"new"}); };
        const std::string expected = c.followed ? "written" : CannotCreate(link, EACCES);
        if (c.asNobody) {
            // The comparison runs in the child, which hands back only whether it held, so the
            // case's name is what identifies a failure.
            EXPECT_TRUE(testing::AsOrdinaryUser([&] { return save() == expected; })) << c.what;
        } else {
            EXPECT_EQ(save(), expected) << c.what;
        }
        EXPECT_EQ(FileBytes(folder / "secret.txt"), c.followed ? "new\r\n" : "secret\r\n")
            << c.what;
        // The name has to stay a link: a new file renamed over it would have taken its place.
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(FolderNames(folder / "links"), std::vector<std::string>{"list.txt"}) << c.what;
    }
}

// A path that leads through links planted in a folder: each link's name, its text and whether
// it is the saver's own (or another user's). The links lead to secret/notes.txt, a file that a
// planted link must not get written.
TEST(WriteShiftJisTextFile, FollowsEveryLinkOnTheWayOnlyWhereTheSystemsProtectionOfLinksWould) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give links and folders to other users";
    }
    struct Link {
        std::string name;
        std::string text;
        bool own;
    };
    struct Shape {
        const char* what;
        std::string target;  // in the folder of the links
        std::vector<Link> links;
    };
    // Built anew for each folder, because the links name notes.txt by its full path, which differs
    // from one temporary folder to the next. The last two shapes mix owners in both orders, so
    // checking only the first or only the last link of a chain would not be enough.
    const auto shapes = [](const std::string& notes) {
        return std::vector<Shape>{
            {"a link as the last name", "list.txt", {{"list.txt", notes, false}}},
            {"a link to a folder as a middle name", "dir/notes.txt", {{"dir", "../secret", false}}},
            {"the user's own link, then another's",
             "own.txt",
             {{"own.txt", "foreign.txt", true}, {"foreign.txt", notes, false}}},
            {"another's link, then the user's own",
             "foreign.txt",
             {{"foreign.txt", "own.txt", false}, {"own.txt", notes, true}}},
        };
    };
    constexpr uid_t Daemon = 1;
    // The ordinary user's "other" is Daemon and not root: root owns the folder of the links, and a
    // link of the folder's owner would be followed.
    const struct {
        const char* who;
        bool asNobody;
        uid_t own;
        uid_t other;
    } savers[] = {{"root", false, 0, Nobody}, {"an ordinary user", true, Nobody, Daemon}};
    // Two kinds of folder, two savers and four shapes make 16 saves, each in a fresh folder.
    for (const bool shared : {true, false}) {
        for (const auto& saver : savers) {
            for (std::size_t s = 0; s < 4; ++s) {
                const TempFolder folder;
                const Shape shape = shapes(folder / "secret/notes.txt")[s];
                const std::string what = std::string(shape.what) + ", saved by " + saver.who +
                                         (shared ? " in a shared folder" : " in a plain folder");
                fs::permissions(folder.path(), fs::perms::all);
                fs::create_directory(folder / "secret");
                PutFile(folder / "secret/notes.txt", "secret\r\n");
                // Mode 0666 again, so that the file's own rights stop nobody.
                fs::permissions(folder / "secret/notes.txt",
                                fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_write | fs::perms::others_write |
                                    fs::perms::others_read);
                fs::create_directory(folder / "links");
                fs::permissions(folder / "links",
                                shared ? fs::perms::all | fs::perms::sticky_bit
                                       : fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
                std::vector<std::string> linkNames;
                for (const Link& link : shape.links) {
                    const std::string path = folder / ("links/" + link.name);
                    fs::create_symlink(link.text, path);
                    const uid_t owner = link.own ? saver.own : saver.other;
                    // The link's own owner is set, not that of the file or folder it leads to.
                    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << what;
                    linkNames.push_back(link.name);
                }
                // FolderNames returns sorted names, while the shapes list their links in the order
                // they are followed: own.txt, foreign.txt has to become foreign.txt, own.txt.
                std::sort(linkNames.begin(), linkNames.end());

                const std::string target = folder / ("links/" + shape.target);
                // Each shape has at least one link of another user, so the folder alone decides: a
                // shared one refuses all four, a plain one lets all four through.
                const std::string expected = shared ? CannotCreate(target, EACCES) : "written";
                const auto save = [&] { return WriteOutcome(target, {"new"}); };
                if (saver.asNobody) {
                    EXPECT_TRUE(testing::AsOrdinaryUser([&] { return save() == expected; }))
                        << what;
                } else {
                    EXPECT_EQ(save(), expected) << what;
                }
                EXPECT_EQ(FileBytes(folder / "secret/notes.txt"), shared ? "secret\r\n" : "new\r\n")
                    << what;
                EXPECT_EQ(FolderNames(folder / "secret"), std::vector<std::string>{"notes.txt"})
                    << what;
                EXPECT_EQ(FolderNames(folder / "links"), linkNames) << what;
                for (const std::string& name : linkNames) {
                    EXPECT_TRUE(fs::is_symlink(folder / ("links/" + name))) << what;
                }
            }
        }
    }
}

// Links read as the system reads them: a relative one from its own folder, ".." after a link
// from the folder it led to, and no more than forty links on one way.
TEST(WriteShiftJisTextFile, ReadsEachLinkFromItsOwnFolderAndFollowsAtMostFortyOfThem) {
    // l1 leads to l2 and so on, and the last link leads to b/end.txt. A chain of 40 is thus
    // followed to its end, while one of 41 needs one step too many and fails with ELOOP.
    const auto chain = [](const TempFolder& folder, int links) {
        for (int i = 1; i <= links; ++i) {
            fs::create_symlink(i == links ? "b/end.txt" : "l" + std::to_string(i + 1),
                               folder / ("l" + std::to_string(i)));
        }
    };
    // For "..", b/to-deep leads to a/deep, whose parent is a, so the file is a/list.txt.
    // Shortening the path as mere text would give b/list.txt. Likewise "../b" in a/to-b is read
    // from a, wherever the program's current folder is.
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> plant;
        std::string target;
        int error;            // 0 where the file is written
        std::string written;  // where it is then
    } cases[] = {
        {"a relative link to a folder, in another folder",
         [](const TempFolder& f) { fs::create_symlink("../b", f / "a/to-b"); }, "a/to-b/list.txt",
         0, "b/list.txt"},
        {"\"..\" after a link to a folder",
         [](const TempFolder& f) { fs::create_symlink("../a/deep", f / "b/to-deep"); },
         "b/to-deep/../list.txt", 0, "a/list.txt"},
        {"an absolute link",
         [](const TempFolder& f) { fs::create_symlink(f / "b/made.txt", f / "a/abs.txt"); },
         "a/abs.txt", 0, "b/made.txt"},
        {"forty links", [&](const TempFolder& f) { chain(f, 40); }, "l1", 0, "b/end.txt"},
        {"forty-one links", [&](const TempFolder& f) { chain(f, 41); }, "l1", ELOOP, ""},
        {"a link to itself", [](const TempFolder& f) { fs::create_symlink("self", f / "self"); },
         "self", ELOOP, ""},
        {"a link that leads nowhere, as a middle name",
         [](const TempFolder& f) { fs::create_symlink("missing", f / "a/gone"); }, "a/gone/x.txt",
         ENOENT, ""},
        {"a link to a file, as a middle name",
         [](const TempFolder& f) { fs::create_symlink("../b/plain", f / "a/to-file"); },
         "a/to-file/x.txt", ENOTDIR, ""},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        // Made before the links are planted, since several of them are placed in a or b.
        fs::create_directories(folder / "a/deep");
        fs::create_directory(folder / "b");
        PutFile(folder / "b/plain", "plain");
        c.plant(folder);
        const std::string target = folder / c.target;
        EXPECT_EQ(WriteOutcome(target, {"new"}),
                  c.error == 0 ? "written" : CannotCreate(target, c.error))
            << c.what;
        // Where an error is expected there is no result to read; the two checks below hold in
        // either case.
        if (c.error == 0) {
            EXPECT_EQ(FileBytes(folder / c.written), "new\r\n") << c.what;
        }
        // The way through ".." passes this folder but must write beside it, not in it.
        EXPECT_EQ(FolderNames(folder / "a/deep"), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(FileBytes(folder / "b/plain"), "plain") << c.what;
    }
}

TEST(WriteShiftJisTextFile, MakesTheFileALinkPointsToWhereNoneIsYet) {
    const TempFolder folder;
    // The link leads to a name that does not exist yet. As the last name of a path that is no
    // error: the file is made where the link points. As a middle name, the same kind of link fails
    // with ENOENT.
    fs::create_symlink("made.txt", folder / "list.txt");
    WriteShiftJisTextFile(folder / "list.txt", std::vector<std::string>{"new"});
    EXPECT_EQ(FileBytes(folder / "made.txt"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(folder / "list.txt"));
}

TEST(WriteShiftJisTextFile, RefusesAPipeWithoutWaitingForAReader) {
    const TempFolder folder;
    // Opening a pipe for writing normally blocks until someone opens it for reading. Nobody does
    // so here, so a save that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
    EXPECT_EQ(WriteOutcome(folder / "pipe", {"line"}), CannotCreate(folder / "pipe", EINVAL));
}

TEST(WriteShiftJisTextFile, NamesTheFileByItsBytesAlsoWhereTheyAreNoUtf8) {
    const TempFolder folder;
    // The byte 0xff never occurs in UTF-8, so a name that went through a text conversion on its
    // way would come out changed.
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
    // glibc looks for locales in the folder named by LOCPATH. It is set before the child starts,
    // so that the child inherits it.
    const testing::ScopedEnvironment path("LOCPATH", locales.path());
    const TempFolder folder;
    const std::string target = folder / "missing/list.txt";
    // The child may run as another user. Without access to the temporary folder it would meet
    // EACCES instead of the missing folder, and without access to the locales setlocale would
    // fail.
    testing::LetEveryoneIn(folder.path());
    testing::LetEveryoneIn(locales.path());
    // In a child, so that this process keeps its locale.
    EXPECT_TRUE(testing::AsOrdinaryUser([&] {
        // The operands run from left to right, so the locale is set before any message is made.
        // The texts are written out here, because CannotCreate would agree with the writer in any
        // language.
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

    // The returned function keeps `this`, and its views point into bytes_, so the object must
    // outlive the save. An empty view marks the end, which is why the size must be at least 1.
    TextPieces pieces() {
        return [this] {
            if (at_ >= bytes_.size()) {
                ++askedAfterTheEnd;
                return std::string_view();
            }
            const std::string_view piece = std::string_view(bytes_).substr(at_, size_);
            // Advances by what was really given, as the last piece may be shorter: 5 bytes in
            // pieces of 2 give 2, 2 and 1.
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
    // Already Shift_JIS bytes, which are not valid UTF-8, so a second conversion would change
    // them. The 200,000 lines make 3,088,890 bytes, or 48 pieces of up to 65,536, cut without
    // regard to where a line ends.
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
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of some 3 MB on a
        // failure.
        EXPECT_TRUE(FileBytes(target) == bytes) << kind;
        // Exactly one call after the last piece: the writer must ask until it gets an empty piece,
        // and then stop.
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
            // Put in front, as FolderNames sorts link.txt before list.txt.
            names.insert(names.begin(), "link.txt");
        }
        int given = 0;
        const TextPieces failing = [&]() -> std::string_view {
            // Two pieces have been handed over by now, so the save is under way when it fails. The
            // exception has to reach the caller as std::runtime_error.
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

// The three ways a save writes: a new file, one that replaces the old file, and one written
// into the old file itself (it has another name). Each leaves these names in its folder.
enum class SaveKind { New, Replaced, WrittenInto };

// Sets up the folder for one way of saving to list.txt and returns its names, sorted as
// FolderNames gives them. After a save that did not complete, the folder must show the same names
// again; for a new file that means none.
std::vector<std::string> PrepareSave(const TempFolder& folder, SaveKind kind) {
    if (kind == SaveKind::New) {
        return {};
    }
    PutFile(folder / "list.txt", "old\r\n");
    if (kind == SaveKind::Replaced) {
        return {"list.txt"};
    }
    // The second name is what makes the save write into the file instead of replacing it.
    fs::create_hard_link(folder / "list.txt", folder / "link.txt");
    return {"link.txt", "list.txt"};
}

const char* KindName(SaveKind kind) {
    return kind == SaveKind::New ? "new" : kind == SaveKind::Replaced ? "replaced" : "written into";
}

// How a child process that runs `work` ends: its exit status, or its signal + 1000.
int ChildEnd(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves at once. If it returned, it would run on through the test and remove
        // the parent's folder in TempFolder's destructor; a normal exit would also run exit
        // handlers and flush output buffers copied by the fork.
        std::_Exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The 1000 keeps signals apart from exit statuses, which end at 255: SIGKILL, signal 9, gives
    // 1009.
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A save ended by a kill while it writes (between two pieces) leaves the folder as it was: the
// temporary file of a new or replaced file has no name yet, and a file written into itself is
// changed only once every piece is there.
TEST(WriteTextFileBytes, ASaveKilledWhileItWritesLeavesNoTemporaryFile) {
    for (const SaveKind kind : {SaveKind::New, SaveKind::Replaced, SaveKind::WrittenInto}) {
        const TempFolder folder;
        const std::vector<std::string> names = PrepareSave(folder, kind);
        int given = 0;
        const TextPieces killedAtTheThird = [&]() -> std::string_view {
            // SIGKILL cannot be caught, so neither a destructor nor a handler can tidy up.
            // Whatever keeps the folder clean must already be true at this moment.
            if (++given == 3) {
                ::raise(SIGKILL);
            }
            return "piece\r\n";
        };
        EXPECT_EQ(ChildEnd([&] {
                      WriteTextFileBytes(folder / "list.txt", killedAtTheThird);
                      return true;
                  }),
                  1000 + SIGKILL)
            << KindName(kind);
        EXPECT_EQ(FolderNames(folder.path()), names) << KindName(kind);
        // FileBytes also gives an empty text for a file that is not there, which is the case for a
        // new one.
        EXPECT_EQ(FileBytes(folder / "list.txt"), kind == SaveKind::New ? "" : "old\r\n")
            << KindName(kind);
    }
}

// A save killed while its temporary file has a name (a named one, while it writes) leaves that
// file; the next save into the folder removes it, whatever it saves there.
TEST(WriteTextFileBytes, TheNextSaveIntoTheFolderRemovesTheTemporaryFileAKilledSaveLeft) {
    for (const SaveKind kind : {SaveKind::New, SaveKind::Replaced, SaveKind::WrittenInto}) {
        const TempFolder folder;
        const std::vector<std::string> names = PrepareSave(folder, kind);
        int given = 0;
        const TextPieces killedAtTheSecond = [&]() -> std::string_view {
            // At the second piece the first has been taken, so the named temporary file already
            // exists.
            if (++given == 2) {
                ::raise(SIGKILL);
            }
            return "piece\r\n";
        };
        ASSERT_EQ(ChildEnd([&] {
                      // killed.txt is a name that none of the three set-ups has, so the leftover
                      // comes from a save to another target than the save that follows.
                      WriteTextFileBytes(folder / "killed.txt", killedAtTheSecond,
                                         NewFileKind::Named);
                      return true;
                  }),
                  1000 + SIGKILL);
        std::vector<std::string> left = FolderNames(folder.path());
        ASSERT_EQ(left.size(), names.size() + 1) << KindName(kind);
        // The temporary name begins with a dot, which sorts before the letters of link.txt and
        // list.txt, so it is the first one.
        EXPECT_TRUE(IsSaveTemporaryName(left.front())) << left.front();

        WriteShiftJisTextFile(folder / "list.txt", std::vector<std::string>{"new"});
        // The leftover is gone: the folder has just the names it began with, or list.txt alone
        // where it began empty.
        EXPECT_EQ(FolderNames(folder.path()),
                  names.empty() ? std::vector<std::string>{"list.txt"} : names)
            << KindName(kind);
        EXPECT_EQ(FileBytes(folder / "list.txt"), "new\r\n") << KindName(kind);
    }
}

// Another save into the same folder while one writes its named temporary file leaves that file
// alone: both saves complete.
TEST(WriteTextFileBytes, ASaveIntoTheFolderOfARunningSaveLeavesItsTemporaryFile) {
    const TempFolder folder;
    // A name of the writer's own form that belongs to no running save, so it may be removed,
    // unlike the file of the save below.
    PutFile(folder / ".qelm-1.tmp", "left by an ended save");
    int given = 0;
    std::vector<std::string> namesAfterTheOther;
    const TextPieces pieces = [&]() -> std::string_view {
        // The second save runs in full inside the first one, between its first and second piece,
        // when the first one's temporary file has its name.
        if (++given == 2) {
            WriteShiftJisTextFile(folder / "other.txt", std::vector<std::string>{"other"});
            namesAfterTheOther = FolderNames(folder.path());
        }
        // Calls 1 to 3 give a piece and call 4 ends the text, so the file holds three pieces. Call
        // 2 still gives its piece after the inner save.
        return given <= 3 ? "piece\r\n" : "";
    };
    WriteTextFileBytes(folder / "list.txt", pieces, NewFileKind::Named);
    EXPECT_EQ(FileBytes(folder / "list.txt"), "piece\r\npiece\r\npiece\r\n");
    EXPECT_EQ(FileBytes(folder / "other.txt"), "other\r\n");
    ASSERT_EQ(namesAfterTheOther.size(), 2U);  // the running save's file, and other.txt
    EXPECT_TRUE(IsSaveTemporaryName(namesAfterTheOther.front()));
    // Tells the two temporary files apart: the old one has been removed, and the one still there
    // is the running save's.
    EXPECT_NE(namesAfterTheOther.front(), ".qelm-1.tmp");
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"list.txt", "other.txt"}));
}

// While the pieces are written, the folder shows the temporary file only where it is named.
TEST(WriteTextFileBytes, NamesTheTemporaryFileOnlyWhereItMustAndLeavesNoneAfterAFailure) {
    for (const NewFileKind fileKind : {NewFileKind::UnnamedWherePossible, NewFileKind::Named}) {
        for (const SaveKind kind : {SaveKind::New, SaveKind::Replaced}) {
            const bool named = fileKind == NewFileKind::Named;
            const std::string what =
                std::string(KindName(kind)) + (named ? ", named" : ", unnamed");
            for (const bool fails : {false, true}) {
                const TempFolder folder;
                const std::vector<std::string> names = PrepareSave(folder, kind);
                std::size_t namesWhileWriting = 0;
                int given = 0;
                const TextPieces pieces = [&]() -> std::string_view {
                    ++given;
                    if (given == 2) {
                        // Counted at the second piece, when the save is under way. The failure
                        // comes at the third, so the count is taken in failing and succeeding
                        // saves alike.
                        namesWhileWriting = FolderNames(folder.path()).size();
                    }
                    if (fails && given == 3) {
                        throw std::runtime_error("no piece");
                    }
                    return given <= 3 ? "piece\r\n" : "";
                };
                if (fails) {
                    EXPECT_THROW(WriteTextFileBytes(folder / "list.txt", pieces, fileKind),
                                 std::runtime_error)
                        << what;
                    // After a failure the old names are back, in the named case too, where the
                    // temporary file did show in the folder for a while.
                    EXPECT_EQ(FolderNames(folder.path()), names) << what;
                } else {
                    WriteTextFileBytes(folder / "list.txt", pieces, fileKind);
                    EXPECT_EQ(FileBytes(folder / "list.txt"), "piece\r\npiece\r\npiece\r\n")
                        << what;
                    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"list.txt"})
                        << what;
                }
                // One name more only while a named file is being written: a new file gives 0
                // unnamed and 1 named, a replaced one gives 1 and 2.
                EXPECT_EQ(namesWhileWriting, names.size() + (named ? 1 : 0)) << what;
            }
        }
    }
}

// The size limit's signal would end the program (its default action); the save holds it back
// from its thread, as a thread beside the window thread, and fails with the message. In a
// child, whose limit and signal are its own.
TEST(WriteShiftJisTextFile, AWritePastTheSizeLimitFailsWithTheMessageInsteadOfEndingTheProgram) {
    // 100,000 lines of 62 bytes each, 6,200,000 in all, far past the limit of 1,048,576 set in the
    // child.
    const std::vector<std::string> lines(100000, std::string(60, 'x'));
    for (const SaveKind kind : {SaveKind::New, SaveKind::Replaced, SaveKind::WrittenInto}) {
        const TempFolder folder;
        const std::vector<std::string> names = PrepareSave(folder, kind);
        const std::string target = folder / "list.txt";
        EXPECT_EQ(ChildEnd([&] {
                      // The child inherits how signals are handled, and an ignored SIGXFSZ would
                      // make the test pass without the save doing anything about it. The default
                      // action is therefore set explicitly.
                      std::signal(SIGXFSZ, SIG_DFL);
                      rlimit limit{};
                      ::getrlimit(RLIMIT_FSIZE, &limit);
                      // Only the soft limit is lowered; the hard limit stays as getrlimit gave it.
                      limit.rlim_cur = 1 << 20;
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                      bool failed = false;
                      std::thread writer([&] {
                          failed = WriteOutcome(target, lines) == CannotCreate(target, EFBIG);
                      });
                      // `failed` is written by the other thread, so it may be read only after the
                      // join.
                      writer.join();
                      // ChildEnd then gives 0 for the expected message, 1 for any other outcome,
                      // and a number above 1000 if the signal ended the child after all.
                      return failed;
                  }),
                  0)
            << KindName(kind);
        EXPECT_EQ(FolderNames(folder.path()), names) << KindName(kind);
        EXPECT_EQ(FileBytes(target), kind == SaveKind::New ? "" : "old\r\n") << KindName(kind);
    }
}

TEST(WriteTextFileBytes, FailsWithTheMessageOfWriteShiftJisTextFile) {
    const TempFolder folder;
    const std::string target = folder / "missing/list.txt";
    CountedPieces pieces("x\r\n", 1);
    try {
        WriteTextFileBytes(target, pieces.pieces());
        // Reached only if the save did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), CannotCreate(target, ENOENT));
    }
    // The same target through the other function: both have to report it in the same words.
    EXPECT_EQ(WriteOutcome(target, {"x"}), CannotCreate(target, ENOENT));
}

}  // namespace
}  // namespace qelm
