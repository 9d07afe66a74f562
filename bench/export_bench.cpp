// Export benchmark: the listing export in every order as the program runs it (on a
// thread of the listing pool, with the pool's other threads helping), split into pairs, sort,
// and lines made and written as a stream, against LC_ALL=C sort over a file of the same sort
// keys in Shift-JIS; and the peak memory the export adds to the scan it lists.
//
// qelm-export-bench [FOLDER]: on the benchmark drive, or with FOLDER on every level of a drive
// of 300,000 folders and 3,000,000 files kept there (built there when it does not exist), and on
// a copy of its tables with Japanese names. Each export runs in a process of its own, whose
// peak resident memory (VmHWM) is set back to what it holds at the export's start.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchTree.h"
#include "bench/WholeDriveTree.h"
#include "engine/FolderListing.h"
#include "listing/FilePairs.h"
#include "listing/ListingExport.h"
#include "platform/ShiftJis.h"

namespace {

using qelm::bench::Now;

// Takes the time at the export's fixed points and at the last pass of each sort.
class Stopwatch : public qelm::ExportObserver {
  public:
    // The number of folder pairs is known before the export starts, while the number of file pairs
    // arrives only during it through PairsCounted and stays 0 until then.
    explicit Stopwatch(std::size_t folderPairs) : folderPairs_(folderPairs) {}

    void CounterStarted() override { fileSortStart = Now(); }
    void PassEnded(qelm::PassMode mode, std::int32_t pass) override {
        // A sort's last pass is the one whose number equals its count of pairs. With 5 folder
        // pairs, passes 1 to 4 leave folderSortEnd alone and pass 5 sets it. PairsCounted
        // therefore has to come before the file sort's last pass.
        const std::size_t last = mode == qelm::PassMode::Counter ? filePairs_ : folderPairs_;
        if (static_cast<std::size_t>(pass) == last) {
            (mode == qelm::PassMode::Counter ? fileSortEnd : folderSortEnd) = Now();
        }
    }
    // There is room for three steps, so a Stopwatch serves one export and is made anew for the
    // next.
    void ProgressStepped(std::int32_t) override { steps[stepCount++] = Now(); }
    void PairsCounted(std::size_t pairs) override { filePairs_ = pairs; }

    double steps[3] = {};
    int stepCount = 0;
    double folderSortEnd = 0;
    double fileSortStart = 0;
    double fileSortEnd = 0;

  private:
    std::size_t folderPairs_;
    std::size_t filePairs_ = 0;
};

struct Phases {
    double pairs = 1e9;
    double sort = 1e9;
    double writing = 1e9;  // the lines made, converted and written
    double peakOver = 0;   // bytes the peak resident memory rose over the scan's
    double total() const { return pairs + sort + writing; }
};

// Sets the peak resident memory (VmHWM) back to the resident memory now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5\n";
}

// The streamed export of `state` in `sortColumn` order to `file`, in a process of its own with
// a pool of its own (a child has none of its parent's threads).
Phases TimeExport(qelm::ScanState& state, std::int32_t sortColumn, const std::string& file) {
    return qelm::bench::InChildProcess<Phases>([&] {
        state.View.SortColumn = sortColumn;
        state.View.AttributeMask = 39;
        state.Run.ContinueFlag = 1;
        Stopwatch watch(state.Result.FolderTable.recordCount() - 1);
        // The pool's threads and their stacks belong to the export's figures.
        auto pool = std::make_unique<qelm::ListingPool>();
        ResetPeak();
        const std::size_t before = qelm::bench::ResidentBytes();
        double start = 0;
        double written = 0;
        std::promise<void> done;
        pool->post([&] {
            start = Now();
            qelm::ExportListingFile(state, file, watch, pool.get());
            written = Now();
            done.set_value();
        });
        done.get_future().wait();

        Phases phases;
        phases.pairs = (watch.steps[0] - start) + (watch.steps[2] - watch.steps[1]);
        phases.sort =
            (watch.folderSortEnd - watch.steps[0]) + (watch.fileSortEnd - watch.fileSortStart);
        phases.writing = (watch.steps[1] - watch.folderSortEnd) + (written - watch.fileSortEnd);
        phases.peakOver = static_cast<double>(qelm::bench::PeakResidentBytes() - before);
        return phases;
    });
}

// Whether the streamed export of `state` wrote `file` byte for byte as the listing built whole
// and written from memory.
bool SameAsHeld(qelm::ScanState& state, std::int32_t sortColumn, const std::string& file,
                const std::string& held, qelm::ListingPool& pool) {
    state.View.SortColumn = sortColumn;
    state.View.AttributeMask = 39;
    state.Run.ContinueFlag = 1;
    Stopwatch watch(state.Result.FolderTable.recordCount() - 1);
    {
        qelm::OutputLines lines;
        qelm::SortFile(state, lines, watch, &pool);
        qelm::WriteListingFile(held, lines, &pool);
    }
    std::ifstream a(file, std::ios::binary);
    std::ifstream b(held, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

// The keys that the export sorts, one a line in Shift-JIS, the bytes it orders by: the folder
// paths and the files' keys.
void WriteKeys(const qelm::ScanState& state, std::int32_t sortColumn, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    qelm::KeyTexts folderKeys;
    for (const qelm::Pair& pair : qelm::FolderPairs(state.Result.FolderTable, folderKeys)) {
        out << qelm::Utf8ToShiftJis(pair.key.head) << '\n';
    }
    qelm::PairList filePairs;
    qelm::KeyTexts keys;
    qelm::ExportFilePairs(state.Result.FileTable, 39, sortColumn, filePairs, keys);
    for (const qelm::Pair& pair : filePairs) {
        out << qelm::Utf8ToShiftJis(pair.key.head) << qelm::Utf8ToShiftJis(pair.key.tail) << '\n';
    }
}

// `text` with the benchmark tree's English words in Japanese.
std::string InJapanese(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> words[] = {
        {"FOLDER", "フォルダー"}, {"README", "説明書"}, {"REPORT", "報告書"},
        {"DATA", "ﾃﾞｰﾀ"},         {"NOTES", "メモ"},    {"MAIN", "本体"}};
    std::string result(text);
    for (const auto& [english, japanese] : words) {
        // The search resumes behind the inserted text. In "DATA_DATA" the first word becomes 12
        // bytes of UTF-8, so the search goes on at 12 and finds the second word at 13.
        for (std::size_t at = result.find(english); at != std::string::npos;
             at = result.find(english, at + japanese.size())) {
            result.replace(at, english.size(), japanese);
        }
    }
    return result;
}

// The tables of `from` with every name in Japanese, as a scan of such a drive would leave them
// (the listing's order within a folder aside, which the export does not look at again).
void CopyInJapanese(const qelm::ScanState& from, qelm::ScanState& to) {
    using qelm::FolderField;
    const qelm::FolderTable& folders = from.Result.FolderTable;
    for (std::size_t r = 0; r < folders.recordCount(); ++r) {
        const std::string path = InJapanese(folders.path(r));
        const std::string name = InJapanese(folders.folderName(r));
        to.Result.FolderTable.appendRecord({folders.level(r), folders.parentId(r),
                                            folders.folderId(r), path, folders.folderTime(r), name},
                                           folders.location(r), folders.identity(r),
                                           folders.parentOf(r));
        to.Result.FolderTable.setCounts(r, folders.counts(r));
        to.Result.FolderTable.setFirstFile(r, folders.firstFile(r));
        to.Result.FolderTable.setEndFile(r, folders.endFile(r));
    }
    const qelm::FileTable& files = from.Result.FileTable;
    for (std::size_t r = 0; r < files.recordCount(); ++r) {
        const std::string name = InJapanese(qelm::UpperCased(files.rawName(r)));
        const std::string folder = InJapanese(files.fileFolder(r));
        to.Result.FileTable.appendRecord(
            {name, files.time(r), files.size(r), files.attributes(r), folder});
    }
}

// The time includes starting the shell and sort, reading the keys and writing the sorted file.
double TimeSort(const std::string& keys, const std::string& sorted) {
    const std::string command = "LC_ALL=C sort '" + keys + "' -o '" + sorted + "'";
    const double start = Now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "sort failed\n");
    }
    return Now() - start;
}

// The processors and the load, as nproc and uptime give them.
void PrintMachine() {
    std::ifstream loadavg("/proc/loadavg");
    double load[3] = {};
    loadavg >> load[0] >> load[1] >> load[2];
    std::printf("nproc %ld, load average %.2f, %.2f, %.2f\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
    qelm::ScanState state;
    std::unique_ptr<qelm::bench::BenchTree> benchTree;
    std::unique_ptr<qelm::bench::WholeDriveTree> wholeDrive;
    const double scanStart = Now();
    if (argc > 1) {
        std::printf("building (or taking) a drive of 300,000 folders and 3,000,000 files...\n");
        std::fflush(stdout);
        wholeDrive = std::make_unique<qelm::bench::WholeDriveTree>(300000, 3000000, argv[1]);
        state.Run.Choices.allLevels = true;
        qelm::bench::ScanAsDriveC(state, wholeDrive->root());
    } else {
        std::printf("building the benchmark tree...\n");
        benchTree = std::make_unique<qelm::bench::BenchTree>();
        qelm::bench::ScanAsDriveC(state, benchTree->root());
    }
    std::printf(
        "scanned: %zu folder records, %zu file records in %.1f s; resident %.1f MB, peak %.1f "
        "MB\n",
        state.Result.FolderTable.recordCount(), state.Result.FileTable.recordCount(),
        Now() - scanStart, static_cast<double>(qelm::bench::ResidentBytes()) / 1e6,
        static_cast<double>(qelm::bench::PeakResidentBytes()) / 1e6);

    std::string pattern = (std::filesystem::temp_directory_path() / "qelm-export-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string work = pattern;

    qelm::ListingPool pool;
    std::printf("export on %u threads; ", pool.threads());
    PrintMachine();

    qelm::ScanState japanese;
    CopyInJapanese(state, japanese);
    const struct {
        const char* names;
        const char* order;
        std::int32_t sortColumn;
        qelm::ScanState* state;
    } runs[] = {{"ASCII", "name", 0, &state},           {"ASCII", "date", 1, &state},
                {"ASCII", "size", 2, &state},           {"ASCII", "extension", 5, &state},
                {"Japanese", "name", 0, &japanese},     {"Japanese", "size", 2, &japanese},
                {"Japanese", "extension", 5, &japanese}};
    for (const auto& run : runs) {
        WriteKeys(*run.state, run.sortColumn, work + "/keys.txt");
        Phases best;
        double bestSort = 1e9;
        double peakOver = 0;
        for (int round = 0; round < 3; ++round) {
            const Phases phases = TimeExport(*run.state, run.sortColumn, work + "/listing.txt");
            if (phases.total() < best.total()) {
                best = phases;
            }
            peakOver = std::max(peakOver, phases.peakOver);
            bestSort = std::min(bestSort, TimeSort(work + "/keys.txt", work + "/sorted.txt"));
        }
        const bool same =
            SameAsHeld(*run.state, run.sortColumn, work + "/listing.txt", work + "/held.txt", pool);
        std::printf(
            "%s names, export in %s order: %.3f s (pairs %.3f, sort %.3f, lines and writing "
            "%.3f), %.1f MB written, %s the listing held whole\n",
            run.names, run.order, best.total(), best.pairs, best.sort, best.writing,
            static_cast<double>(std::filesystem::file_size(work + "/listing.txt")) / 1e6,
            same ? "byte for byte" : "DIFFERENT FROM");
        std::printf(
            "peak memory over the scan's: %.1f MB (target at most 50); LC_ALL=C sort over the "
            "same keys: %.3f s; export / sort = %.2f (target at most 1)\n",
            peakOver / 1e6, bestSort, best.total() / bestSort);
        std::fflush(stdout);
    }
    PrintMachine();
    std::filesystem::remove_all(work);
    return 0;
}
