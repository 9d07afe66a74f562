// Search benchmark: on a scan of 5,000,000 names made in memory (4,500,000 files of the
// synthetic scan with their folders, and a folder of 500,000 files of Japanese names), the time
// from a key in the box of "名前で探す" to its findings shown and painted, for each mode and a
// few typical texts, and the longest time the window thread went without handling its events
// meanwhile; then a word typed key by key without waiting, and an order by a header click.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/BenchTree.h"
#include "bench/Heartbeat.h"
#include "bench/SyntheticScan.h"
#include "engine/FolderTreeSink.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"
#include "testsupport/MemoryFileSystem.h"
#include "views/models/FoundNamesModel.h"
#include "views/tools/NamePattern.h"
#include "views/tools/NameSearchTool.h"
#include "views/tools/NameSearchWindow.h"
#include "views/widgets/Fonts.h"

namespace {

using qelm::bench::Heartbeat;
using qelm::bench::Now;

constexpr int Rounds = 3;

// Appends a folder of `count` files of Japanese names below the root, as the last records.
void AddJapaneseFolder(qelm::ScanState& state, std::size_t count) {
    qelm::FolderTable& folders = state.Result.FolderTable;
    qelm::FileTable& files = state.Result.FileTable;
    const auto id = static_cast<std::int64_t>(folders.recordCount() - 1);
    folders.appendRecord({0, 0, id, "c:\\写真とメモ", 0, "写真とメモ"}, "", {}, 0);
    const std::size_t record = folders.recordCount() - 1;
    folders.setFirstFile(record, files.recordCount());
    const char* const stems[] = {"夏の写真_", "会議メモ_", "請求書_", "ＤＳＣ_", "旅行"};
    const char* const exts[] = {".JPG", ".txt", ".pdf", ".png"};
    long double bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = stems[i % 5] + std::to_string(i * 7919 % 1000003) + exts[i % 4];
        const auto size = static_cast<std::int64_t>(i * 104729 % 9000000);
        bytes += static_cast<long double>(size);
        files.appendRecord({name,
                            qelm::PackDosDateTime({2020, 1 + static_cast<int>(i % 12), 1, 0, 0, 0}),
                            size, 32, "c:\\写真とメモ"});
    }
    folders.setEndFile(record, files.recordCount());
    folders.setCounts(record, {static_cast<std::int64_t>(count), 0, bytes});
}

struct Timing {
    double wall = 1e9;  // best of the rounds, key to findings painted
    double stall = 0;   // worst of the rounds
    std::size_t found = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    qelm::InstallFonts();

    qelm::ScanState state;
    qelm::DiscardedTree noTree;
    double start = Now();
    qelm::bench::BuildSyntheticScan(state, noTree, {5, 100, 90, 100});
    AddJapaneseFolder(state, 500000);
    state.View.AttributeMask = 39;
    const std::size_t names =
        state.Result.FolderTable.recordCount() - 1 + state.Result.FileTable.recordCount();
    std::printf("made: %zu folder records, %zu file records (%zu names) in %.1f s\n",
                state.Result.FolderTable.recordCount(), state.Result.FileTable.recordCount(), names,
                Now() - start);

    qelm::ListingPool pool;
    std::printf("listing pool: %u threads\n", pool.threads());
    qelm::MemoryFileSystem noDisk;
    QWidget owner;
    qelm::NameSearchTool tool(state, pool, noDisk, QRect(0, 0, 1200, 800), &owner);
    qelm::NameSearchWindow& window = *tool.Window();
    tool.ScanShown();
    tool.Show();
    QApplication::processEvents();
    window.grab();

    std::size_t shown = 0;
    double shownAt = 0;  // when the findings were last shown
    QObject::connect(&tool, &qelm::NameSearchTool::findingsShown, [&] {
        ++shown;
        shownAt = Now();
    });
    Heartbeat heartbeat;
    // From the key to its findings shown and the window painted.
    const auto search = [&](qelm::NameMode mode, const QString& text) {
        Timing timing;
        for (int round = 0; round < Rounds; ++round) {
            window.SearchBox()->clear();
            window.ModeChoice()->setCurrentIndex(static_cast<int>(mode));
            heartbeat.runUntil([&] { return tool.idle(); });
            const std::size_t before = shown;
            heartbeat.start();
            start = Now();
            window.SearchBox()->setText(text);
            const double stall = heartbeat.runUntil([&] { return shown > before && tool.idle(); });
            const double painting = Now();
            window.grab();
            timing.wall = std::min(timing.wall, shownAt - start + (Now() - painting));
            timing.stall = std::max(timing.stall, stall);
            timing.found = window.Found()->findings()->result.found.size();
        }
        return timing;
    };
    struct Query {
        qelm::NameMode mode;
        const char* what;
        const char* text;
    };
    using enum qelm::NameMode;
    const Query queries[] = {
        {Substring, "one character", "a"},
        {Substring, "a common part", "report"},
        {Substring, "a rare part", "_424242"},
        {Substring, "Japanese", "写真"},
        {Substring, "nothing", "zqzq"},
        {Glob, "extension", "*.jpg"},
        {Glob, "rare", "img_9?9*"},
        {Regex, "digits", "\\d{6}\\.txt$"},
        {Regex, "rare", "^notes-12\\d+\\.(c|h)$"},
        {Regex, "Japanese", "^会議メモ_\\d+"},
    };
    std::printf(
        "key to findings painted (best of %d), of it the search alone on the pool, and "
        "the window thread held at most (worst); typing rests %d ms before a search:\n",
        Rounds, qelm::NameSearchWindow::TypingPauseMs);
    for (const Query& q : queries) {
        const QString text = QString::fromUtf8(q.text);
        const Timing t = search(q.mode, text);
        double alone = 1e9;
        const qelm::NamePattern pattern = qelm::NamePatternOf(q.mode, text);
        for (int round = 0; round < Rounds; ++round) {
            start = Now();
            qelm::SearchNames(state.Result, qelm::NameKinds::FilesAndFolders, 39, pattern.maker,
                              &pool);
            alone = std::min(alone, Now() - start);
        }
        const char* mode = q.mode == Substring ? "substring" : q.mode == Glob ? "glob" : "regex";
        std::printf("  %-9s %-14s %-24s %9zu found: %6.3f s (search %.3f s), held %.3f s\n", mode,
                    q.what, q.text, t.found, t.wall, alone, t.stall);
    }

    // A word typed key by key, a key every 80 ms as a quick typist types.
    window.ModeChoice()->setCurrentIndex(static_cast<int>(Substring));
    window.SearchBox()->clear();
    heartbeat.runUntil([&] { return tool.idle(); });
    const std::size_t before = shown;
    const QString word = QStringLiteral("report_5");
    heartbeat.start();
    for (qsizetype n = 1; n <= word.size(); ++n) {
        start = Now();
        window.SearchBox()->setText(word.left(n));
        if (n < word.size()) {
            heartbeat.runUntil([&] { return Now() - start >= 0.08; });
        }
    }
    const double typedStall = heartbeat.runUntil([&] { return shown > before && tool.idle(); });
    std::printf(
        "typed \"report_5\" a key every 80 ms: last key to findings %.3f s (%zu of %zu "
        "keys' findings shown), window thread held at most %.3f s\n",
        shownAt - start, shown - before, static_cast<std::size_t>(word.size()), typedStall);

    // An order of many findings by a header click, sorted on the pool.
    window.SearchBox()->setText(QStringLiteral("a"));
    heartbeat.runUntil([&] { return tool.idle(); });
    for (const auto& [column, label] : {std::pair{qelm::FoundNamesModel::Name, "name"},
                                        std::pair{qelm::FoundNamesModel::Size, "size"}}) {
        const std::size_t was = shown;
        heartbeat.start();
        start = Now();
        window.Table()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
        const double stall = heartbeat.runUntil([&] { return shown > was && tool.idle(); });
        std::printf(
            "search \"a\" ordered by %s (%zu found): %.3f s, window thread held at most "
            "%.3f s\n",
            label, window.Found()->findings()->result.found.size(), shownAt - start, stall);
    }
    return 0;
}
