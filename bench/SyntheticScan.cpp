/*
 * Fills the folder table, the file table and the tree sink with made-up records, without touching
 * a disk. BuildSyntheticScan() first appends every folder, level by level, and then gives each
 * folder its files, in the same order. Maker keeps the record number, the tree node and the node
 * index of a folder in step, so records must be added through it once the root stands at 0. The
 * random numbers come from one generator with a fixed seed, so a draw added anywhere changes all
 * later values.
 */
#include "bench/SyntheticScan.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/FolderListing.h"
#include "engine/TextFormat.h"
#include "engine/TotalsRollup.h"

namespace qelm::bench {

namespace {

constexpr std::array<const char*, 40> Extensions = {
    ".TXT", ".JPG",   ".PNG", ".C",   ".H",   ".CPP",  ".O",   ".SO",  ".A",   ".PY",
    ".JS",  ".HTML",  ".CSS", ".MP3", ".MP4", ".MKV",  ".ZIP", ".GZ",  ".XZ",  ".DEB",
    ".PDF", ".DOC",   ".XLS", ".ISO", ".LOG", ".JSON", ".XML", ".SVG", ".TTF", ".WAV",
    ".JAR", ".CLASS", ".GO",  ".RS",  ".MD",  ".CFG",  ".INI", ".DAT", ".BIN", ""};

class Maker {
  public:
    Maker(ScanState& state, FolderTreeSink& tree) : state_(state), tree_(tree) {}

    // Appends one folder below the record `parent`, which must exist, since its path and id are
    // read here. For the parent "c:" and the name "TOP0" the path is "c:\TOP0". Returns the record
    // number, which the caller uses as the parent of the next level.
    std::size_t folder(std::size_t parent, std::size_t level, const std::string& name) {
        FolderTable& folders = state_.Result.FolderTable;
        // The root has record 0, so the first folder is record 1 and gets 0 as its third value
        // below.
        const std::size_t record = folders.recordCount();
        const std::string path = std::string(folders.path(parent)) + "\\" + name;
        folders.appendRecord(
            {static_cast<std::int64_t>(level), level == 0 ? 0 : folders.folderId(parent),
             static_cast<std::int64_t>(record - 1), path, 0, name},
            "", {}, parent);
        // A local copy, which has to be stored back to take effect.
        FolderCounts counts = folders.counts(parent);
        ++counts.folders;
        folders.setCounts(parent, counts);
        storeNode(record);
        tree_.AddChildNode(parent, name, record);
        return record;
    }

    void files(std::size_t folder, std::size_t count) {
        FolderTable& folders = state_.Result.FolderTable;
        FileTable& files = state_.Result.FileTable;
        const std::string folderPath = std::string(folders.path(folder));
        // A folder's files are one unbroken range, from this record up to but not including the
        // end set below. The root's five files are 0 to 4, and the first top folder's three are 5
        // to 7. So one folder's files must be complete before the next folder's begin.
        folders.setFirstFile(folder, files.recordCount());
        long double bytes = 0;
        for (std::size_t i = 0; i < count; ++i, ++fileNumber_) {
            const std::string name = Name(fileNumber_) + Extensions[random_() % Extensions.size()];
            // Sizes spread over many orders of magnitude, most of them small.
            const double magnitude =
                std::pow(10.0, std::uniform_real_distribution(0.0, 9.5)(random_));
            const auto size = static_cast<std::int64_t>(magnitude);
            bytes += static_cast<long double>(size);
            const int year = 1990 + static_cast<int>(random_() % 30);
            const int month = 1 + static_cast<int>(random_() % 12);
            // Stops at 28, so that the day exists in every month.
            const int day = 1 + static_cast<int>(random_() % 28);
            const int hour = static_cast<int>(random_() % 24);
            const int minute = static_cast<int>(random_() % 60);
            // 32 stands here three times, so it falls to about three files in seven. The index
            // below must stay within the length of this list.
            const std::uint32_t attrs[] = {32, 32, 32, 33, 34, 36, 39};
            files.appendRecord({name, PackDosDateTime({year, month, day, hour, minute, 0}), size,
                                attrs[random_() % 7], folderPath});
        }
        folders.setEndFile(folder, files.recordCount());
        FolderCounts counts = folders.counts(folder);
        // These are the folder's own files; subfolders come in when SubDirSum() runs at the end.
        counts.files = static_cast<std::int64_t>(count);
        counts.bytes = bytes;
        folders.setCounts(folder, counts);
    }

    void storeNode(std::size_t record) {
        if (state_.Result.NodeIndexStore.size() <= record) {
            state_.Result.NodeIndexStore.resize(record + 1);
        }
        // Nodes and records are made in the same order, so each record maps to its own number.
        state_.Result.NodeIndexStore[record] = static_cast<std::int32_t>(record);
    }

  private:
    // Mixes the numbers so that neighbours don't sort together: 1 gives "REPORT_7919" and 127
    // gives "REPORT_5710". 1000003 is prime, so a number comes back only after that many files,
    // and then with another stem.
    static std::string Name(std::size_t i) {
        static const char* const stems[] = {"README", "REPORT_", "DATA", "IMG_",         "NOTES-",
                                            "MAIN",   "LIB",     "X",    "ARCHIVE.2019."};
        return stems[i % 9] + std::to_string(i * 7919 % 1000003);
    }

    ScanState& state_;
    FolderTreeSink& tree_;
    std::mt19937_64 random_{20261220};
    std::size_t fileNumber_ = 0;
};

}  // namespace

void BuildSyntheticScan(ScanState& state, FolderTreeSink& tree, const ScanShape& shape) {
    state.Result.FolderTable.clear();
    state.Result.FileTable.clear();
    state.Run.CurrentDrive = "c:";
    tree.RemoveAllNodes();
    Maker maker(state, tree);
    tree.AddRootNode("c: [bench]", 0);
    maker.storeNode(0);
    state.Result.FolderTable.appendRecord(
        {FolderTable::RootMark, FolderTable::RootMark, 0, "c:", 0, "c: [bench]"}, "/");
    // Records go in level by level, as the scan appends them; files in record order.
    std::vector<std::size_t> tops;
    // The default shape gives 3 top, 300 middle and 300,000 leaf folders, with 3,000,614 files in
    // all.
    for (std::size_t t = 0; t < shape.topFolders; ++t) {
        tops.push_back(maker.folder(0, 0, "TOP" + std::to_string(t)));
    }
    std::vector<std::size_t> middles;
    for (std::size_t t : tops) {
        for (std::size_t m = 0; m < shape.middleFolders; ++m) {
            // 37 shares no factor with 1000, so the names under one parent differ for up to 1000
            // folders while their numbers come out of order: 27 gives 999 and 28 gives 36.
            middles.push_back(maker.folder(t, 1, "PROJECT_" + std::to_string(m * 37 % 1000)));
        }
    }
    std::vector<std::size_t> leaves;
    for (std::size_t m : middles) {
        for (std::size_t l = 0; l < shape.leafFolders; ++l) {
            leaves.push_back(maker.folder(m, 2, "DIR" + std::to_string(l)));
        }
    }
    maker.files(0, 5);
    for (std::size_t t : tops) {
        maker.files(t, 3);
    }
    for (std::size_t m : middles) {
        maker.files(m, 2);
    }
    for (std::size_t l : leaves) {
        maker.files(l, shape.filesPerLeaf);
    }
    // Has to wait until each folder's own counts are stored.
    SubDirSum(state.Result.FolderTable);
    state.Run.LastScannedDrive = state.Run.CurrentDrive;
}

}  // namespace qelm::bench
