/*
 * Lets the user pick a file from folder listings that are read in the background. Opening the
 * dialog, going up, typing a path and entering an entry all start a numbered reading, and its
 * result comes back on the window thread, where a reading overtaken by a later one is dropped. A
 * reading that opened its folder replaces the folder and the listing, from which the filtered list
 * is rebuilt. Names typed or double-clicked are judged against that listing, which leads to
 * another reading, a warning, or the chosen file and the end of the dialog. Paths are kept as
 * bytes and become text only for widgets and callers.
 */
#include "views/desktop/FileChooserDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <cerrno>
#include <exception>
#include <utility>

#include "platform/SystemError.h"
#include "viewlogic/RealPlace.h"
#include "views/desktop/DetachedQueries.h"
#include "views/desktop/FileNameIconProvider.h"
#include "views/desktop/GuardedHandler.h"
#include "views/models/Utf8Text.h"

namespace qelm {

namespace {

QString TextOf(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string BytesOf(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// The toolkit's own file dialog text, in the user's language where its translation is loaded.
QString DialogText(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

/// A warning over `owner` with the dialog's title, its text never read as markup; true when
/// `buttons` held Yes and it was pressed.
bool Warn(QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons,
          QMessageBox::StandardButton byDefault) {
    QMessageBox box(QMessageBox::Warning, owner->windowTitle(), text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault);
    // Ok, No and a box closed without an answer all give false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

/// What a reading asked and what it found.
struct FileChooserDialog::Reading {
    // Compared with readings_ when the answer comes, to tell the latest reading from those
    // overtaken.
    std::uint64_t number = 0;
    std::string folder;
    std::string entry;
    bool entryMayBeFile = false;
    std::string nameThen;
    std::vector<ChooserEntry> entries;
    ListingOutcome outcome;
    std::exception_ptr failure;
};

FileChooserDialog::FileChooserDialog(FileSystem& files, const FileNameIconProvider& icons,
                                     QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), files_(files), icons_(icons) {
    // A child of the dialog, so the answers still to come are dropped with it and none is handled
    // by a dialog that is gone.
    queries_ = new DetachedQueries(this);
    setSizeGripEnabled(true);

    folderLabel_ = new QLabel(DialogText("Look in:"), this);
    folderText_ = new QLineEdit(this);
    folderText_->setObjectName(QStringLiteral("folderText"));
    folderText_->setReadOnly(true);
    folderLabel_->setBuddy(folderText_);
    upButton_ = new QToolButton(this);
    upButton_->setObjectName(QStringLiteral("upButton"));
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton_->setToolTip(DialogText("Parent Directory"));
    upButton_->setAutoRaise(true);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("entries"));
    list_->setUniformItemSizes(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);

    nameLabel_ = new QLabel(DialogText("File &name:"), this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("fileName"));
    nameLabel_->setBuddy(nameEdit_);
    filterLabel_ = new QLabel(DialogText("Files of type:"), this);
    filterBox_ = new QComboBox(this);
    filterBox_->setObjectName(QStringLiteral("fileType"));
    filterLabel_->setBuddy(filterBox_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    acceptButton_ = buttons->addButton(QDialogButtonBox::Save);
    cancelButton_ = buttons->addButton(QDialogButtonBox::Cancel);
    // Enter in the name box presses this button, which is how typed text gets to acceptPressed().
    acceptButton_->setDefault(true);

    auto* grid = new QGridLayout(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderText_, 1);
    folderRow->addWidget(upButton_);
    grid->addWidget(folderLabel_, 0, 0);
    grid->addLayout(folderRow, 0, 1, 1, 2);
    grid->addWidget(list_, 1, 0, 1, 3);
    grid->addWidget(status_, 2, 0, 1, 3);
    grid->addWidget(nameLabel_, 3, 0);
    grid->addWidget(nameEdit_, 3, 1);
    grid->addWidget(filterLabel_, 4, 0);
    grid->addWidget(filterBox_, 4, 1);
    grid->addWidget(buttons, 3, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    resize(560, 360);
    nameEdit_->setFocus();

    // Makes a slot that runs a member handler through RunGuarded(), since an exception must not
    // leave a slot and pass through Qt's event loop.
    const auto guarded = [this](void (FileChooserDialog::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(acceptButton_, &QPushButton::clicked, this, guarded(&FileChooserDialog::acceptPressed));
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(upButton_, &QToolButton::clicked, this, [this] {
        // folder_ is not changed here but when the parent has been read, so a parent that cannot
        // be opened leaves the present folder shown.
        RunGuarded(this, [this] { read(ParentFolder(folder_), {}, false, false, {}); });
    });
    connect(filterBox_, &QComboBox::currentIndexChanged, this,
            guarded(&FileChooserDialog::showListing));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        RunGuarded(this, [this, item] { entryClicked(item); });
    });
    // Arrow keys move the current item without a click, and a click on the item already current
    // does not change it, so both signals are needed.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        RunGuarded(this, [this, item] { entryClicked(item); });
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        RunGuarded(this, [this, item] { entryDoubleClicked(item); });
    });
    // Comes last because it sets the text and icon of the accept button made above.
    setMode(ChooserMode::Save);
}

// The readings still running answer nobody: their queries go with the dialog.
FileChooserDialog::~FileChooserDialog() = default;

void FileChooserDialog::setMode(ChooserMode mode) {
    mode_ = mode;
    const bool saving = mode == ChooserMode::Save;
    setWindowTitle(DialogText(saving ? "Save As" : "Open"));
    acceptButton_->setText(DialogText(saving ? "&Save" : "&Open"));
    acceptButton_->setIcon(
        style()->standardIcon(saving ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton));
}

void FileChooserDialog::setNameFilters(const QStringList& filters) {
    // Set before the list is shown again, since showListing() uses the index of the filter box as
    // an index into these filters.
    nameFilters_ = filters;
    // Emptying and filling the box changes its index each time; with the signals held back, the
    // list is rebuilt once, by the call below.
    const QSignalBlocker quiet(filterBox_);
    filterBox_->clear();
    filterBox_->addItems(filters);
    showListing();
}

void FileChooserDialog::setDirectory(const QString& folder) {
    const std::string clean = CleanPath(BytesOf(folder));
    // The same folder keeps its listing. Another one starts unlisted, so a name typed before it is
    // read waits for the reading instead of being judged by the old entries.
    if (clean != folder_) {
        folder_ = clean;
        listed_ = false;
        listing_.clear();
        showListing();
    }
}

QString FileChooserDialog::directory() const {
    return TextOf(folder_);
}

void FileChooserDialog::selectFile(const QString& file) {
    if (file.startsWith(u'/')) {
        const TypedPlace place = ReadTypedText(folder_, BytesOf(file), {});
        setDirectory(TextOf(place.folder));
        nameEdit_->setText(TextOf(place.name));
    } else {
        nameEdit_->setText(file);
    }
}

QString FileChooserDialog::selectedFile() const {
    return !chosen_.isEmpty() ? chosen_ : TextOf(JoinedPath(folder_, BytesOf(nameEdit_->text())));
}

QStringList FileChooserDialog::shownNames() const {
    QStringList names;
    for (const ChooserEntry& entry : shown_) {
        names.push_back(TextOf(entry.name));
    }
    return names;
}

void FileChooserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Otherwise selectedFile() would go on giving the file of an earlier opening instead of the
    // name in the box.
    chosen_.clear();
    nameEdit_->setFocus();
    RunGuarded(this, [this] { read(folder_, {}, false, false, {}); });
}

// Starts a reading and returns at once; readingCame() takes the result. With an empty `entry` the
// folder itself is read, while folder "/a" with entry "b" reads "/a/b". The folder shown, its
// listing and the name box stay as they are until then.
void FileChooserDialog::read(const std::string& folder, const std::string& entry, bool followEntry,
                             bool entryMayBeFile, const std::string& nameThen) {
    auto reading = std::make_shared<Reading>();
    // Raising the count makes every reading still under way out of date: if 4 is running and 5 is
    // asked for, the answer to 4 is dropped when it comes.
    reading->number = ++readings_;
    reading->folder = folder;
    reading->entry = entry;
    reading->entryMayBeFile = entryMayBeFile;
    reading->nameThen = nameThen;
    const std::string path = entry.empty() ? folder : JoinedPath(folder, entry);
    showStatus(QStringLiteral("読み込んでいます: ") + ShownName(TextOf(path)));
    // A folder that never answers holds one thread however often it is asked for.
    queries_->ask<std::shared_ptr<Reading>>(
        {"chooser", path},
        [&files = files_, reading, followEntry]() {
            // The thread fills a copy of its own, so `reading` is never written there and can
            // still stand in below when the query fails.
            auto found = std::make_shared<Reading>(*reading);
            found->outcome =
                files.listKinds({found->folder, found->entry, followEntry},
                                [&](std::string_view name, EntryKind kind) {
                                    found->entries.push_back({std::string(name), kind});
                                });
            return found;
        },
        [this, reading](std::shared_ptr<Reading> found, std::exception_ptr failure) {
            // No result means the query raised or its thread could not be started. The request
            // then carries the failure, and its number still tells whether anyone waits for it.
            if (!found) {
                found = reading;
                found->failure = failure;
            }
            RunGuarded(this, [this, &found] { readingCame(*found); });
        });
}

// Shows a finished reading, or reports why there is none. It runs inside RunGuarded(), which
// receives a failure raised again here.
void FileChooserDialog::readingCame(const Reading& reading) {
    if (reading.number != readings_) {
        return;  // the user went on meanwhile
    }
    // Looked at only after the number, so the failure of a reading the user has left behind does
    // not disturb them.
    if (reading.failure) {
        std::rethrow_exception(reading.failure);
    }
    const ListingOutcome& outcome = reading.outcome;
    if (outcome.fault == ListingFault::CannotOpen) {
        // The entry tried as a folder is none, so it is taken as the file meant. It counts as
        // existing, and so saving to it asks before replacing.
        if (outcome.error == ENOTDIR && reading.entryMayBeFile) {
            showStatus({});
            chooseFile(reading.folder, reading.entry, true);
            return;
        }
        const std::string path =
            reading.entry.empty() ? reading.folder : JoinedPath(reading.folder, reading.entry);
        // folder_ and listing_ are untouched on this path, so the user can go on in the folder
        // they were in.
        showStatus(ShownName(TextOf(path)) + QStringLiteral(" を読めません: ") +
                   QString::fromStdString(SystemErrorText(outcome.error)));
        return;
    }
    // From here the folder was opened. If reading broke off later, the entries that did come are
    // still shown, with the error in the status line.
    folder_ = reading.entry.empty() ? reading.folder : JoinedPath(reading.folder, reading.entry);
    listing_ = reading.entries;
    listed_ = true;
    showStatus(outcome.fault == ListingFault::None
                   ? QString()
                   : QStringLiteral("一部を読めません: ") +
                         QString::fromStdString(SystemErrorText(outcome.error)));
    // The name that led into an entry has done its work. A reading without an entry, such as the
    // first one or the way up, keeps the name, so an offered name can be saved in another folder.
    if (!reading.entry.empty()) {
        nameEdit_->clear();
    }
    showListing();
    // Has to follow the changes above, because chooseHere() judges the name by folder_ and
    // listing_.
    if (!reading.nameThen.empty()) {
        chooseHere(reading.nameThen);
    }
}

void FileChooserDialog::acceptPressed() {
    // Enter in the list chooses the entry it is on, a folder to go into as well.
    if (QListWidgetItem* item = list_->currentItem(); item != nullptr && list_->hasFocus()) {
        entryDoubleClicked(item);
        return;
    }
    chooseTyped(nameEdit_->text());
}

void FileChooserDialog::chooseTyped(const QString& text) {
    if (text.isEmpty()) {
        // Enter on a folder chosen in the list goes into it.
        if (QListWidgetItem* item = list_->currentItem(); item != nullptr && item->isSelected()) {
            entryDoubleClicked(item);
        }
        return;
    }
    const TypedPlace place =
        ReadTypedText(folder_, BytesOf(text), qEnvironmentVariable("HOME").toStdString());
    // Text that names only a folder moves the dialog there and chooses nothing.
    if (place.name.empty()) {
        read(place.folder, {}, false, false, {});
    } else if (place.folder == folder_ && listed_) {
        // The listing at hand already tells whether the name exists, so the folder is not read
        // again.
        chooseHere(place.name);
    } else {
        // Another folder, or this one before its listing came: chosen once it is read.
        read(place.folder, {}, false, false, place.name);
    }
}

// Acts on a name as the listing, the default suffix and the mode decide. No entry is looked at on
// disk here, so a mount that does not answer cannot block the window thread.
void FileChooserDialog::chooseHere(const std::string& name) {
    const Choice choice = ChoiceOf(listing_, name, BytesOf(defaultSuffix_), mode_);
    switch (choice.step) {
        // An entry to be entered outright is not followed as a link, and failing to open it is
        // shown as an error, not taken for a file.
        case ChoiceStep::Enter:
            read(folder_, choice.name, false, false, {});
            break;
        // Only trying tells whether this entry is a folder. For a link to a plain file, the
        // reading fails with ENOTDIR and readingCame() passes the name to chooseFile().
        case ChoiceStep::TryEnter:
            read(folder_, choice.name, true, true, {});
            break;
        // The dialog stays open with the name box as it was, so the name can be corrected.
        case ChoiceStep::Missing:
            Warn(this,
                 DialogText("%1\nFile not found.\nPlease verify the correct file name was given.")
                     .arg(TextOf(choice.name)),
                 QMessageBox::Ok, QMessageBox::Ok);
            break;
        case ChoiceStep::Choose:
            chooseFile(folder_, choice.name, choice.exists);
            break;
    }
}

void FileChooserDialog::chooseFile(const std::string& folder, const std::string& name,
                                   bool exists) {
    // No is the default button, so a hasty Enter replaces nothing; the dialog then stays open for
    // another name.
    if (mode_ == ChooserMode::Save && exists &&
        !Warn(this, DialogText("%1 already exists.\nDo you want to replace it?").arg(TextOf(name)),
              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)) {
        return;
    }
    // Set before accept(), whose signals may lead the caller straight to selectedFile().
    chosen_ = TextOf(JoinedPath(folder, name));
    accept();
}

// Rebuilds the list from listing_ without reading anything, so a change of filter takes effect at
// once. Row i of the list is shown_[i]; the click handlers depend on that, so the two must be
// filled together and in the same order.
void FileChooserDialog::showListing() {
    folderText_->setText(ShownName(TextOf(folder_)));
    // The index is -1 while no filters are set, and the pattern "*" is used then.
    const int filter = filterBox_->currentIndex();
    shown_ = ShownEntries(listing_, filter >= 0 ? FilterPatterns(BytesOf(nameFilters_.at(filter)))
                                                : std::vector<std::string>{"*"});
    // Refilling is no choice of the user's, so it must not reach entryClicked() and change the
    // name box.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const ChooserEntry& entry : shown_) {
        // Kinds other than Folder and Link, Other among them, get the file icon. A link has its
        // own, since the listing does not tell what it leads to.
        const QIcon icon =
            entry.kind == EntryKind::Folder ? icons_.icon(FileNameIconProvider::Folder)
            : entry.kind == EntryKind::Link ? icons_.linkIcon()
                                            : icons_.icon(FileNameIconProvider::File);
        // This text is for display; the handlers take the real name from shown_ by the row.
        list_->addItem(new QListWidgetItem(icon, ShownName(TextOf(entry.name))));
    }
}

void FileChooserDialog::entryClicked(QListWidgetItem* item) {
    // The item is null when the list loses its current item; the row -1 then ends the handler
    // below.
    const int row = item != nullptr ? list_->row(item) : -1;
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) {
        return;
    }
    const ChooserEntry& entry = shown_[static_cast<std::size_t>(row)];
    // A folder or link leaves the name box alone, so a name already typed survives while the user
    // moves through folders. A link may lead to a folder, which is known only once it is tried.
    if (entry.kind == EntryKind::File || entry.kind == EntryKind::Other) {
        nameEdit_->setText(TextOf(entry.name));
    }
}

void FileChooserDialog::entryDoubleClicked(QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row >= 0 && static_cast<std::size_t>(row) < shown_.size()) {
        // Goes the same way as a typed name, so entering folders, trying links and asking before
        // replacing work alike for both.
        chooseHere(shown_[static_cast<std::size_t>(row)].name);
    }
}

void FileChooserDialog::showStatus(const QString& text) {
    status_->setText(text);
    // Hidden when empty, so that the label takes no room in the layout.
    status_->setVisible(!text.isEmpty());
}

}  // namespace qelm
