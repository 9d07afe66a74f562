/*
 * Keeps a drive selector, a pie and a block of labels in step with two kinds of slow query, the
 * list of drives and one drive's space, without blocking the window. A press or key on the
 * selector starts a listing, whose answer refills the selector. A choice goes out as `changed`,
 * and DriveComboBox1Change then blanks the amounts and asks for the space, which takeAnswer shows
 * and reports through `answered`. Queries can overlap and finish in any order, so `waitingFor_`
 * decides which answer may be shown, while `listing_` and `asking_` prevent a second query for
 * what is already out.
 */
#include "app/DrivePanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>

#include "app/DrivePanelText.h"
#include "engine/ColourValues.h"
#include "views/desktop/GuardedHandler.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/Controls.h"
#include "views/widgets/PieChart.h"

namespace qelm {

DrivePanel::DrivePanel(QWidget& client, Drives& drives) : QObject(&client), drives_(drives) {
    chart1_ = MakeControl<PieChart>(&client, "Chart1", RectOf(Design::Chart1));
    SetUpMainWindowPie(*chart1_, QStringLiteral("ディスク情報"), ColourValue::DiskPieBackground);
    PieLegend topLegend;
    topLegend.place = LegendPlace::Top;
    topLegend.colourBoxWidth = 0;
    topLegend.topPosition = 0;
    chart1_->setLegend(topLegend);
    chart1_->setDepthPercent(25);

    driveComboBox1_ =
        MakeControl<QComboBox>(&client, "DriveComboBox1", RectOf(Design::DriveComboBox1));
    driveComboBox1_->setFocusPolicy(Qt::ClickFocus);
    driveComboBox1_->installEventFilter(this);
    // `activated` comes from the user's choice only, so setting the index in code, as
    // SelectDriveHolding does, does not emit `changed`; the panel follows once
    // DriveComboBox1Change is called.
    connect(driveComboBox1_, &QComboBox::activated, this, &DrivePanel::changed);

    panel1_ = MakePanel(&client, "Panel1", RectOf(Design::Panel1));
    const auto line = [&](const char* name, int row) {
        return MakeLabel(panel1_, name, {Design::DriveLineLeft, Design::DriveLineTops[row]});
    };
    label1_ = line("Label1", 0);
    amounts_[0] = line("Label2", 1);
    amounts_[1] = line("Label3", 2);
    amounts_[2] = line("Label4", 3);
    const char* const captionNames[] = {"Label13", "Label14", "Label15"};
    const QString captionTexts[] = {QStringLiteral("全ディスク領域"),
                                    QStringLiteral("使用ディスク領域"),
                                    QStringLiteral("使用可能ディスク領域")};
    // Row 0 holds the drive's name, so amount i and its caption share row i + 1.
    for (std::size_t i = 0; i < 3; ++i) {
        captions_[i] =
            MakeLabel(panel1_, captionNames[i],
                      {Design::DriveCaptionLeft, Design::DriveLineTops[i + 1]}, captionTexts[i]);
    }
}

void DrivePanel::ListDrives(std::function<void()> listed) {
    if (listing_) {
        return;
    }
    // The query captures this reference instead of the panel, because the listing may still be
    // running when the panel is destroyed.
    Drives& drives = drives_;
    queries_.ask<std::vector<Drive>>(
        {"drives", ""}, [&drives] { return drives.list(); },
        [this, listed = std::move(listed)](std::vector<Drive> list, std::exception_ptr failure) {
            // Cleared ahead of the guarded part, so a listing that failed or came to a disabled
            // selector does not block the next one.
            listing_ = false;
            RunGuarded(driveComboBox1_->window(), [&] {
                if (failure) {
                    std::rethrow_exception(failure);
                }
                // The selector is disabled while a command runs, which must keep its drive.
                if (driveComboBox1_->isEnabled()) {
                    FillSelector(std::move(list));
                    listed();
                }
            });
        });
    listing_ = true;  // once the listing is out
}

void DrivePanel::FillSelector(std::vector<Drive> drives) {
    if (drives == driveList_) {
        return;  // the list may be open: it stays as it is
    }
    // The pointer leads into `driveList_`, so the letter is copied out before the list is
    // replaced.
    const Drive* selected = SelectedDrive();
    const char letter = selected != nullptr ? selected->letter : '\0';
    driveList_ = std::move(drives);
    const QSignalBlocker quiet(driveComboBox1_);
    driveComboBox1_->clear();
    int index = -1;
    for (std::size_t i = 0; i < driveList_.size(); ++i) {
        // A mount point's path is shown as a name is; the drive's text stays its own.
        driveComboBox1_->addItem(ShownName(QString::fromStdString(driveList_[i].itemText)),
                                 static_cast<int>(i));
        // The selection follows the letter, not the position: with D selected, a new list C, D, E
        // gives index 1, and a list C, E leaves -1, which selects nothing.
        index = driveList_[i].letter == letter ? static_cast<int>(i) : index;
    }
    // The list is as wide as its longest item, also where that is wider than the selector.
    driveComboBox1_->view()->setMinimumWidth(driveComboBox1_->view()->sizeHintForColumn(0));
    // Needed for -1 too, since Qt makes the first item added to an empty combo box the current
    // one.
    driveComboBox1_->setCurrentIndex(index);
}

void DrivePanel::SelectDriveHolding(const std::string& folder) {
    driveComboBox1_->setCurrentIndex(DriveHoldingFolder(driveList_, folder));
}

// The item's data is its index in `driveList_`, and it is invalid when nothing is selected. The
// pointer returned holds only until FillSelector next replaces the list, so callers copy what they
// need for longer.
const Drive* DrivePanel::SelectedDrive() const {
    const QVariant index = driveComboBox1_->currentData();
    return index.isValid() ? &driveList_.at(index.toUInt()) : nullptr;
}

QString DrivePanel::DriveText() const {
    const Drive* drive = SelectedDrive();
    return drive != nullptr ? QString::fromStdString(drive->itemText) : QString();
}

void DrivePanel::DriveComboBox1Change() {
    SetLabelText(*label1_, driveComboBox1_->currentText());
    const Drive* drive = SelectedDrive();
    if (drive == nullptr) {
        waitingFor_.reset();
        ShowSpace(std::nullopt);
        emit answered(false);
        return;
    }
    // Set before the check for a query already out, so that the earlier query's answer is
    // accepted. Choosing A, then B, then A again asks A once, and that one answer fills the panel.
    waitingFor_ = *drive;
    ShowWaiting();
    // While a query of this drive is out, its answer serves: a drive that does not answer
    // holds one thread, however often it is chosen.
    if (asking_.contains(drive->location)) {
        return;
    }
    // The answer carries its own copy of the drive, as the list may have been replaced by the time
    // it comes.
    queries_.ask<std::optional<DriveSpace>>(
        {"space", drive->location}, drives_.spaceQuery(*drive),
        [this, asked = *drive](std::optional<DriveSpace> space, std::exception_ptr failure) {
            RunGuarded(driveComboBox1_->window(), [&] { takeAnswer(asked, space, failure); });
        });
    asking_.insert(drive->location);
}

void DrivePanel::takeAnswer(const Drive& asked, const std::optional<DriveSpace>& space,
                            std::exception_ptr failure) {
    // Done for dropped answers as well, or that location could not be asked again.
    asking_.erase(asked.location);
    if (!waitingFor_ || waitingFor_->letter != asked.letter ||
        waitingFor_->location != asked.location) {
        return;  // the answer for a drive that is no longer selected
    }
    // The wait ends before `answered` is emitted, so its receivers find waitingForAnswer() false.
    waitingFor_.reset();
    if (failure) {
        ShowSpace(std::nullopt);
        emit answered(false);
        // Raised last, when the panel and the receivers of `answered` are already up to date;
        // RunGuarded around this call takes it.
        std::rethrow_exception(failure);
    }
    ShowSpace(space);
    emit answered(space.has_value());
}

void DrivePanel::ShowSpace(const std::optional<DriveSpace>& space) {
    std::int64_t used = 0;
    std::int64_t free = 0;
    space_ = space;
    if (!space) {
        for (QLabel* amount : amounts_) {
            SetLabelText(*amount, ByteAmountText(0));
        }
        // Any positive amount beside a free amount of 0 fills the circle. The 100 reaches only the
        // pie: the labels say zero and UsedBytes() stays -1.
        used = 100;  // the pie shows a drive that does not answer as full
    } else {
        used = space->used;
        free = space->free;
        SetLabelText(*amounts_[0], ByteAmountText(space->total));
        SetLabelText(*amounts_[1], ByteAmountText(used));
        SetLabelText(*amounts_[2], ByteAmountText(free));
    }
    ShowUsedAndFree(*chart1_, static_cast<double>(used), ColourValue::Lime,
                    static_cast<double>(free), ColourValue::Fuchsia);
    // The two slices leave out what is kept for the administrator; the tip says how much.
    const std::int64_t reserved = space ? space->reserved() : 0;
    SetToolTip(reserved > 0 ? QString::fromStdString(ReservedSpaceText(reserved)) : QString());
}

// Drops the previous drive's space, so UsedBytes() gives -1 during the wait. Blank amounts tell
// waiting apart from a drive without an answer, which shows zeros.
void DrivePanel::ShowWaiting() {
    space_.reset();
    for (QLabel* amount : amounts_) {
        SetLabelText(*amount, QString());
    }
    chart1_->clear();
    SetToolTip(QStringLiteral("ドライブの応答を待っています"));
}

void DrivePanel::SetToolTip(const QString& text) {
    panel1_->setToolTip(text);
    chart1_->setToolTip(text);
}

// The amount is measured on a fixed 14-digit sample, so the layout does not depend on the drive
// selected.
PanelTextWidths DrivePanel::TextWidths() const {
    const QFontMetrics metrics(panel1_->font());
    PanelTextWidths widths;
    // Drives up to about 90 TiB.
    widths.amount =
        metrics.horizontalAdvance(QString::fromStdString(ByteAmountText(99'999'999'999'999)));
    for (const QLabel* caption : captions_) {
        widths.caption = std::max(widths.caption, metrics.horizontalAdvance(caption->text()));
    }
    return widths;
}

void DrivePanel::Fit(const PanelFit& fit) {
    for (std::size_t i = 0; i < 3; ++i) {
        amounts_[i]->move(fit.amountLeft, fit.amountTops[i]);
        captions_[i]->move(fit.captionLeft, fit.captionTops[i]);
    }
    chart1_->resize(fit.drivePanelWidth, fit.diskPieHeight);
    panel1_->setGeometry(panel1_->x(), fit.drivePanelTop, fit.drivePanelWidth,
                         fit.drivePanelHeight);
    // The shift is added to the selector's present position, so it adds up over repeated calls,
    // while the labels and the panel get absolute places.
    driveComboBox1_->move(driveComboBox1_->x() + fit.optionsShift, driveComboBox1_->y());
}

// The event is passed on, so the selector opens or steps at once with the old list, and the new
// one arrives later.
bool DrivePanel::eventFilter(QObject* watched, QEvent* event) {
    const bool opening =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    if (watched == driveComboBox1_ && opening && driveComboBox1_->isEnabled()) {
        ListDrives([this] {
            // FillSelector silences the selector, so a lost selection has to be announced here.
            if (driveComboBox1_->currentIndex() < 0) {
                emit changed();  // the drive shown went away: the panel says so
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qelm
