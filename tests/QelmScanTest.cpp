// The qelm-scan tool run as a separate program: its line of figures, the listing file that
// --export writes, and its refusals.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "AsOrdinaryUser.h"
#include "GeneratedLocales.h"
#include "ListingExample.h"
#include "RunShell.h"
#include "TempFolder.h"
#include "platform/SystemError.h"

namespace {

namespace fs = std::filesystem;
using qelm::testing::ExampleLines;
using qelm::testing::FileBytes;
using qelm::testing::ListingFile;
using qelm::testing::PutFile;
using qelm::testing::RunShell;
using qelm::testing::ToolRun;

// qelm-scan, as a word of a command line.
const std::string ScanTool = "'" QELM_SCAN_PATH "'";

// Sets the last-write time of `path` to a moment in local time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute) {
    // A failed ASSERT leaves only this function, not the test that called it: the test is marked
    // as failed but runs on.
    ASSERT_TRUE(qelm::testing::SetLastWrite(
        path, qelm::testing::LocalMoment(year, month, day, hour, minute)))
        << path;
}

// The example drive on disk.
class QelmScan : public ::testing::Test {
  protected:
    // The two files hold 512 + 69886 = 70398 bytes, the sum that the expected figures below build
    // on; WINDOWS stays empty. The times are set after the contents, since writing a file would
    // change its time again.
    void SetUp() override {
        fs::create_directories(drive_ / "WINDOWS");
        fs::create_directories(drive_ / "DOS");
        PutFile(drive_ / "AUTOEXEC.BAT", std::string(512, 'a'));
        PutFile(drive_ / "DOS/EDIT.COM", std::string(69886, 'e'));
        SetLocalTime(drive_ / "AUTOEXEC.BAT", 1997, 6, 19, 22, 5);
        SetLocalTime(drive_ / "DOS/EDIT.COM", 1996, 9, 30, 7, 10);
        // Without write permission this file is the one that --attr 1 selects. It comes last, as
        // an ordinary user could not write the contents afterwards.
        fs::permissions(drive_ / "DOS/EDIT.COM", fs::perms::owner_read | fs::perms::group_read);
    }

    /// The command line that runs qelm-scan on the drive with `options`.
    std::string scanCommand(const std::string& options) const {
        // The options are pasted in as shell text, so a caller must quote whatever the shell would
        // split or expand. What RunShell returns in its output holds the tool's error output too,
        // as the tests of messages rely on.
        return ScanTool + " '" + drive_.path() + "' " + options;
    }

    /// The command line that exports the drive's listing to list.txt with `options`.
    std::string exportCommand(const std::string& options) const {
        // The caller's options come last, so that one given without its value, such as "--sort",
        // really ends the command line.
        return scanCommand("--export '" + (out_ / "list.txt") + "' " + options);
    }

    // Files the tool writes go to a folder beside the drive, not on it, so that the listing or
    // saved scan of one run does not show up in the figures of the next.
    qelm::testing::TempFolder drive_;
    qelm::testing::TempFolder out_;
    // The expected listings hold "," and ":"; a test that wants another locale names it.
    qelm::testing::ScopedEnvironment locale_{"LC_ALL", "C.UTF-8"};
};

TEST_F(QelmScan, PrintsTheRolledUpTotalsThenWhatItSawOfTheUsedSpace) {
    fs::create_directories(drive_ / "WINDOWS/SYSTEM");
    PutFile(drive_ / "WINDOWS/SYSTEM/deep.txt", "1234567890");
    const ToolRun run = RunShell(scanCommand("--letter D"));
    EXPECT_EQ(run.status, 0);
    // The whole output must match, so any further line, such as a warning, fails the test. The
    // bytes are 512 + 69886 + 10 = 70408, and the folders are WINDOWS, WINDOWS/SYSTEM and DOS. The
    // time, the used space and the deleted files depend on the machine, so only their form is
    // checked.
    EXPECT_TRUE(std::regex_match(
        run.out, std::regex("levels=2 folders=3 files=3 bytes=70408 seconds=[0-9.]+ unreadable=0\n"
                            "seen=70408 used=[1-9][0-9]* deleted_open=[0-9]+ in [0-9]+ files\n")))
        << run.out;
}

TEST_F(QelmScan, CountsTheDeletedFilesARunningProcessHoldsOpenOnTheDrive) {
    // A child of the shell holds a deleted file of 3 MiB open while the tool runs.
    const std::string held = drive_ / "held";
    // Descriptor 3 creates the file and keeps it open after rm has taken its name away, so its
    // blocks stay in use though no folder lists it. The links of && let the tool run only if each
    // step before it succeeded.
    const ToolRun run = RunShell("exec 3<>'" + held + "' && head -c 3145728 /dev/zero >&3 && rm '" +
                                 held + "' && " + scanCommand(""));
    EXPECT_EQ(run.status, 0) << run.out;
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(run.out, figures,
                                  std::regex("deleted_open=([0-9]+) in ([0-9]+) files\n")))
        << run.out;
    // Lower bounds only, as other processes may hold deleted files open on the same file system;
    // 3145728 is 3 x 1024 x 1024.
    EXPECT_GE(std::stoll(figures[1]), 3145728);
    EXPECT_GE(std::stoll(figures[2]), 1);
}

TEST_F(QelmScan, TakesTheChoicesOfTheOptionsMenu) {
    // A chain thirteen deep with a file at its end, and a dot folder with a file.
    std::string chain = "DOS";
    for (char c = 'A'; c <= 'L'; ++c) {
        chain += std::string("/") + c;
    }
    fs::create_directories(drive_ / chain);
    PutFile(drive_ / (chain + "/end.txt"), "1234567");
    fs::create_directories(drive_ / ".cache");
    PutFile(drive_ / ".cache/x", "12");
    // The default stops at ten levels: its 12 folders are WINDOWS and the chain from DOS to J, and
    // end.txt is not reached. With --all the chain adds K and L and 7 bytes, 70405; with
    // --dot-folders .cache adds one folder and 2 bytes, 70400; both together make 15 folders and
    // 70407 bytes. No file here has two names, so --links-once changes nothing.
    const struct {
        const char* options;
        const char* figures;
    } cases[] = {
        {"", "levels=10 folders=12 files=2 bytes=70398 "},
        {"--all", "levels=13 folders=14 files=3 bytes=70405 "},
        {"--dot-folders", "levels=10 folders=13 files=3 bytes=70400 "},
        {"--links-once", "levels=10 folders=12 files=2 bytes=70398 "},
        {"--all --dot-folders --links-once --letter e",
         "levels=13 folders=15 files=4 bytes=70407 "},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunShell(scanCommand(c.options));
        EXPECT_EQ(run.status, 0) << c.options << "\n" << run.out;
        // Searching backwards from position 0 finds the text only at the very start; the time that
        // follows on the line is left unchecked.
        EXPECT_EQ(run.out.rfind(c.figures, 0), 0U) << c.options << "\n" << run.out;
    }
    // Sizes on disk depend on the file system's blocks, so only the status is checked here; the
    // comparison with du covers the amounts.
    const ToolRun onDisk = RunShell(scanCommand("--disk-usage"));
    EXPECT_EQ(onDisk.status, 0) << onDisk.out;
    // An option must be spelled out exactly: no value on a plain switch, no further letters and no
    // shortened forms.
    for (const char* options : {"--all=1", "--allx", "--dot-folder", "--links", "--disk"}) {
        const ToolRun run = RunShell(scanCommand(options));
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_NE(run.out.find("usage: qelm-scan"), std::string::npos) << options;
    }
}

// With every folder, files of several names once and sizes on disk, the scan sees what du sees:
// the files' blocks, each file's once, and every folder's own blocks, the root's too.
TEST_F(QelmScan, WithSizesOnDiskAndLinksOnceSeesWhatDuSees) {
    // Hundreds of long names make the folder itself take more room on many file systems, so a scan
    // that left out folders' own blocks would differ from du. The sizes run from 0 to 299 bytes,
    // an empty file among them.
    for (int i = 0; i < 300; ++i) {
        PutFile(drive_ / ("WINDOWS/a-long-name-that-makes-the-folder-grow-" + std::to_string(i)),
                std::string(static_cast<std::size_t>(i), 'w'));
    }
    fs::create_directories(drive_ / "DOS/DEEP/DEEPER/.cache/more");
    PutFile(drive_ / "DOS/DEEP/DEEPER/.cache/more/blob", std::string(20000, 'b'));
    PutFile(drive_ / "DOS/DEEP/notes.txt", std::string(9000, 'n'));
    // One file now has three names in two folders, which several threads may come upon; its blocks
    // must be counted once, as du does.
    fs::create_hard_link(drive_ / "DOS/DEEP/notes.txt", drive_ / "WINDOWS/notes.txt");
    fs::create_hard_link(drive_ / "DOS/DEEP/notes.txt", drive_ / "DOS/DEEP/again.txt");
    // A link to a folder is not followed by du; a scan that followed it would meet everything in
    // DOS/DEEP a second time.
    fs::create_symlink("DOS/DEEP", drive_ / "shortcut");
    {
        // The jump leaves a hole of 64 MiB where the file system allows one, so the length of the
        // file is far above its blocks. The stream must be closed by the end of this block, before
        // the scan, or its last bytes might not be written yet.
        std::ofstream sparse(drive_ / "image.raw", std::ios::binary);
        sparse << "start";
        sparse.seekp(64 << 20);
        sparse << "end";
    }
    const ToolRun run =
        RunShell(scanCommand("--all --dot-folders --links-once --disk-usage --threads 4"));
    ASSERT_EQ(run.status, 0) << run.out;
    std::smatch seen;
    ASSERT_TRUE(std::regex_search(run.out, seen, std::regex("\nseen=([0-9]+) "))) << run.out;
    const ToolRun du = RunShell("du -s -B1 '" + drive_.path() + "'");
    ASSERT_EQ(du.status, 0) << du.out;
    // du prints the amount in bytes, a tab and the path; the part before the tab must equal the
    // scan's figure to the byte.
    EXPECT_EQ(seen[1].str(), du.out.substr(0, du.out.find('\t'))) << run.out << du.out;
}

TEST_F(QelmScan, ListsOnAnyNumberOfThreadsWithTheSameListing) {
    for (int i = 0; i < 30; ++i) {
        fs::create_directories(drive_ / ("WINDOWS/F" + std::to_string(i)));
        PutFile(drive_ / ("WINDOWS/F" + std::to_string(i) + "/x.txt"), std::string(i, 'x'));
    }
    std::string first;
    // The run on one thread sets the listing that the others must repeat byte for byte, so the
    // order in which threads finish folders must not show in it.
    for (const char* threads : {"1", "2", "16"}) {
        const ToolRun run = RunShell(exportCommand("") + " --threads " + threads);
        EXPECT_EQ(run.status, 0) << threads;
        const std::string bytes = FileBytes(out_ / "list.txt");
        if (first.empty()) {
            first = bytes;
        }
        EXPECT_EQ(bytes, first) << threads;
    }
}

TEST_F(QelmScan, NamesTheFoldersItCouldNotReadOnTheErrorOutput) {
    fs::create_directories(drive_ / "WINDOWS/CLOSED");
    PutFile(drive_ / "WINDOWS/CLOSED/secret", "x");
    qelm::testing::LetEveryoneIn(drive_.path());
    qelm::testing::LetEveryoneIn(drive_ / "WINDOWS");
    // The folder is closed only after its file is in place. The tool must then run as an ordinary
    // user, since root can list a folder whatever its permissions.
    fs::permissions(drive_ / "WINDOWS/CLOSED", fs::perms::none);
    const std::string expected =
        "unreadable: " + (drive_ / "WINDOWS/CLOSED") + ": cannot open: Permission denied\n";
    EXPECT_TRUE(qelm::testing::AsOrdinaryUser([&] {
        const ToolRun run = RunShell(scanCommand(""));
        // An unreadable folder does not make the scan fail: the status stays 0, the folder is
        // named with its reason and the figures count it. The lambda returns its verdict, and the
        // check around it reports it.
        return run.status == 0 && run.out.find(expected) != std::string::npos &&
               run.out.find(" unreadable=1\n") != std::string::npos;
    }));
}

TEST_F(QelmScan, RefusesBadFoldersAndLetters) {
    const std::string folder = "'" + drive_.path() + "'";
    // In order: no folder at all, a missing one, a file instead of a folder, a letter left out, a
    // digit, two letters, an unknown option and a second folder. They all end with status 2, which
    // stands for a bad command line, where status 1 stands for work that failed.
    const std::string cases[] = {
        "",
        "'" + (drive_ / "missing") + "'",
        "'" + (drive_ / "AUTOEXEC.BAT") + "'",
        folder + " --letter",
        folder + " --letter 1",
        folder + " --letter cd",
        folder + " --bogus",
        folder + " " + folder,
    };
    for (const std::string& arguments : cases) {
        const ToolRun run = RunShell(ScanTool + " " + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.out.find("qelm-scan: "), std::string::npos) << arguments;
    }
}

TEST_F(QelmScan, WritesTheListingOfTheSaveButton) {
    std::vector<std::string> onlyEdit = ExampleLines;
    // The line at index 5 is the one of AUTOEXEC.BAT. Once it is gone, the lines of the total and
    // of the number of files move up to 6 and 7 and are replaced there, so the erasing has to come
    // first.
    onlyEdit.erase(onlyEdit.begin() + 5);
    onlyEdit[6] = "\"69,886 \x83\x6f\x83\x43\x83\x67\"";
    onlyEdit[7] =
        "\"1 \x8c\xc2\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe8"
        "\x82\xdc\x82\xb7\"";
    // Name, size and extension leave the two files in the same order; only the date has expected
    // lines of its own, as EDIT.COM of 1996 is older than AUTOEXEC.BAT of 1997. Giving --letter C
    // changes nothing, since c: is the default.
    const struct {
        std::string options;
        std::vector<std::string> lines;
    } cases[] = {
        {"", ExampleLines},
        {"--sort name --attr 39", ExampleLines},
        {"--sort date", qelm::testing::ExampleLinesInDateOrder()},
        {"--sort size", ExampleLines},
        {"--sort ext", ExampleLines},
        {"--attr 1", onlyEdit},
        {"--letter C --attr 33 --sort name", ExampleLines},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunShell(exportCommand(c.options));
        EXPECT_EQ(run.status, 0) << c.options << "\n" << run.out;
        EXPECT_EQ(FileBytes(out_ / "list.txt"), ListingFile(c.lines)) << c.options;
    }
}

TEST_F(QelmScan, TakesTheSeparatorsOfTheUsersLocaleAsTheProgramDoes) {
    const qelm::testing::GeneratedLocales locales({"de_DE", "fr_FR", "fi_FI"});
    // The locales are built for the test, which needs localedef and its sources; without them
    // there is nothing to compare, so the test is skipped rather than failed.
    if (!locales.ok()) {
        GTEST_SKIP() << "localedef or the locale sources are missing";
    }
    const struct {
        const char* locale;
        const char* total;
        const char* time;
    } cases[] = {
        {"de_DE.UTF-8", "70.398", ":"},
        // U+202F is no Shift-JIS character: the comma instead of "?".
        {"fr_FR.UTF-8", "70,398", ":"},
        {"fi_FI.UTF-8", "70,398", "."},
        {"C.UTF-8", "70,398", ":"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = ExampleLines;
        lines[5].replace(12, 1, c.time);
        lines[6].replace(12, 1, c.time);
        lines[7].replace(1, 6, c.total);
        // LOCPATH makes the C library look for locales in the generated folder, and LC_ALL set on
        // the command itself overrides the C.UTF-8 of the fixture.
        const ToolRun run = RunShell("LOCPATH='" + locales.path() + "' LC_ALL=" + c.locale + " " +
                                     exportCommand(""));
        EXPECT_EQ(run.status, 0) << c.locale << "\n" << run.out;
        EXPECT_EQ(FileBytes(out_ / "list.txt"), ListingFile(lines)) << c.locale;
    }
}

TEST_F(QelmScan, RefusesBadOptionsWithTheUsage) {
    // The attributes accepted elsewhere go up to 39 = 32 + 4 + 2 + 1, so 8 and 40 = 32 + 8 hold a
    // bit outside them. The options --sort and --attr need an --export to act on, and 0 and 257
    // threads are out of range.
    const std::string cases[] = {
        scanCommand("--export"),       scanCommand("--export ''"),   exportCommand("--sort"),
        exportCommand("--sort bogus"), exportCommand("--sort NAME"), exportCommand("--attr"),
        exportCommand("--attr 8"),     exportCommand("--attr 40"),   exportCommand("--attr -1"),
        exportCommand("--attr x"),     scanCommand("--sort name"),   scanCommand("--attr 39"),
        scanCommand("--threads"),      scanCommand("--threads 0"),   scanCommand("--threads 257"),
        scanCommand("--threads x"),
    };
    for (const std::string& command : cases) {
        const ToolRun run = RunShell(command);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_NE(run.out.find("usage: qelm-scan"), std::string::npos) << command;
        // Several of these commands name a valid export file, so its absence shows that the
        // options are judged before anything is written.
        EXPECT_FALSE(fs::exists(out_ / "list.txt")) << command;
    }
}

TEST_F(QelmScan, AFailedWriteGivesTheMessageWithItsReasonAndLeavesTheFileAlone) {
    PutFile(out_ / "list.txt", "old\r\n");
    PutFile(out_ / "plain", "");
    const struct {
        std::string command;
        std::string target;
        int error;
    } cases[] = {
        // No file size at all may be written: the disk is as good as full.
        {"trap '' XFSZ; ulimit -f 0; " + exportCommand(""), out_ / "list.txt", EFBIG},
        {scanCommand("--export '" + (out_ / "plain/list.txt") + "'"), out_ / "plain/list.txt",
         ENOTDIR},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunShell(c.command);
        EXPECT_EQ(run.status, 1) << c.command << "\n" << run.out;
        EXPECT_NE(run.out.find("qelm-scan: ﾌｧｲﾙ " + c.target + " を作成できません\n" +
                               qelm::SystemErrorText(c.error) + "\n"),
                  std::string::npos)
            << run.out;
    }
    // The earlier contents must survive the failed write, and the folder may hold no half-written
    // file beside them.
    EXPECT_EQ(FileBytes(out_ / "list.txt"), "old\r\n");
    EXPECT_EQ(qelm::testing::FolderNames(out_.path()),
              (std::vector<std::string>{"list.txt", "plain"}));
}

TEST_F(QelmScan, MemoryThatRunsOutEndsWithTheMessageAndStatusOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a small address space";
#endif
    // Enough folders and files that the tables take several blocks.
    for (int d = 0; d < 30; ++d) {
        // 30 folders with 100 empty files each, and the example's own 2 folders and 2 files, make
        // the 32 folders and 3002 files expected below.
        const std::string folder = drive_ / ("FOLDER" + std::to_string(d));
        fs::create_directory(folder);
        for (int f = 0; f < 100; ++f) {
            PutFile(folder + "/a file with a longer name " + std::to_string(f) + ".txt", "");
        }
    }
    // From room to spare down to too little for the loader, one MiB at a time: each run ends
    // with its figures or with a message and status 1, or the loader cannot start it; none is
    // ended by a signal, and some runs out in the scan or the export.
    bool ranOut = false;
    for (int mebibytes = 64; mebibytes >= 2; --mebibytes) {
        // ulimit -v counts in KiB, hence the factor 1024. One thread is asked for so that the
        // stacks of further threads do not use up the limited address space.
        const std::string command =
            "ulimit -v " + std::to_string(mebibytes * 1024) + "; " + exportCommand("--threads 1");
        const ToolRun run = RunShell(command);
        // The loader's own messages: the libraries, or its threads' data, did not fit.
        if (run.status == 127 &&
            (run.out.find("error while loading shared libraries") != std::string::npos ||
             run.out.find("cannot allocate TLS data structures") != std::string::npos)) {
            continue;
        }
        if (run.status == 0) {
            // A run that reports success must have the complete figures; a scan cut short by lack
            // of memory may not pass as finished.
            EXPECT_TRUE(run.out.starts_with("levels=1 folders=32 files=3002 ")) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 1) << command << "\n" << run.out;
        EXPECT_NE(run.out.find("qelm-scan: "), std::string::npos) << run.out;
        // Status 1 with some other message of the tool is accepted for a single run, but at least
        // one run must have given the message about memory, or the limits never reached the code
        // under test.
        ranOut = ranOut || run.out.find("qelm-scan: not enough memory\n") != std::string::npos;
    }
    EXPECT_TRUE(ranOut);
}

TEST_F(QelmScan, WritesTheListingUnderTheVeryBytesOfItsName) {
    const std::string name = "\xff\x93\xfa.txt";
    // The octal \377\223\372 are the bytes FF 93 FA of the name above. The shell's printf makes
    // them, so the command itself stays plain ASCII; the double quotes keep the result one word.
    const ToolRun run =
        RunShell(scanCommand("--export \"$(printf '" + out_.path() + "/\\377\\223\\372.txt')\""));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(qelm::testing::FolderNames(out_.path()), std::vector<std::string>{name});
    EXPECT_EQ(FileBytes(out_ / name), ListingFile(ExampleLines));
}

/// The output of a run with the time it took taken out.
std::string WithoutSeconds(const std::string& out) {
    // The time differs from run to run; with it replaced, two outputs can be compared whole, the
    // line of the used space included.
    return std::regex_replace(out, std::regex(" seconds=[0-9.]+ "), " seconds=S ");
}

TEST_F(QelmScan, ASavedScanOpensWithTheSameFiguresAndListing) {
    fs::create_directories(drive_ / "WINDOWS/SYSTEM");
    fs::create_directories(drive_ / ".cache/deeper");
    // The name holds quotes, blanks and bytes that are not UTF-8, so it needs escaping in the
    // saved file and must still come back unchanged.
    PutFile(drive_ / "WINDOWS/SYSTEM/\xff\xfe odd \"name\"", "1234567890");
    PutFile(drive_ / ".cache/deeper/x", "12");
    const struct {
        const char* options;
        const char* file;
    } cases[] = {
        {"", "scan.json"},
        {"--all --dot-folders", "scan.json.zst"},
        {"--letter e --links-once --disk-usage", "scan.json"},
        {"--all --disk-usage", "scan.zst"},
    };
    for (const auto& c : cases) {
        const std::string saved = out_ / c.file;
        // One run both saves and exports, so that the listing made later from the saved file has
        // one of the very same scan to be compared with.
        const ToolRun scanned = RunShell(scanCommand(c.options) + " --save '" + saved +
                                         "' --export '" + (out_ / "scanned.txt") + "' --sort size");
        ASSERT_EQ(scanned.status, 0) << c.options << "\n" << scanned.out;
        const ToolRun opened =
            RunShell(ScanTool + " --open '" + saved + "' --threads 3 --export '" +
                     (out_ / "opened.txt") + "' --sort size");
        ASSERT_EQ(opened.status, 0) << c.options << "\n" << opened.out;
        EXPECT_EQ(WithoutSeconds(opened.out), WithoutSeconds(scanned.out)) << c.options;
        EXPECT_EQ(FileBytes(out_ / "opened.txt"), FileBytes(out_ / "scanned.txt")) << c.options;
        // Saved again, it is the same file.
        const ToolRun again =
            RunShell(ScanTool + " --open '" + saved + "' --save '" + (out_ / "again.json") + "'");
        ASSERT_EQ(again.status, 0) << again.out;
        // again.json is named as a plain file, so it can be compared byte for byte only with a
        // saved file that is not compressed.
        if (!std::string_view(c.file).ends_with(".zst")) {
            EXPECT_EQ(FileBytes(out_ / "again.json"), FileBytes(saved)) << c.options;
        }
    }
    // A name that is not UTF-8 is written as its very bytes, in the case it has on disk.
    EXPECT_NE(FileBytes(out_ / "scan.json").find("\"\xff\xfe odd \\\"name\\\"\""),
              std::string::npos);
}

TEST_F(QelmScan, LeavesOutWhatItsPatternsMatchAndSavesThemSo) {
    fs::create_directories(drive_ / "node_modules");
    fs::create_directories(drive_ / "WINDOWS/cache");
    fs::create_directories(drive_ / "\xff\xfe");
    PutFile(drive_ / "node_modules/x", std::string(100, 'x'));
    PutFile(drive_ / "DOS/big.iso", std::string(1000, 'i'));
    PutFile(drive_ / "WINDOWS/cache/y", std::string(10, 'y'));
    PutFile(drive_ / "\xff\xfe/\xffz", std::string(5, 'z'));
    // With nothing left out the six files hold 70398 + 100 + 1000 + 10 + 5 = 71513 bytes. Leaving
    // out node_modules and the .iso file takes away 1100, giving 70413. A folder left out still
    // counts among the 5 folders, but its files do not. In the last case nothing matches: "/cache"
    // stands for a folder directly in the one scanned, not for WINDOWS/cache, and "*.ISO" differs
    // in case from big.iso.
    const struct {
        const char* options;
        const char* figures;
    } cases[] = {
        {"", "folders=5 files=6 bytes=71513 "},
        {"--exclude node_modules --exclude '*.iso'", "folders=5 files=4 bytes=70413 "},
        // A path from the folder scanned; a name that is not UTF-8 (here a folder's).
        {"--exclude /WINDOWS/cache --exclude '\xff*'", "folders=5 files=4 bytes=71498 "},
        {"--exclude 'DOS/*.iso'", "folders=5 files=5 bytes=70513 "},
        {"--exclude /cache --exclude '*.ISO'", "folders=5 files=6 bytes=71513 "},
    };
    for (const auto& c : cases) {
        const std::string saved = out_ / "scan.json";
        const ToolRun run = RunShell(scanCommand(c.options) + " --save '" + saved + "'");
        EXPECT_EQ(run.status, 0) << c.options << "\n" << run.out;
        EXPECT_NE(run.out.find(c.figures), std::string::npos) << c.options << "\n" << run.out;
        const ToolRun opened =
            RunShell(ScanTool + " --open '" + saved + "' --save '" + (out_ / "again.json") + "'");
        ASSERT_EQ(opened.status, 0) << c.options << "\n" << opened.out;
        // The same figures without scanning again mean that the saved file keeps what was left out
        // apart from what was listed.
        EXPECT_EQ(WithoutSeconds(opened.out), WithoutSeconds(run.out)) << c.options;
        EXPECT_EQ(FileBytes(out_ / "again.json"), FileBytes(saved)) << c.options;
    }
    const std::string saved = FileBytes(out_ / "scan.json");
    // The loop's last case wrote this file; its patterns are kept in the order given, even though
    // they matched nothing.
    EXPECT_NE(saved.find("\"exclude\":[\"/cache\",\"*.ISO\"]"), std::string::npos) << saved;
    const ToolRun both = RunShell(scanCommand("--exclude node_modules --exclude '\xff*' --save '" +
                                              (out_ / "scan.json") + "'"));
    ASSERT_EQ(both.status, 0) << both.out;
    const std::string written = FileBytes(out_ / "scan.json");
    // A folder left out is still written under its name, marked with the reason, but without its
    // contents; that is why the name of the file in the second folder must not occur.
    EXPECT_NE(written.find("[{\"name\":\"node_modules\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"excluded\":\"pattern\""), std::string::npos) << written;
    EXPECT_EQ(written.find("\xffz"), std::string::npos) << "the folder's file is not written";

    const std::string open = ScanTool + " --open '" + (out_ / "scan.json") + "' ";
    // A pattern that is missing, empty or blank is refused, and so is a pattern beside --open,
    // where no folder is scanned.
    for (const std::string& command :
         {scanCommand("--exclude"), scanCommand("--exclude ''"), scanCommand("--exclude ' '"),
          open + "--exclude node_modules"}) {
        const ToolRun run = RunShell(command);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_NE(run.out.find("usage: qelm-scan"), std::string::npos) << command;
    }
}

TEST_F(QelmScan, AMalformedSavedScanEndsWithItsOffsetAndStatusOne) {
    // The first line takes 9 bytes with its line feed, and the root entry with the comma after it
    // runs to byte 22. Byte 23, counted from 0, is therefore the brace that opens the entry named
    // "a/b", whose slash is refused.
    PutFile(out_ / "bad.json", "[1,2,{},\n[{\"name\":\"/\"},{\"name\":\"a/b\"}]]");
    const ToolRun run = RunShell(ScanTool + " --open '" + (out_ / "bad.json") + "' --export '" +
                                 (out_ / "list.txt") + "'");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "qelm-scan: ﾌｧｲﾙ " + (out_ / "bad.json") +
                           " はスキャンのファイルではありません\n23 バイト目: "
                           "エントリの名前に使えない文字があります\n");
    // The export was asked for in the same command; a file that cannot be read as a scan must not
    // leave a listing behind.
    EXPECT_FALSE(fs::exists(out_ / "list.txt"));
    const ToolRun missing = RunShell(ScanTool + " --open '" + (out_ / "missing.json") + "'");
    // A file that is missing is a failure of the work, status 1, and not a bad command line,
    // status 2.
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("qelm-scan: ﾌｧｲﾙ " + (out_ / "missing.json") + " を開けません\n"),
              std::string::npos)
        << missing.out;
}

TEST_F(QelmScan, RefusesTheOptionsOfAScanBesideASavedOne) {
    const std::string open = ScanTool + " --open '" + (out_ / "scan.json") + "' ";
    // The sorting is refused here only because no --export goes with it; beside --open and
    // --export it is accepted.
    const std::string cases[] = {
        open + "'" + drive_.path() + "'",
        open + "--letter d",
        open + "--all",
        open + "--dot-folders",
        open + "--links-once",
        open + "--disk-usage",
        open + "--sort size",
        ScanTool + " --open",
        ScanTool + " --open ''",
        scanCommand("--save"),
        scanCommand("--save ''"),
    };
    for (const std::string& command : cases) {
        // No scan.json exists in the output folder. Status 2 with the usage, and not 1 as for a
        // missing file, shows that the options are checked before the file is opened.
        const ToolRun run = RunShell(command);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_NE(run.out.find("usage: qelm-scan"), std::string::npos) << command;
    }
    EXPECT_TRUE(qelm::testing::FolderNames(out_.path()).empty());
}

/// What --compare prints after the two lines of the scan (and what precedes them on stderr).
std::string AfterTheFigures(const std::string& out) {
    std::size_t start = 0;
    // Each round moves to just past the next line feed. Output of fewer than two lines gives an
    // empty string, which then fails the comparison. A message printed before the figures would
    // shift the count, so the test with an unreadable folder looks for "compare: " instead.
    for (int line = 0; line < 2 && start != std::string::npos; ++line) {
        start = out.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? std::string() : out.substr(start);
}

TEST_F(QelmScan, ComparesWithASavedScanMadeBefore) {
    // Each script prepares the drive, saves a scan, changes the drive and compares. The printed
    // lines run from the largest change to the smallest, whatever the sign, and a folder's line
    // sums up the changes below it.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> before;
        std::function<void(const fs::path&)> change;
        const char* optionsThen;
        const char* optionsNow;
        const char* printed;
    } scripts[] = {
        {"files grown, shrunk, made and removed",
         [](const fs::path& drive) { PutFile(drive / "OLD.TXT", std::string(300, 'o')); },
         [](const fs::path& drive) {
             // 512 to 600 bytes is +88, 69886 to 69000 is -886, the new file adds 1000 and the
             // removed one takes 300: together -98, the amount of c: itself.
             PutFile(drive / "AUTOEXEC.BAT", std::string(600, 'a'));
             // SetUp left the file without write permission, so an ordinary user could not change
             // its size otherwise.
             fs::permissions(drive / "DOS/EDIT.COM", fs::perms::owner_write, fs::perm_options::add);
             fs::resize_file(drive / "DOS/EDIT.COM", 69000);
             PutFile(drive / "WINDOWS/WIN.INI", std::string(1000, 'w'));
             fs::remove(drive / "OLD.TXT");
         },
         "", "",
         "compare: delta=-98 grown=1 shrunk=1 new=1 deleted=1 unknown=0\n"
         "+1000 c:\\WINDOWS\n"
         "+1000 c:\\WINDOWS\\WIN.INI\n"
         "-886 c:\\DOS\n"
         "-886 c:\\DOS\\EDIT.COM\n"
         "-300 c:\\OLD.TXT\n"
         "-98 c:\n"
         "+88 c:\\AUTOEXEC.BAT\n"},
        {"folders renamed and turned into a file",
         [](const fs::path& drive) {
             PutFile(drive / "WINDOWS/SYSTEM.INI", std::string(250, 's'));
         },
         [](const fs::path& drive) {
             // A rename is not recognised as one: the 250 bytes go from the old path and come to
             // the new one, and cancel out in the total. DOS falls from 69886 bytes as a folder to
             // 10 as a file, -69876. Equal amounts are ordered by the bytes of the path, so
             // "WINDOWS" precedes "WIN\SYSTEM.INI", as "D" is less than a backslash.
             fs::rename(drive / "WINDOWS", drive / "WIN");
             fs::remove_all(drive / "DOS");
             PutFile(drive / "DOS", std::string(10, 'd'));
         },
         "", "",
         "compare: delta=-69876 grown=0 shrunk=0 new=1 deleted=2 unknown=0\n"
         "-69886 c:\\DOS\\EDIT.COM\n"
         "-69876 c:\n"
         "-69876 c:\\DOS\n"
         "+250 c:\\WIN\n"
         "-250 c:\\WINDOWS\n"
         "-250 c:\\WINDOWS\\SYSTEM.INI\n"
         "+250 c:\\WIN\\SYSTEM.INI\n"},
        {"dot folders skipped then, listed now",
         [](const fs::path& drive) {
             fs::create_directories(drive / ".cache");
             PutFile(drive / ".cache/x", "12");
         },
         [](const fs::path& drive) { PutFile(drive / ".cache/x", std::string(20, 'x')); }, "",
         "--dot-folders",
         "qelm-scan: 比べる2つのスキャンは選択が違います: ドットで始まるフォルダも調べる\n"
         "compare: delta=+20 grown=0 shrunk=0 new=0 deleted=0 unknown=1\n"},
        {"a limited scan then, a complete one now",
         [](const fs::path& drive) {
             fs::create_directories(drive / "DOS/A/B/C/D/E/F/G/H/I/J/K/L");
             PutFile(drive / "DOS/A/B/C/D/E/F/G/H/I/J/K/L/end.txt", "1234567");
         },
         [](const fs::path& drive) {
             // end.txt lies deeper than the ten levels of the first scan, so its 70 bytes are
             // unknown and not a growth of 63. The total is 70 + 1 = 71, while the lines show only
             // the one byte known to have been added.
             PutFile(drive / "DOS/A/B/C/D/E/F/G/H/I/J/K/L/end.txt", std::string(70, 'e'));
             PutFile(drive / "AUTOEXEC.BAT", std::string(513, 'a'));
         },
         "", "--all",
         "qelm-scan: 比べる2つのスキャンは選択が違います: 全階層を調べる\n"
         "compare: delta=+71 grown=1 shrunk=0 new=0 deleted=0 unknown=1\n"
         "+1 c:\n"
         "+1 c:\\AUTOEXEC.BAT\n"},
        {"names that are not UTF-8",
         [](const fs::path& drive) { PutFile(drive / "caf\xe9", std::string(40, 'c')); },
         [](const fs::path& drive) {
             // 45 - 40 = 5 bytes and the new file's one make +6. Paths are printed with ASCII
             // letters in capitals, and the other bytes go out as they are.
             PutFile(drive / "caf\xe9", std::string(45, 'c'));
             fs::create_directories(drive / "\xff\xfe");
             PutFile(drive / "\xff\xfe/x", "1");
         },
         "", "",
         "compare: delta=+6 grown=1 shrunk=0 new=1 deleted=0 unknown=0\n"
         "+6 c:\n"
         "+5 c:\\CAF\xe9\n"
         "+1 c:\\\xff\xfe\n"
         "+1 c:\\\xff\xfe\\X\n"},
    };
    for (const auto& script : scripts) {
        // The framework has called this once already. Each round ends with the drive emptied, so
        // the example must be built again before the next script; the output folder stays, and its
        // files are overwritten.
        SetUp();
        script.before(drive_.path());
        const std::string old = out_ / "old.json.zst";
        const ToolRun then =
            RunShell(scanCommand(std::string(script.optionsThen) + " --save '" + old + "'"));
        ASSERT_EQ(then.status, 0) << script.name << "\n" << then.out;
        script.change(drive_.path());
        const std::string saved = out_ / "new.json";
        // The comparing run also saves its scan, so that the same comparison can be repeated from
        // two saved files after this.
        const ToolRun now = RunShell(scanCommand(std::string(script.optionsNow) + " --compare '" +
                                                 old + "' --save '" + saved + "'"));
        EXPECT_EQ(now.status, 0) << script.name << "\n" << now.out;
        EXPECT_EQ(AfterTheFigures(now.out), script.printed) << script.name;
        // A saved scan compares as the scan it holds.
        const ToolRun opened =
            RunShell(ScanTool + " --open '" + saved + "' --compare '" + old + "'");
        EXPECT_EQ(opened.status, 0) << script.name << "\n" << opened.out;
        // The expected text includes the message about differing choices, so a saved scan has to
        // carry the choices it was made with.
        EXPECT_EQ(AfterTheFigures(opened.out), script.printed) << script.name;
        fs::remove_all(drive_.path());
        fs::create_directory(drive_.path());
    }
}

TEST_F(QelmScan, ComparedAsAnOrdinaryUserAFolderItCannotReadIsNotGone) {
    fs::create_directories(drive_ / "WINDOWS/SYSTEM");
    PutFile(drive_ / "WINDOWS/SYSTEM/deep.txt", "1234567890");
    qelm::testing::LetEveryoneIn(drive_.path());
    // The ordinary user has to reach the saved scan as well as the drive.
    qelm::testing::LetEveryoneIn(out_.path());
    const std::string old = out_ / "old.json";
    // This scan must come before WINDOWS is closed, as it has to know the 10 bytes that the later
    // one cannot see.
    ASSERT_EQ(RunShell(scanCommand("--save '" + old + "'")).status, 0);
    PutFile(drive_ / "AUTOEXEC.BAT", std::string(513, 'a'));
    fs::permissions(drive_ / "WINDOWS", fs::perms::none);
    EXPECT_TRUE(qelm::testing::AsOrdinaryUser([&] {
        const ToolRun run = RunShell(scanCommand("--compare '" + old + "'"));
        const std::string expected =
            "compare: delta=-9 grown=1 shrunk=0 new=0 deleted=0 unknown=1\n"
            "+1 c:\n"
            "+1 c:\\AUTOEXEC.BAT\n";
        // The unreadable folder is named on stderr first.
        const std::size_t compare = run.out.find("compare: ");
        return run.status == 0 && compare != std::string::npos &&
               run.out.substr(compare) == expected;
    }));
}

TEST_F(QelmScan, KeepsTheNewestScansOfAFolderInItsHistoryAndComparesWithTheLast) {
    const qelm::testing::ScopedEnvironment data("XDG_DATA_HOME", out_ / "data");
    // The tool names the folder with links resolved, so the expected path must be resolved too, in
    // case the temporary folder is reached through one.
    const fs::path root = fs::canonical(drive_.path());
    std::string escaped;
    for (const char c : root.string()) {
        // The whole path becomes a single folder name: /tmp/x turns into %2Ftmp%2Fx.
        escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    const fs::path folder = fs::path(out_ / "data") / "qelm/history" / escaped;
    // The parts of the date have fixed widths and run from year to second, so sorting the names as
    // text sorts the scans by age.
    const std::regex scanName("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}\\.json\\.zst");

    const ToolRun first = RunShell(scanCommand("--history --keep 3"));
    ASSERT_EQ(first.status, 0) << first.out;
    // With nothing to compare with, the first run only says where the history is kept, and still
    // succeeds.
    EXPECT_NE(first.out.find("qelm-scan: the first scan of " + root.string() + " in " +
                             folder.string() + "\n"),
              std::string::npos)
        << first.out;
    const std::vector<std::string> saved = qelm::testing::FolderNames(folder);
    ASSERT_EQ(saved.size(), 1U) << first.out;
    EXPECT_TRUE(std::regex_match(saved[0], scanName)) << saved[0];
    // Only the owner may read, write or enter the folder; a bit for the group or others fails the
    // check.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Older scans beside it, and a file that is none; the first made older than them all but
    // one, so that the next run compares with it.
    fs::rename(folder / saved[0], folder / "2022-05-05T050505.json.zst");
    // With the one renamed to 2022 there are four older scans, and the next run makes a fifth.
    // Keeping 3 therefore removes those of 2019 and 2020.
    for (const char* older : {"2019-01-01T000000.json.zst", "2020-02-02T020202.json.zst",
                              "2021-03-03T030303.json.zst"}) {
        fs::copy_file(folder / "2022-05-05T050505.json.zst", folder / older);
    }
    PutFile(folder / "notes.txt", "mine");
    // 612 bytes against the 512 of the scan before give the +100 expected below.
    PutFile(drive_ / "AUTOEXEC.BAT", std::string(612, 'a'));
    const ToolRun second = RunShell(scanCommand("--history --keep 3"));
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(AfterTheFigures(second.out),
              "compare: delta=+100 grown=1 shrunk=0 new=0 deleted=0 unknown=0\n"
              "+100 c:\n"
              "+100 c:\\AUTOEXEC.BAT\n");
    std::vector<std::string> kept = qelm::testing::FolderNames(folder);
    ASSERT_EQ(kept.size(), 4U);
    EXPECT_EQ(kept[0], "2021-03-03T030303.json.zst");
    EXPECT_EQ(kept[1], "2022-05-05T050505.json.zst");
    EXPECT_TRUE(std::regex_match(kept[2], scanName)) << kept[2];
    EXPECT_GT(kept[2], kept[1]);
    // A file whose name is not that of a scan is neither removed nor counted among the three kept;
    // it sorts last, as its name starts with a letter.
    EXPECT_EQ(kept[3], "notes.txt");

    // The default keeps 30: of 31 scans before and the new one, the two oldest go. The last
    // run's scan is renamed, as the next run may end within the same second and take its name.
    fs::rename(folder / kept[2], folder / "2018-01-01T000000.json.zst");
    // The years 1990 to 2017 give 28 scans, which with those of 2018, 2021 and 2022 make 31. The
    // run adds one, and 1990 and 1991 go. The 31 names left are 30 scans and notes.txt.
    for (int year = 1990; year < 2018; ++year) {
        fs::copy_file(folder / kept[1], folder / (std::to_string(year) + "-01-01T000000.json.zst"));
    }
    ASSERT_EQ(RunShell(scanCommand("--history")).status, 0);
    kept = qelm::testing::FolderNames(folder);
    EXPECT_EQ(kept.size(), 31U);
    EXPECT_EQ(kept[0], "1992-01-01T000000.json.zst");
}

TEST_F(QelmScan, RefusesAHistoryFolderThatOthersMayChange) {
    const std::string data = out_ / "data";
    const qelm::testing::ScopedEnvironment home("XDG_DATA_HOME", data);
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"a link in place of the program's folder",
         [&] {
             // The target lies outside the data folder, so it outlasts the clearing between cases
             // and can be checked after each of them.
             fs::create_directories(out_ / "elsewhere");
             fs::create_directory_symlink(out_ / "elsewhere", data + "/qelm");
         }},
        {"a history folder others may write into",
         [&] {
             fs::create_directories(data + "/qelm/history");
             // The permissions are set in a step of their own, because the process's umask would
             // usually take the write permission of others away on creation.
             fs::permissions(data + "/qelm/history", fs::perms::all);
         }},
        {"a file in place of the history folder",
         [&] {
             fs::create_directories(data + "/qelm");
             PutFile(data + "/qelm/history", "");
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(data);
        fs::create_directories(data);
        c.plant();
        const ToolRun run = RunShell(scanCommand("--history"));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find("は自分だけのフォルダではありません"), std::string::npos)
            << c.name << "\n"
            << run.out;
        // Nothing may have been written through the link before the refusal.
        EXPECT_TRUE(qelm::testing::FolderNames(out_ / "elsewhere").empty()) << c.name;
    }
    // Refused beside options that cannot go with it.
    for (const std::string& options :
         {std::string("--keep 3"), std::string("--history --keep 0"),
          std::string("--history --compare '") + (out_ / "x.json") + "'"}) {
        const ToolRun run = RunShell(scanCommand(options));
        EXPECT_EQ(run.status, 2) << options << "\n" << run.out;
    }
    // An opened scan is not a new one of the folder, so it cannot be added to the history.
    EXPECT_EQ(RunShell(ScanTool + " --open '" + (out_ / "x.json") + "' --history").status, 2);
}

}  // namespace
