#pragma once

#include <QIcon>
#include <cstddef>
#include <memory>
#include <optional>

#include "engine/ScanState.h"
#include "viewlogic/FileRanking.h"
#include "viewlogic/NameSearch.h"
#include "viewlogic/RealPlace.h"
#include "views/models/TableModelBase.h"

namespace qelm {

/// What a search by name found, in the order it is to be shown, with the index of the files'
/// folders; made on the pool and taken whole by the model.
struct NameFindings {
    NameKinds kinds = NameKinds::FilesAndFolders;  // what was looked for
    NameSearchResult result;
    std::shared_ptr<const FileFolderIndex> fileFolders;
};

/// The files and folders a search by name found: name, size, date and the folder they are in,
/// their texts read from the tables of the scan when shown. It shows the first ShownRows of
/// them, in the order they come.
class FoundNamesModel : public TableModelBase {
    Q_OBJECT

  public:
    enum Column { Name, Size, Date, Folder, Columns };

    /// The most rows shown; the counts and bytes tell of all that was found.
    static constexpr std::size_t ShownRows = 100000;

    /// A model of what is found in `scan`'s tables, which must stay as they are while it shows
    /// findings.
    explicit FoundNamesModel(const ScanResult& scan, QObject* parent = nullptr);

    /// Shows `findings`; none: nothing.
    void setFindings(std::shared_ptr<const NameFindings> findings);

    const NameFindings* findings() const { return findings_.get(); }

    /// The file or folder shown at `row`.
    FoundName foundAt(int row) const;

    /// The folder record of the folder at `row`, or of the folder that holds the file there.
    std::size_t folderRecordAt(int row) const;

    /// Where the file or folder at `row` is on the disk, for the real places' menu.
    PlaceOnDisk placeAt(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    int rows() const override;
    QString text(FoundName found, int column) const;

    const ScanResult& scan_;
    std::shared_ptr<const NameFindings> findings_;
    QIcon folderIcon_;
    QIcon fileIcon_;
};

}  // namespace qelm
