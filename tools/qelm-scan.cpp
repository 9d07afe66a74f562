// qelm-scan DIR [--letter X] [--threads N] [--all] [--dot-folders] [--links-once]
// [--disk-usage] [--exclude PATTERN ...] [--save FILE] [--export FILE [--sort name|date|size|ext]
// [--attr MASK]]: scans DIR as Qelm scans a drive mounted there, with the choices of its options
// menu and the patterns of what to leave out, rolls
// the totals up and prints a line of figures and a line of what the scan saw of the file
// system's used space, and a line on stderr for each folder it could not read whole; with
// --save it also writes the scan as a saved scan, with --export the listing file that the save
// button writes for that scan. qelm-scan --open FILE reads a saved scan instead of a folder;
// --compare FILE compares the scan with the saved scan in FILE, made before; --history saves the
// scan in the folder's history of scans and compares it with the one before.

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExclusionPatterns.h"
#include "engine/FolderTreeSink.h"
#include "engine/ListingPool.h"
#include "engine/ScanComparison.h"
#include "engine/ScanOptions.h"
#include "engine/ScanState.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "engine/TreeScan.h"
#include "listing/ChangeLines.h"
#include "listing/ListingExport.h"
#include "platform/DeletedOpenFiles.h"
#include "platform/DriveText.h"
#include "platform/Failure.h"
#include "platform/LinuxFileSystem.h"
#include "platform/LocalClock.h"
#include "platform/SystemError.h"
#include "platform/UserLocale.h"
#include "platform/Version.h"
#include "scanfile/SavedScanFileSystem.h"
#include "scanfile/ScanFiles.h"
#include "scanfile/ScanHistory.h"

namespace {

struct NoExportPause : qelm::ExportObserver {
    void CounterStarted() override {}
    void PassEnded(qelm::PassMode, std::int32_t) override {}
    void ProgressStepped(std::int32_t) override {}
    void PairsCounted(std::size_t) override {}
};

constexpr const char* UsageLine =
    "usage: qelm-scan DIR [--letter X] [--threads N] [--all] [--dot-folders] [--links-once]\n"
    "                 [--disk-usage] [--exclude PATTERN ...] [--save FILE]\n"
    "                 [--compare OLD | --history [--keep N]]\n"
    "                 [--export FILE [--sort name|date|size|ext] [--attr MASK]]\n"
    "       qelm-scan --open FILE [--threads N] [--save FILE] [--compare OLD]\n"
    "                 [--export FILE [--sort name|date|size|ext] [--attr MASK]]\n";

/// Memory the program must find free as it starts, as much as the C++ runtime sets aside for
/// raising failures and more.
constexpr std::size_t RoomToStart = 256 * 1024;

/// The most changes --compare names.
constexpr std::size_t LargestChangesShown = 20;

/// The saved scans --history keeps of a folder unless told.
constexpr std::size_t DefaultScansKept = 30;

// What each choice of the options menu does, in the order of ScanChoiceItems.
constexpr const char* ChoiceHelp[] = {
    "list every level, beyond 11 levels and 16000 folders",
    "also folders whose names begin with \".\"",
    "count a file with several names once in the totals",
    "sizes are the space the files take on the disk",
};
static_assert(std::size(ChoiceHelp) == qelm::ScanChoiceItems.size());

/// The choice of the options menu that `option` sets, or none.
const qelm::ScanChoiceItem* ChoiceOf(std::string_view option) {
    for (const qelm::ScanChoiceItem& item : qelm::ScanChoiceItems) {
        if (option == item.option) {
            return &item;
        }
    }
    return nullptr;
}

/// The help's lines of the options menu's choices.
std::string ChoiceLines() {
    std::string lines;
    for (std::size_t i = 0; i < qelm::ScanChoiceItems.size(); ++i) {
        std::string option = qelm::ScanChoiceItems[i].option;
        option.resize(std::max<std::size_t>(option.size() + 1, 15), ' ');
        lines += "  " + option + ChoiceHelp[i] + "\n";
    }
    return lines;
}

/// Notes in `origin` the space of the file system that holds `folder` as the drive panel counts
/// it: used is all blocks less the free ones, as df counts it, free what an ordinary user may
/// still write; -1 each when it cannot be asked.
void NoteSpaceOf(const std::string& folder, qelm::ScanOrigin& origin) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) {
        return;
    }
    origin.totalBytes = static_cast<std::int64_t>(st.f_blocks * st.f_frsize);
    origin.usedBytes = static_cast<std::int64_t>((st.f_blocks - st.f_bfree) * st.f_frsize);
    origin.freeBytes = static_cast<std::int64_t>(st.f_bavail * st.f_frsize);
}

int Usage(const char* message) {
    std::fprintf(stderr, "qelm-scan: %s\n%s", message, UsageLine);
    return 2;
}

/// --help: the usage and what each option does, on standard output.
int Help() {
    std::printf(
        "%s"
        "Scans DIR as Qelm scans a drive mounted there, rolls the totals up and prints\n"
        "levels=L folders=F files=N bytes=B seconds=S unreadable=U, with a line\n"
        "\"unreadable: PATH: reason\" on stderr for each folder it could not read whole,\n"
        "then seen=BYTES used=BYTES deleted_open=BYTES in N files: the bytes the scan\n"
        "found, the used space of DIR's file system, and the deleted files that running\n"
        "processes still hold open there.\n"
        "  --letter X     scan DIR as drive X (a to z; default c)\n"
        "  --threads N    list each level on N threads, 1 to 256 (default: the machine's\n"
        "                 hardware threads, at most 16)\n"
        "%s"
        "  --exclude PATTERN\n"
        "                 leave out what PATTERN matches, given any number of times: a\n"
        "                 folder is counted empty and not listed, a file is not counted.\n"
        "                 Without \"/\" a name anywhere (node_modules, *.iso), with \"/\"\n"
        "                 a path from DIR (/var/cache, **/build/tmp); * ? [...] as in\n"
        "                 the shell, ** any number of folders, \\ the next character as\n"
        "                 itself; matched on the bytes, case as written\n"
        "  --save FILE    also save the scan, in the JSON format of ncdu and gdu\n"
        "                 (compressed with zstd when FILE ends in .zst)\n"
        "  --open FILE    read a saved scan instead of scanning a folder\n"
        "  --compare OLD  compare the scan with the saved scan OLD, made before: a third\n"
        "                 line compare: delta=BYTES grown=N shrunk=N new=N deleted=N\n"
        "                 unknown=N (the root's total now less then; the counts are of\n"
        "                 files, unknown those below a folder one of the scans did not\n"
        "                 list), then the 20 largest changes of files and folders as\n"
        "                 +BYTES PATH or -BYTES PATH\n"
        "  --history      also save the scan in DIR's history of scans,\n"
        "                 $XDG_DATA_HOME/qelm/history/ROOT/YYYY-MM-DDTHHMMSS.json.zst\n"
        "                 (default ~/.local/share; ROOT: DIR's path with \"/\" as %%2F),\n"
        "                 and compare it as --compare does with the newest one before\n"
        "  --keep N       keep the newest N scans of DIR's history, 1 to 100000\n"
        "                 (default 30)\n"
        "  --export FILE  also write the listing that Qelm's save button writes\n"
        "  --sort ORDER   the listing's file order: name, date, size or ext (default name)\n"
        "  --attr MASK    the listing's files: a sum of 32 normal, 4 system, 2 hidden,\n"
        "                 1 read-only (default 39)\n"
        "  --help         print this and exit\n"
        "  --version      print the version and exit\n"
        "Exit status: 0 done; 1 the scan, the roll-up or the listing failed (a listing that\n"
        "could not be written, memory that ran out), with a message on stderr; 2 a bad\n"
        "folder or option.\n",
        UsageLine, ChoiceLines().c_str());
    return 0;
}

/// The sort column of a --sort value, or -1.
std::int32_t SortColumnOf(std::string_view name) {
    for (const qelm::SortOrder& order : qelm::SortOrders) {
        if (name == order.option) {
            return order.sortColumn;
        }
    }
    return -1;
}

/// The number `text` writes in 1 to `digits` decimal digits, or -1 for anything else.
int DecimalOf(std::string_view text, std::size_t digits) {
    if (text.empty() || text.size() > digits ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return -1;
    }
    return std::stoi(std::string(text));
}

/// The attribute mask of an --attr value: a decimal sum of 32, 4, 2 and 1, as the four
/// attribute boxes give; -1 for anything else.
std::int32_t AttributeMaskOf(std::string_view text) {
    const int mask = DecimalOf(text, 2);
    return mask >= 0 && (mask & ~qelm::AllAttributeBoxes) == 0 ? mask : -1;
}

/// The number of threads of a --threads value, 1 to 256, or 0.
unsigned ThreadsOf(std::string_view text) {
    const int threads = DecimalOf(text, 3);
    return threads >= 1 && threads <= 256 ? static_cast<unsigned>(threads) : 0;
}

/// Why a folder could not be read whole.
std::string ReasonOf(const qelm::ListingOutcome& outcome) {
    switch (outcome.fault) {
        case qelm::ListingFault::CannotOpen:
            return "cannot open: " + qelm::SystemErrorText(outcome.error);
        case qelm::ListingFault::Replaced:
            return "replaced after its parent was listed";
        case qelm::ListingFault::ReadFailed:
            return "reading failed part way: " + qelm::SystemErrorText(outcome.error);
        case qelm::ListingFault::DetailsUnreadable:
            return "some entries left out, their details cannot be read: " +
                   qelm::SystemErrorText(outcome.error);
        case qelm::ListingFault::None:
            break;
    }
    return {};
}

/// What the command line asks for.
struct ScanRequest {
    std::string dir;
    std::string openFile;
    std::string saveFile;
    std::string compareFile;
    bool history = false;
    std::size_t keep = DefaultScansKept;
    char letter = 'c';
    std::string exportFile;
    std::int32_t sortColumn = 0;
    std::int32_t attributeMask = qelm::AllAttributeBoxes;
    unsigned threads = qelm::ListingPool::DefaultThreads();
    qelm::ScanChoices choices;
    std::vector<std::string> exclusions;  // the patterns, in their order
};

/// Scans `fileSystem` as the drive `facts` tell into `state` with the choices they tell, on the
/// threads of `pool`, and rolls the totals up.
void ScanInto(qelm::ScanState& state, qelm::FileSystem& fileSystem,
              const qelm::SavedScanFacts& facts, qelm::ListingPool& pool) {
    state.Run.ContinueFlag = 1;
    state.Run.CurrentDrive = qelm::DriveOfLetter(facts.origin.letter);
    state.Run.Choices = facts.choices;
    qelm::DiscardedTree tree;
    qelm::NoLevelPause pause;
    qelm::TreeMake(state, fileSystem, {qelm::DriveTextOf(facts), facts.origin.root}, tree, pause,
                   &pool);
    qelm::RollUpScan(state);
    state.Result.Choices = facts.choices;
}

/// Reads the saved scan in `file` into `state` as --open does; returns its facts.
qelm::SavedScanFacts OpenSavedScan(const std::string& file, qelm::ScanState& state,
                                   const std::shared_ptr<const qelm::ZoneRules>& zone,
                                   qelm::ListingPool& pool) {
    const std::shared_ptr<const qelm::SavedScan> saved = qelm::LoadScanFile(file);
    qelm::SavedScanFileSystem fileSystem(saved, zone);
    ScanInto(state, fileSystem, saved->facts, pool);
    qelm::TakeSavedGaps(state.Result, saved->facts);
    return saved->facts;
}

/// Prints the comparison of the scan `now` with the saved scan in `file`, made before: the line
/// of the root's change and the counts of files, then the largest changes; the choices that
/// differ go to stderr.
void PrintComparison(const std::string& file, const qelm::ScanState& now,
                     const std::shared_ptr<const qelm::ZoneRules>& zone, qelm::ListingPool& pool) {
    static qelm::ScanState* const kept = new qelm::ScanState;
    qelm::ScanState& then = *kept;
    OpenSavedScan(file, then, zone, pool);
    const qelm::ScanComparison comparison(then.Result, now.Result, &pool);
    const std::string note = qelm::DifferingChoicesNote(then.Result.Choices, now.Result.Choices);
    if (!note.empty()) {
        std::fprintf(stderr, "qelm-scan: %s\n", note.c_str());
    }
    std::printf("%s\n", qelm::CompareSummaryLine(comparison).c_str());
    for (const std::string& line : qelm::LargestChangeLines(
             comparison, LargestChangesShown, then.Run.CurrentDrive, now.Run.CurrentDrive)) {
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

/// Compares the scan `state` of the folder that `facts` tell with the newest one of the folder's
/// history of scans, then saves it there and keeps the newest `request.keep`.
void KeepInHistory(const ScanRequest& request, const qelm::ScanState& state,
                   const qelm::SavedScanFacts& facts,
                   const std::shared_ptr<const qelm::ZoneRules>& zone, qelm::ListingPool& pool) {
    const std::string dataHome =
        qelm::DataHomeOf(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (dataHome.empty()) {
        throw qelm::Failure("no folder for the history: neither XDG_DATA_HOME nor HOME is set");
    }
    const qelm::ScanHistory history(dataHome, facts.origin.root);
    const std::vector<std::string> earlier = history.scans();
    if (earlier.empty()) {
        std::fprintf(stderr, "qelm-scan: the first scan of %s in %s\n", facts.origin.root.c_str(),
                     history.folder().c_str());
    } else {
        PrintComparison(earlier.back(), state, zone, pool);
    }
    const std::string file = history.placeFor(zone->localTimeOf(facts.origin.scannedAt));
    qelm::SaveScanFile(file, state.Result, facts, *zone, request.threads);
    history.keepNewest(request.keep);
}

/// Scans, rolls up, prints the figures and writes the files that `request` asks for; raises
/// whatever fails.
int Scan(const ScanRequest& request) {
    // The system's messages in the user's language, as the program gives them; numbers keep
    // the C locale.
    std::setlocale(LC_MESSAGES, "");
    // The separators of the user's locale, by the rule the program follows.
    qelm::SetTextLocale({qelm::UserThousandsSeparator(), qelm::UserTimeSeparator()});
    // The tables and the listing go with the process: freeing their millions of texts one by
    // one would only hold up the end.
    static qelm::ScanState* const kept = new qelm::ScanState;
    qelm::ScanState& state = *kept;

    const std::shared_ptr<const qelm::ZoneRules> zone = qelm::CurrentLocalZone();
    qelm::SavedScanFacts facts;
    // One pool lists the folders and then helps the export.
    qelm::ListingPool pool(request.threads);
    const auto start = std::chrono::steady_clock::now();
    if (!request.openFile.empty()) {
        facts = OpenSavedScan(request.openFile, state, zone, pool);
    } else {
        std::string root = std::filesystem::absolute(request.dir).lexically_normal().string();
        if (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        facts.origin.letter = request.letter;
        facts.origin.root = root;
        facts.origin.driveText = qelm::DriveItemText(request.letter, root);
        facts.choices = request.choices;
        facts.origin.scannedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        qelm::LinuxFileSystem fileSystem;
        ScanInto(state, fileSystem, facts, pool);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (request.openFile.empty()) {
        NoteSpaceOf(facts.origin.root, facts.origin);
        const qelm::DeletedOpenCount deleted =
            qelm::LinuxDeletedOpenFiles().count(facts.origin.root);
        qelm::NoteDeletedOpenFiles(state.Result, deleted.files, deleted.bytes, deleted.allocated);
    }
    facts.lastLevel = state.Result.LastLevel;
    facts.gaps = state.Result.Gaps;

    const auto& folders = state.Result.FolderTable;
    for (const qelm::UnreadableFolder& folder : state.Result.UnreadableFolders) {
        const std::string path = state.Result.FolderTable.location(folder.record);
        std::fprintf(stderr, "unreadable: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                     ReasonOf(folder.outcome).c_str());
    }
    const std::string bytes = folders.field(0, qelm::FolderField::ByteCount);
    std::printf("levels=%d folders=%s files=%s bytes=%s seconds=%.3f unreadable=%zu\n",
                state.Result.LastLevel, folders.field(0, qelm::FolderField::FolderCount).c_str(),
                folders.field(0, qelm::FolderField::FileCount).c_str(), bytes.c_str(),
                seconds.count(), state.Result.UnreadableFolders.size());
    std::printf("seen=%s used=%lld deleted_open=%lld in %lld files\n", bytes.c_str(),
                static_cast<long long>(facts.origin.usedBytes),
                static_cast<long long>(state.Result.Gaps.deletedOpenBytes),
                static_cast<long long>(state.Result.Gaps.deletedOpenFiles));
    std::fflush(stdout);

    if (!request.compareFile.empty()) {
        PrintComparison(request.compareFile, state, zone, pool);
    }
    if (request.history) {
        KeepInHistory(request, state, facts, zone, pool);
    }
    if (!request.saveFile.empty()) {
        qelm::SaveScanFile(request.saveFile, state.Result, facts, *zone, request.threads);
    }
    if (!request.exportFile.empty()) {
        state.View.AttributeMask = request.attributeMask;
        state.View.SortColumn = request.sortColumn;
        state.Run.ContinueFlag = 1;
        NoExportPause exportPause;
        qelm::ExportListingFile(state, request.exportFile, exportPause, &pool);
    }
    return 0;
}

/// Ends on a failure of the scan, the roll-up or the export: its message and status 1.
int Failed(const char* message) {
    std::fprintf(stderr, "qelm-scan: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Started with so little memory that the C++ runtime could not set its reserve aside, the
    // first allocation that fails could not even be raised as a failure: say so at once.
    if (void* room = std::malloc(RoomToStart); room != nullptr) {
        std::free(room);
    } else {
        std::fputs("qelm-scan: not enough memory\n", stderr);
        return 1;
    }
    ScanRequest request;
    bool listingOption = false;
    bool keepGiven = false;
    bool scanOption = false;  // an option of a scan of a folder, which a saved scan has already
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            return Help();
        }
        if (arg == "--version") {
            std::printf("qelm-scan %s\n", qelm::ProgramVersion);
            return 0;
        }
        const bool takesValue = arg == "--letter" || arg == "--threads" || arg == "--export" ||
                                arg == "--sort" || arg == "--attr" || arg == "--save" ||
                                arg == "--open" || arg == "--compare" || arg == "--keep" ||
                                arg == "--exclude";
        if (takesValue && i + 1 >= argc) {
            return Usage((std::string(arg) + " needs a value").c_str());
        }
        if (arg == "--letter") {
            const std::string_view value = argv[++i];
            const char c = value.size() == 1 ? value[0] : '\0';
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                return Usage("the drive letter must be one of a to z");
            }
            request.letter = c;
            scanOption = true;
        } else if (arg == "--threads") {
            request.threads = ThreadsOf(argv[++i]);
            if (request.threads == 0) {
                return Usage("--threads takes a number from 1 to 256");
            }
        } else if (arg == "--export") {
            request.exportFile = argv[++i];
            if (request.exportFile.empty()) {
                return Usage("--export needs a file name");
            }
        } else if (arg == "--save" || arg == "--open" || arg == "--compare") {
            std::string& file = arg == "--save"   ? request.saveFile
                                : arg == "--open" ? request.openFile
                                                  : request.compareFile;
            file = argv[++i];
            if (file.empty()) {
                return Usage((std::string(arg) + " needs a file name").c_str());
            }
        } else if (arg == "--exclude") {
            const std::string_view pattern = argv[++i];
            if (pattern.find_first_not_of(" \t") == std::string_view::npos) {
                return Usage("--exclude needs a pattern");
            }
            request.exclusions.emplace_back(pattern);
            scanOption = true;
        } else if (arg == "--history") {
            request.history = true;
        } else if (arg == "--keep") {
            const std::string_view value = argv[++i];
            const int keep = DecimalOf(value, 6);
            if (keep < 1 || keep > 100000) {
                return Usage("--keep takes a number from 1 to 100000");
            }
            request.keep = static_cast<std::size_t>(keep);
            keepGiven = true;
        } else if (arg == "--sort") {
            request.sortColumn = SortColumnOf(argv[++i]);
            if (request.sortColumn < 0) {
                return Usage("--sort takes name, date, size or ext");
            }
            listingOption = true;
        } else if (arg == "--attr") {
            request.attributeMask = AttributeMaskOf(argv[++i]);
            if (request.attributeMask < 0) {
                return Usage("--attr takes a sum of 32, 4, 2 and 1");
            }
            listingOption = true;
        } else if (const qelm::ScanChoiceItem* choice = ChoiceOf(arg)) {
            request.choices.*choice->choice = true;
            scanOption = true;
        } else if (arg.starts_with("--") || !request.dir.empty()) {
            return Usage(("unexpected argument: " + std::string(arg)).c_str());
        } else {
            request.dir = arg;
        }
    }
    request.choices.exclusions = qelm::ExclusionPatterns(request.exclusions);
    if (listingOption && request.exportFile.empty()) {
        return Usage("--sort and --attr need --export");
    }
    if (keepGiven && !request.history) {
        return Usage("--keep needs --history");
    }
    if (request.history && !request.compareFile.empty()) {
        return Usage("--history compares with the history's last scan, not with --compare");
    }
    if (request.history && !request.openFile.empty()) {
        return Usage("--history keeps the scans of a folder, not of --open");
    }
    if (!request.openFile.empty()) {
        if (!request.dir.empty()) {
            return Usage("--open reads a saved scan instead of a folder");
        }
        if (scanOption) {
            return Usage(
                "--letter, --exclude and the choices belong to a scan of a folder, not to --open");
        }
    } else {
        if (request.dir.empty()) {
            return Usage("no folder given");
        }
        std::error_code error;
        if (!std::filesystem::is_directory(request.dir, error)) {
            return Usage(("not a folder: " + request.dir).c_str());
        }
    }
    try {
        return Scan(request);
    } catch (const std::bad_alloc&) {
        return Failed("not enough memory");
    } catch (const std::exception& failure) {
        return Failed(failure.what());
    } catch (...) {
        return Failed("the scan failed");
    }
}
