/*
 * Keeps the tool windows filled from the last completed scan and in step with the folder tree. A
 * menu item brings its window up, and a method then starts a job on the scan's tables unless the
 * window already holds what is wanted; the job's second function hands the result to the window.
 * ScanStarting ends the jobs and empties the windows before the tables change, and ScanShown lets
 * them be filled again. Drawings of the map and searches for duplicates carry request numbers, by
 * which late results are told from wanted ones.
 */
#include "views/tools/SpaceTools.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTreeView>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/DuplicateFinder.h"
#include "engine/TextFormat.h"
#include "platform/LocalClock.h"
#include "viewlogic/DuplicateRows.h"
#include "viewlogic/FileAges.h"
#include "viewlogic/NewestChange.h"
#include "viewlogic/SpaceTotals.h"
#include "views/desktop/RealPlaceMenu.h"
#include "views/desktop/ScanActions.h"
#include "views/models/FileAgesModel.h"
#include "views/models/FileTypesModel.h"
#include "views/models/FolderTreeModel.h"
#include "views/models/FoundNamesModel.h"
#include "views/models/RankedFilesModel.h"
#include "views/models/Utf8Text.h"
#include "views/tools/DuplicateSearchJob.h"
#include "views/tools/DuplicatesWindow.h"
#include "views/tools/FileAgesWindow.h"
#include "views/tools/FileTypesWindow.h"
#include "views/tools/LargestFilesWindow.h"
#include "views/tools/NameSearchTool.h"
#include "views/tools/NameSearchWindow.h"
#include "views/tools/RankedFilesTable.h"
#include "views/tools/TableJobs.h"
#include "views/tools/TreemapWindow.h"
#include "views/widgets/TreemapView.h"
#include "views/windows/TForm2.h"
#include "views/windows/TForm3.h"

namespace qelm {

namespace {

// How many files the lists show.
constexpr std::size_t ListedFiles = 1000;

// Every file, whatever its attributes: the map shows the drive's space as it is.
constexpr std::int32_t AnyAttribute = ~0;

// A window already open may lie behind others, where show alone would leave it; raising and
// activating bring it to the front.
void BringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

// The rows of the largest files that pass `filter`, on a job.
std::vector<RankedFileRow> LargestFileRows(const ScanState& state, ListingPool& pool,
                                           const FileFilter& filter,
                                           const std::atomic<bool>& stop) {
    const std::vector<RankedFile> files =
        LargestFiles(state.Result.FileTable, filter, ListedFiles, &pool, &stop);
    // A ranking that was stopped may be incomplete, so it is dropped before the folder index is
    // built for it.
    if (stop) {
        return {};
    }
    return RankedFileRows(state.Result, files, FileFolderIndex(state.Result.FolderTable));
}

// What a drawing job hands back: the picture, and the type colours when it had to find them.
struct MapDrawing {
    // The request number travels with the picture, so that the receiving side can compare it with
    // the latest one asked for.
    std::shared_ptr<const TreemapPicture> picture;
    std::optional<TypeColours> colours;
    std::uint64_t request = 0;
};

}  // namespace

SpaceTools::SpaceTools(const ScanState& state, ListingPool& pool, FileSystem& fileSystem,
                       TForm2& tree, TForm3& files, const ToolWindowPlaces& places, QWidget* owner)
    : QObject(owner),
      state_(state),
      tree_(tree),
      files_(files),
      jobs_(std::make_unique<TableJobs>(pool, owner)),
      largestFiles_(std::make_unique<LargestFilesWindow>(places.largestFiles, owner)),
      fileTypes_(std::make_unique<FileTypesWindow>(places.fileTypes, owner)),
      treemap_(std::make_unique<TreemapWindow>(places.treemap, owner)),
      // It shares the place of the file types, the window it is most like.
      fileAges_(std::make_unique<FileAgesWindow>(places.fileTypes, owner)),
      now_([] { return LocalTimeOf(std::time(nullptr)); }),
      // It shares the place of the largest files, the other list of files of the whole drive.
      nameSearch_(
          std::make_unique<NameSearchTool>(state, pool, fileSystem, places.largestFiles, owner)),
      // It shares the place of the largest files, whose rows its files are like.
      duplicates_(std::make_unique<DuplicatesWindow>(places.largestFiles, owner)),
      duplicateSearch_(std::make_unique<DuplicateSearchJob>(pool, fileSystem, owner)) {
    // The order must be that of the tables in OfferActions, which pairs the two lists by position.
    fileMenus_ = {&largestFiles_->Table()->OfferRealPlaces(fileSystem),
                  &fileTypes_->FileTable()->OfferRealPlaces(fileSystem),
                  &fileAges_->FileTable()->OfferRealPlaces(fileSystem)};
    for (RankedFilesTable* table :
         {largestFiles_->Table(), fileTypes_->FileTable(), fileAges_->FileTable()}) {
        connect(table, &RankedFilesTable::fileChosen, this,
                [this](std::size_t folder, std::size_t file) { ChooseInTree(folder, file); });
    }
    connect(fileTypes_.get(), &FileTypesWindow::typeChosen, this, &SpaceTools::FillTypeFiles);
    connect(fileAges_.get(), &FileAgesWindow::spanChosen, this, &SpaceTools::FillSpanFiles);

    TreemapView* map = treemap_->Map();
    map->setDescribe([this](const MapNode& node) { return DescribeMapNode(node); });
    connect(map, &TreemapView::nodeClicked, this, &SpaceTools::MapNodeClicked);
    connect(map, &TreemapView::nodeDoubleClicked, this, &SpaceTools::MapNodeDoubleClicked);
    connect(map, &TreemapView::backRequested, this, &SpaceTools::ZoomOut);
    connect(map, &TreemapView::sizeSettled, this, [this](QSize size) {
        // The map drawn last, or being drawn, at this size needs no other drawing.
        if (size != mapAskedSize_) {
            FillTreemap();
        }
    });
    connect(treemap_.get(), &TreemapWindow::trailChosen, this, &SpaceTools::ZoomTo);
    connect(&tree_, &TForm2::folderShown, this, &SpaceTools::TreeShowed);

    duplicatesMenu_ = &duplicates_->OfferRealPlaces(fileSystem);
    connect(duplicates_.get(), &DuplicatesWindow::fileChosen, this,
            [this](std::size_t folder, std::size_t file) { ChooseInTree(folder, file); });
    // StopDuplicates also clears duplicatesSearched_, so bringing the window up again after a stop
    // starts a new search.
    connect(duplicates_.get(), &DuplicatesWindow::stopAsked, this, [this] {
        StopDuplicates();
        duplicates_->ShowStopped();
    });
    connect(duplicateSearch_.get(), &DuplicateSearchJob::progressed, duplicates_.get(),
            &DuplicatesWindow::ShowSearching);
    connect(duplicateSearch_.get(), &DuplicateSearchJob::finished, this,
            [this](const std::shared_ptr<const DuplicateSearch>& found) {
                // The rows read the tables: on a table job, which a scan waits for.
                const ScanState& state = state_;
                // The number is read when the search has finished and compared when the rows are
                // ready. A stop or a new search in between raises it, and the rows are dropped.
                const std::uint64_t request = duplicatesRequest_;
                jobs_->run<std::vector<DuplicateGroupRow>>(
                    [&state, found](const std::atomic<bool>& stop) {
                        return DuplicateRows(state.Result, *found, stop);
                    },
                    [this, found, request](std::vector<DuplicateGroupRow>& rows) {
                        if (request == duplicatesRequest_) {
                            duplicates_->ShowFound(std::move(rows), DuplicateSummary(*found));
                        }
                    });
            });
    connect(nameSearch_->Window(), &NameSearchWindow::foundChosen, this, &SpaceTools::ChooseInTree);
}

// The jobs hold `this` and references to the scan's state, so they have to end before the members
// are destroyed.
SpaceTools::~SpaceTools() {
    jobs_->stopAndWait();
}

// Until this has run the item pointers are null, which is why ScanStarting and ScanShown test
// them.
void SpaceTools::AddMenu(QMenuBar& menuBar, QAction* before) {
    menu_ = new QMenu(QStringLiteral("ﾂｰﾙ(&T)"), &menuBar);
    menu_->setObjectName(QStringLiteral("MenuT"));
    menuBar.insertMenu(before, menu_);
    largestFilesItem_ = menu_->addAction(QStringLiteral("最大ファイル(&L)"));
    fileTypesItem_ = menu_->addAction(QStringLiteral("ファイルの種類(&E)"));
    treemapItem_ = menu_->addAction(QStringLiteral("ツリーマップ(&M)"));
    fileAgesItem_ = menu_->addAction(QStringLiteral("ファイルの日付(&A)"));
    const std::pair<QAction*, QKeySequence> keys[] = {
        {largestFilesItem_, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {fileTypesItem_, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {treemapItem_, QKeySequence(Qt::CTRL | Qt::Key_M)},
        {fileAgesItem_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
    };
    // The items begin disabled and ScanShown enables them. The application-wide context lets a
    // shortcut work from the tool windows too, not just from the window that has the menu bar.
    for (const auto& [item, key] : keys) {
        item->setEnabled(false);
        item->setShortcut(key);
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    connect(largestFilesItem_, &QAction::triggered, this, &SpaceTools::ShowLargestFiles);
    connect(fileTypesItem_, &QAction::triggered, this, &SpaceTools::ShowFileTypes);
    connect(treemapItem_, &QAction::triggered, this, &SpaceTools::ShowTreemap);
    connect(fileAgesItem_, &QAction::triggered, this, &SpaceTools::ShowFileAges);

    duplicatesItem_ = menu_->addAction(QStringLiteral("重複ファイル(&D)"));
    duplicatesItem_->setEnabled(false);
    duplicatesItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    duplicatesItem_->setShortcutContext(Qt::ApplicationShortcut);
    connect(duplicatesItem_, &QAction::triggered, this, &SpaceTools::ShowDuplicates);
    nameSearchItem_ = menu_->addAction(QStringLiteral("名前で探す(&F)"));
    nameSearchItem_->setEnabled(false);
    nameSearchItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    nameSearchItem_->setShortcutContext(Qt::ApplicationShortcut);
    connect(nameSearchItem_, &QAction::triggered, nameSearch_.get(), &NameSearchTool::Show);
}

void SpaceTools::ScanStarting() {
    // The jobs read the tables by reference, so they must have ended before the scan writes to
    // them. Everything below then forgets what was derived from the old tables.
    jobs_->stopAndWait();
    completed_ = false;
    // An empty optional equals no mask, so the next Fill call after the scan cannot take its
    // window for filled.
    largestMask_.reset();
    typesMask_.reset();
    agesMask_.reset();
    typeColours_.reset();
    // Record numbers of the old folder table mean nothing in the new one, so the map goes back to
    // record 0.
    mapRoot_ = 0;
    ++mapRequest_;
    // A default QSize is -1 by -1, which equals no real size, so the next settled size is not
    // mistaken for one already drawn.
    mapAskedSize_ = QSize();
    for (QAction* item : {largestFilesItem_, fileTypesItem_, treemapItem_, fileAgesItem_}) {
        if (item != nullptr) {
            item->setEnabled(false);
        }
    }
    largestFiles_->Table()->Files()->setRows({});
    fileTypes_->Types()->setRows({});
    fileTypes_->FileTable()->Files()->setRows({});
    // A null picture is what ShowTreemap and ScanShown take as a sign that the map has to be
    // drawn.
    treemap_->Map()->setPicture(nullptr);
    treemap_->ShowTrail({});
    fileAges_->Ages()->setRows({});
    fileAges_->Years()->setRows({});
    fileAges_->FileTable()->Files()->setRows({});

    nameSearch_->ScanStarting();
    if (nameSearchItem_ != nullptr) {
        nameSearchItem_->setEnabled(false);
    }
    StopDuplicates();
    duplicates_->Empty();
    if (duplicatesItem_ != nullptr) {
        duplicatesItem_->setEnabled(false);
    }
}

void SpaceTools::ScanShown() {
    // Any one of three things lets the tables be used: the last scanned drive is the current one,
    // a stopped scan was rolled up, or a saved scan is shown.
    if (state_.Run.LastScannedDrive != state_.Run.CurrentDrive &&
        !state_.Result.StoppedScanRolledUp && !state_.Run.SavedScanShown) {
        return;  // the tables hold a stopped scan, not rolled up
    }
    // This can run more than once for the same scan, as after a change of the attribute filter.
    // The tree's columns do not depend on the filter and are worked out the first time, while the
    // windows below are checked each time.
    if (!completed_) {
        completed_ = true;
        for (QAction* item : {largestFilesItem_, fileTypesItem_, treemapItem_, fileAgesItem_}) {
            if (item != nullptr) {
                item->setEnabled(true);
            }
        }
        const ScanState& state = state_;
        struct TreeColumns {
            std::vector<SubtreeTotals> totals;
            std::vector<std::int32_t> newest;
        };
        jobs_->run<TreeColumns>(
            [&state](const std::atomic<bool>& stop) {
                TreeColumns columns{
                    std::vector<SubtreeTotals>(state.Result.FolderTable.recordCount()), {}};
                // The flag is looked at before each folder, so that a scan about to start need not
                // wait for the whole table.
                for (std::size_t r = 0; r < columns.totals.size() && !stop; ++r) {
                    columns.totals[r] = SubtreeTotalsOf(state.Result, r);
                }
                columns.newest = NewestChangeByFolder(state.Result, stop);
                return columns;
            },
            [this](TreeColumns& columns) {
                // The times first, so that a sort by "最終更新" waiting for the totals finds them.
                tree_.TreeModel()->SetNewestChanges(std::move(columns.newest));
                tree_.TreeModel()->SetTotals(std::move(columns.totals));
            });
    }
    // Hidden windows are left alone, and their Show methods fill them when they open. The Fill
    // methods return at once where the mask has not changed.
    if (largestFiles_->isVisible()) {
        FillLargestFiles();
    }
    if (fileTypes_->isVisible()) {
        FillFileTypes();
    }
    // The map counts files of every attribute, so a new filter alone does not call for another
    // drawing.
    if (treemap_->isVisible() && !treemap_->Map()->picture()) {
        FillTreemap();
    }
    if (fileAges_->isVisible()) {
        FillFileAges();
    }

    if (nameSearchItem_ != nullptr) {
        nameSearchItem_->setEnabled(true);
    }
    nameSearch_->ScanShown();
    // Duplicates are found by reading the files: a saved scan's are on no drive it vouches for.
    if (state_.Run.SavedScanShown) {
        return;
    }
    if (duplicatesItem_ != nullptr) {
        duplicatesItem_->setEnabled(true);
    }
    if (duplicates_->isVisible() && !duplicatesSearched_) {
        SearchDuplicates();
    }
}

void SpaceTools::OfferToolsIn(RealPlaceMenu& menu) {
    // The function reads menu_ when it is called, so AddMenu must have run by then. The submenu
    // shares the menu's own actions, so their enabled state and shortcuts agree in both places.
    menu.AddMoreEntries([this](QMenu& entries, const QModelIndex&) {
        entries.addSeparator();
        QMenu* tools = entries.addMenu(menu_->title());
        tools->addActions(menu_->actions());
    });
}

void SpaceTools::OfferActions(ScanActions& actions) {
    TreemapView* map = treemap_->Map();
    actions.Attach(*map, [map] {
        const TreemapPicture* picture = map->picture();
        // A negative mark means that no node is marked, so there is nothing to act on.
        if (picture == nullptr || map->marked() < 0) {
            return ChosenItems{};
        }
        const MapNode& node = picture->tree.nodes[static_cast<std::size_t>(map->marked())];
        // ChosenItems takes folder records first and file records second. A marked folder with id
        // 7 gives {7} and no files; a marked file with id 7 gives no folders and {7}.
        return node.folder ? ChosenItems{{node.id}, {}} : ChosenItems{{}, {node.id}};
    });
    const std::vector<RankedFilesTable*> tables = {largestFiles_->Table(), fileTypes_->FileTable(),
                                                   fileAges_->FileTable()};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        RankedFilesTable* table = tables[t];
        // The menu at position t was made for the table at position t, in the constructor.
        actions.Attach(
            *table,
            [table] {
                return ChosenItems{{}, table->ChosenFiles()};
            },
            false, *fileMenus_[t]);
    }

    actions.Attach(
        *duplicates_->Tree(),
        [this] {
            return ChosenItems{{}, duplicates_->ChosenFiles()};
        },
        false, *duplicatesMenu_);
    const NameSearchWindow* search = nameSearch_->Window();
    actions.Attach(
        *search->Table(),
        [search] {
            ChosenItems chosen;
            const FoundNamesModel& found = *search->Found();
            // Found names can be files and folders mixed, so each selected row is sorted into its
            // own list by its folder flag.
            for (const QModelIndex& row : search->Table()->selectionModel()->selectedRows()) {
                const FoundName name = found.foundAt(row.row());
                (name.folder ? chosen.folders : chosen.files).push_back(name.record);
            }
            return chosen;
        },
        false, nameSearch_->Menu());
}

void SpaceTools::HideWindows() {
    largestFiles_->hide();
    fileTypes_->hide();
    treemap_->hide();
    fileAges_->hide();
    duplicates_->hide();
    nameSearch_->Window()->hide();
}

void SpaceTools::ShowLargestFiles() {
    BringUp(*largestFiles_);
    FillLargestFiles();
}

void SpaceTools::ShowFileTypes() {
    BringUp(*fileTypes_);
    FillFileTypes();
}

void SpaceTools::ShowTreemap() {
    BringUp(*treemap_);
    // The tree's choice may have moved on while the window was closed.
    const TreemapPicture* shown = treemap_->Map()->picture();
    // Besides a missing picture, a picture of another root calls for a drawing: TreeShowed moves
    // mapRoot_ even while the window is hidden, when FillTreemap does nothing.
    if (shown == nullptr || shown->root != mapRoot_) {
        FillTreemap();
    }
}

void SpaceTools::ShowFileAges() {
    BringUp(*fileAges_);
    FillFileAges();
}

void SpaceTools::FillLargestFiles() {
    const std::int32_t mask = state_.View.AttributeMask;
    if (!completed_ || largestMask_ == mask) {
        return;
    }
    // The mask is noted when the job starts, not when it ends, so a second call meanwhile with the
    // same filter starts no second job.
    largestMask_ = mask;
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    jobs_->run<std::vector<RankedFileRow>>(
        [&state, &pool, mask](const std::atomic<bool>& stop) {
            return LargestFileRows(state, pool, {mask, std::nullopt, std::nullopt}, stop);
        },
        [this](std::vector<RankedFileRow>& rows) {
            // The new rows come largest first, whatever column the user had sorted the old ones
            // by, so the indicator goes back to the size.
            largestFiles_->Table()->ShowSizeOrder();
            largestFiles_->Table()->Files()->setRows(std::move(rows));
        });
}

void SpaceTools::FillFileTypes() {
    const std::int32_t mask = state_.View.AttributeMask;
    if (!completed_ || typesMask_ == mask) {
        return;
    }
    typesMask_ = mask;
    // The files listed belong to a type under the old filter, so they go at once instead of
    // standing beside the new totals.
    fileTypes_->FileTable()->Files()->setRows({});
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    jobs_->run<std::vector<FileTypeRow>>(
        [&state, &pool, mask](const std::atomic<bool>& stop) {
            return FileTypeRows(FileTypeTotals(state.Result.FileTable, mask, &pool, &stop));
        },
        [this](std::vector<FileTypeRow>& rows) {
            fileTypes_->Types()->setRows(std::move(rows));
            // The largest type's files are listed at once.
            fileTypes_->TypeTable()->selectRow(0);
        });
}

void SpaceTools::FillTypeFiles(const std::string& fileExt) {
    if (!completed_ || !typesMask_) {
        return;
    }
    // The mask of the totals is used and not the view's present one, so that the files listed are
    // those counted in the type's row.
    const std::int32_t mask = *typesMask_;
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    jobs_->run<std::vector<RankedFileRow>>(
        [&state, &pool, mask, fileExt](const std::atomic<bool>& stop) {
            // The view points into the job's own copy of fileExt, captured by value, and so stays
            // valid after the caller's string has gone.
            return LargestFileRows(state, pool, {mask, std::string_view(fileExt), std::nullopt},
                                   stop);
        },
        [this](std::vector<RankedFileRow>& rows) {
            fileTypes_->FileTable()->ShowSizeOrder();
            fileTypes_->FileTable()->Files()->setRows(std::move(rows));
        });
}

void SpaceTools::FillFileAges() {
    const std::int32_t mask = state_.View.AttributeMask;
    if (!completed_ || agesMask_ == mask) {
        return;
    }
    agesMask_ = mask;
    fileAges_->FileTable()->Files()->setRows({});
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    // The clock is read once and its value copied into the job, so that the totals and the rows'
    // spans are measured from the same moment.
    const LocalTime now = now_();
    using Rows = std::pair<std::vector<FileAgeRow>, std::vector<FileAgeRow>>;
    jobs_->run<Rows>(
        [&state, &pool, mask, now](const std::atomic<bool>& stop) {
            const FileAgeTotals totals =
                FileAgeTotalsOf(state.Result.FileTable, mask, now, &pool, &stop);
            return Rows{AgeRows(totals, now), YearRows(totals)};
        },
        [this](Rows& rows) {
            fileAges_->Ages()->setRows(std::move(rows.first));
            fileAges_->Years()->setRows(std::move(rows.second));
        });
}

void SpaceTools::FillSpanFiles(ChangeSpan changed) {
    // Without a mask no totals have been asked for since the last scan, so there is no span to
    // list files for.
    if (!completed_ || !agesMask_) {
        return;
    }
    const std::int32_t mask = *agesMask_;
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    jobs_->run<std::vector<RankedFileRow>>(
        [&state, &pool, mask, changed](const std::atomic<bool>& stop) {
            return LargestFileRows(state, pool, {mask, std::nullopt, changed}, stop);
        },
        [this](std::vector<RankedFileRow>& rows) {
            fileAges_->FileTable()->ShowSizeOrder();
            fileAges_->FileTable()->Files()->setRows(std::move(rows));
        });
}

void SpaceTools::FillTreemap() {
    // A hidden map is not drawn. mapRoot_ keeps the folder wanted, and ShowTreemap compares it
    // with the picture when the window opens.
    if (!completed_ || !treemap_->isVisible()) {
        return;
    }
    const QSize size = treemap_->Map()->size();
    const std::size_t root = mapRoot_;
    const std::uint64_t request = ++mapRequest_;
    // The size is remembered when asked for, so that sizeSettled does not start the same drawing
    // again while this one runs.
    mapAskedSize_ = size;
    std::vector<TreemapWindow::Step> trail;
    // This climbs from the folder to the top and puts each step in front of the last. For B inside
    // A inside the top folder T it meets B, A, T, and the trail reads T, A, B.
    for (QModelIndex node = tree_.TreeModel()->indexOfRecord(root); node.isValid();
         node = node.parent()) {
        trail.insert(trail.begin(), {node.data().toString(),
                                     static_cast<std::size_t>(tree_.TreeModel()->recordOf(node))});
    }
    treemap_->ShowTrail(trail);
    // A map of another folder first comes coarse, its levels at the top, while the whole one
    // is drawn; a map drawn again at another size keeps the last one meanwhile.
    const TreemapPicture* shown = treemap_->Map()->picture();
    DrawMapOf(root, size, request,
              shown == nullptr || shown->root != root ? CoarseMapNodes : AllMapNodes);
}

// Draws in up to two rounds. A coarse drawing that had to leave nodes out is shown first, and its
// completion calls this again without the limit, under the same request number.
void SpaceTools::DrawMapOf(std::size_t root, QSize size, std::uint64_t request,
                           std::size_t nodeLimit) {
    const ScanState& state = state_;
    ListingPool& pool = jobs_->Pool();
    // The job gets its own copy, as typeColours_ may be changed while the job runs.
    std::optional<TypeColours> colours = typeColours_;
    jobs_->run<MapDrawing>(
        [&state, &pool, root, size, request, colours, nodeLimit](const std::atomic<bool>& stop) {
            MapDrawing drawing;
            drawing.request = request;
            // The colours of the types take a pass over every file: a coarse map not yet
            // given them shows its files in the colour of the other types.
            static const TypeColours NotYetKnown;
            // The pass over the files is left to a full drawing, and is skipped once the colours
            // of this scan are known.
            if (!colours && nodeLimit == AllMapNodes) {
                drawing.colours = TypeColoursOf(
                    FileTypeTotals(state.Result.FileTable, AnyAttribute, &pool, &stop),
                    state.PieColors);
            }
            const TypeColours& used = colours           ? *colours
                                      : drawing.colours ? *drawing.colours
                                                        : NotYetKnown;
            drawing.picture = std::make_shared<const TreemapPicture>(
                DrawTreemap(state.Result, root, size, used, &stop, nodeLimit));
            return drawing;
        },
        [this, root, size](MapDrawing& drawing) {
            // The colours come from the whole file table and depend on neither the folder nor the
            // size, so they are kept even when the drawing they came with is out of date.
            if (drawing.colours) {
                typeColours_ = std::move(drawing.colours);
                treemap_->ShowLegend(*typeColours_);
            }
            if (drawing.request != mapRequest_) {
                // A map of the folder asked for, drawn for a size given up since (as a window
                // manager's placing of a new window changes it), shows while none of it does.
                const TreemapPicture* shown = treemap_->Map()->picture();
                // Say drawing 7 arrives after a new size has raised the request to 8. If both are
                // of the same folder and the map still shows another one, 7 is shown until 8
                // arrives; otherwise it is dropped.
                if (root == mapRoot_ && (shown == nullptr || shown->root != root)) {
                    treemap_->Map()->setPicture(std::move(drawing.picture));
                }
                // Returning here also keeps an outdated coarse map from starting a full drawing at
                // a size no longer wanted.
                return;
            }
            // This is read before the next line moves the picture away, after which the pointer is
            // null.
            const bool coarse = drawing.picture->tree.cut;
            treemap_->Map()->setPicture(std::move(drawing.picture));
            if (coarse) {
                DrawMapOf(root, size, mapRequest_, AllMapNodes);
            }
        });
}

void SpaceTools::ChooseInTree(std::size_t folderRecord, std::optional<std::size_t> fileRecord) {
    tree_.SelectFolder(folderRecord);
    if (fileRecord) {
        files_.SelectFile(*fileRecord);
    }
}

void SpaceTools::MapNodeClicked(std::size_t node) {
    const TreemapPicture* picture = treemap_->Map()->picture();
    if (picture == nullptr) {
        return;
    }
    const MapNode& clicked = picture->tree.nodes[node];
    treemap_->Map()->setMarked(static_cast<std::ptrdiff_t>(node));
    // Selecting the folder makes the tree report it to TreeShowed while ChooseInTree is still
    // running. The flag covers just that call, so a click marks a node without zooming the map to
    // its folder.
    choosingFromMap_ = true;
    if (clicked.folder) {
        ChooseInTree(clicked.id, std::nullopt);
    } else {
        // A parent is an index into the map's nodes, while an id is a record number. For a file
        // with id 42 whose parent is node 3 with id 7, folder record 7 and file record 42 are
        // chosen.
        ChooseInTree(picture->tree.nodes[clicked.parent].id, clicked.id);
    }
    choosingFromMap_ = false;
}

void SpaceTools::MapNodeDoubleClicked(std::size_t node) {
    const TreemapPicture* picture = treemap_->Map()->picture();
    if (picture == nullptr) {
        return;
    }
    // A file's folder is zoomed into, unless the map shows it already.
    if (const std::optional<std::size_t> folder = FolderToZoomInto(picture->tree, node)) {
        ZoomTo(*folder);
    }
}

void SpaceTools::ZoomTo(std::size_t record) {
    // The folder shown already needs no drawing, but with no picture yet even the same record is
    // drawn.
    if (record == mapRoot_ && treemap_->Map()->picture()) {
        return;
    }
    mapRoot_ = record;
    FillTreemap();
}

void SpaceTools::ZoomOut() {
    const QModelIndex above = tree_.TreeModel()->indexOfRecord(mapRoot_).parent();
    // The top folder has no valid parent, so zooming out stops there.
    if (above.isValid()) {
        ZoomTo(static_cast<std::size_t>(tree_.TreeModel()->recordOf(above)));
    }
}

void SpaceTools::TreeShowed(std::size_t record) {
    // A folder chosen on the map keeps the map as it is; one chosen in the tree is mapped.
    if (choosingFromMap_ || !completed_ || record == mapRoot_) {
        return;
    }
    mapRoot_ = record;
    FillTreemap();
}

QString SpaceTools::DescribeMapNode(const MapNode& node) const {
    const QString bytes = Utf8Text(FormatThousandsOrZero(node.bytes)) + QStringLiteral(" バイト");
    // The node's id is a record of the folder table or of the file table, depending on this flag,
    // and must not be looked up in the other.
    if (node.folder) {
        return ShownName(Utf8Text(state_.Result.FolderTable.path(node.id))) + QChar('\n') + bytes;
    }
    return ShownName(Utf8Text(state_.Result.FileTable.fileFolder(node.id)) + QChar('\\') +
                     Utf8Text(state_.Result.FileTable.field(node.id, FileField::FileName))) +
           QChar('\n') + bytes;
}

void SpaceTools::ShowDuplicates() {
    BringUp(*duplicates_);
    // Results, or a search under way, are kept when the window is closed and opened again, as a
    // search has to read the files' contents.
    if (!duplicatesSearched_) {
        SearchDuplicates();
    }
}

// The search runs in three stages: a table job gathers candidates, duplicateSearch_ reads the
// files, and its finished signal starts another table job that makes the rows. The request number
// is checked after both table jobs.
void SpaceTools::SearchDuplicates() {
    if (!completed_) {
        return;
    }
    // The order matters: StopDuplicates raises the number that is copied below and clears the flag
    // that is set on the next line.
    StopDuplicates();
    duplicatesSearched_ = true;
    duplicates_->ShowSearching(0, 0, 0, 0);
    const std::uint64_t request = duplicatesRequest_;
    const ScanState& state = state_;
    using Candidates = std::shared_ptr<const DuplicateCandidates>;
    jobs_->run<Candidates>(
        [&state](const std::atomic<bool>& stop) {
            return std::make_shared<const DuplicateCandidates>(
                DuplicateCandidates::Of(state.Result, stop));
        },
        [this, request](Candidates& candidates) {
            // If a stop has raised the number from 5 to 6 while the candidates were gathered, the
            // reading of files is not begun.
            if (request == duplicatesRequest_) {
                duplicateSearch_->Start(std::move(candidates));
            }
        });
}

void SpaceTools::StopDuplicates() {
    // Stop ends the reading of files, while the raised number takes care of table jobs already
    // running, whose results then no longer match.
    ++duplicatesRequest_;
    duplicateSearch_->Stop();
    duplicatesSearched_ = false;
}

}  // namespace qelm
