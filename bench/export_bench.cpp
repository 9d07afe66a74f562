// Export benchmark: on the benchmark drive, and on a copy of its tables with Japanese names, the
// listing export in name and in size order as the program runs it (on a thread of the listing
// pool, with the pool's other threads helping), split into pairs, sort, lines and writing,
// against LC_ALL=C sort over a file of the same sort keys in Shift-JIS.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchTree.h"
#include "engine/FolderListing.h"
#include "listing/FilePairs.h"
#include "listing/ListingExport.h"
#include "platform/ShiftJis.h"

namespace {

using qelm::bench::Now;

// Takes the time at the export's fixed points and at the last pass of each sort.
class Stopwatch : public qelm::ExportObserver {
  public:
    explicit Stopwatch(std::size_t folderPairs) : folderPairs_(folderPairs) {}

    void CounterStarted() override { fileSortStart = Now(); }
    void PassEnded(qelm::PassMode mode, std::int32_t pass) override {
        const std::size_t last = mode == qelm::PassMode::Counter ? filePairs_ : folderPairs_;
        if (static_cast<std::size_t>(pass) == last) {
            (mode == qelm::PassMode::Counter ? fileSortEnd : folderSortEnd) = Now();
        }
    }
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
    double lines = 1e9;
    double writing = 1e9;
    double total() const { return pairs + sort + lines + writing; }
};

Phases TimeExport(qelm::ScanState& state, std::int32_t sortColumn, const std::string& file,
                  qelm::ListingPool& pool) {
    state.View.SortColumn = sortColumn;
    state.View.AttributeMask = 39;
    state.Run.ContinueFlag = 1;
    Stopwatch watch(state.Result.FolderTable.recordCount() - 1);
    double start = 0;
    double built = 0;
    double written = 0;
    std::promise<void> done;
    pool.post([&] {
        qelm::OutputLines lines;
        start = Now();
        qelm::SortFile(state, lines, watch, &pool);
        built = Now();
        qelm::WriteListingFile(file, lines, &pool);
        written = Now();
        done.set_value();
    });
    done.get_future().wait();

    Phases phases;
    phases.pairs = (watch.steps[0] - start) + (watch.steps[2] - watch.steps[1]);
    phases.sort =
        (watch.folderSortEnd - watch.steps[0]) + (watch.fileSortEnd - watch.fileSortStart);
    phases.lines = (watch.steps[1] - watch.folderSortEnd) + (built - watch.fileSortEnd);
    phases.writing = written - built;
    return phases;
}

// The keys that the export sorts, one a line in Shift-JIS, the bytes it orders by: the folder
// paths and the files' keys.
void WriteKeys(const qelm::ScanState& state, std::int32_t sortColumn, const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    const qelm::ExportPaths paths(state.Result.FolderTable, state.Result.FileTable);
    for (const qelm::Pair& pair : qelm::FolderPairs(state.Result.FolderTable, paths)) {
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

double TimeSort(const std::string& keys, const std::string& sorted) {
    const std::string command = "LC_ALL=C sort '" + keys + "' -o '" + sorted + "'";
    const double start = Now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "sort failed\n");
    }
    return Now() - start;
}

}  // namespace

int main() {
    std::printf("building the benchmark tree...\n");
    const qelm::bench::BenchTree tree;

    qelm::ScanState state;
    qelm::bench::ScanAsDriveC(state, tree.root());
    std::printf("scanned: %zu folder records, %zu file records\n",
                state.Result.FolderTable.recordCount(), state.Result.FileTable.recordCount());

    std::string pattern = (std::filesystem::temp_directory_path() / "qelm-export-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string work = pattern;

    qelm::ListingPool pool;
    std::printf("export on %u threads\n", pool.threads());

    qelm::ScanState japanese;
    CopyInJapanese(state, japanese);
    const struct {
        const char* names;
        const char* order;
        std::int32_t sortColumn;
        qelm::ScanState* state;
    } runs[] = {{"ASCII", "name", 0, &state},
                {"ASCII", "size", 2, &state},
                {"Japanese", "name", 0, &japanese},
                {"Japanese", "size", 2, &japanese}};
    for (const auto& run : runs) {
        WriteKeys(*run.state, run.sortColumn, work + "/keys.txt");
        Phases best;
        double bestSort = 1e9;
        for (int round = 0; round < 3; ++round) {
            const Phases phases =
                TimeExport(*run.state, run.sortColumn, work + "/listing.txt", pool);
            if (phases.total() < best.total()) {
                best = phases;
            }
            bestSort = std::min(bestSort, TimeSort(work + "/keys.txt", work + "/sorted.txt"));
        }
        std::printf(
            "%s names, export in %s order: %.3f s (pairs %.3f, sort %.3f, lines %.3f, writing "
            "%.3f), %.1f MB written\n",
            run.names, run.order, best.total(), best.pairs, best.sort, best.lines, best.writing,
            static_cast<double>(std::filesystem::file_size(work + "/listing.txt")) / 1e6);
        std::printf(
            "LC_ALL=C sort over the same keys: %.3f s; export / sort = %.2f (target at "
            "most 1)\n",
            bestSort, best.total() / bestSort);
    }
    std::filesystem::remove_all(work);
    return 0;
}
