#pragma once

#include <array>
#include <utility>

#include "engine/ScanOptions.h"
#include "engine/ScanState.h"

class QAction;
class QCheckBox;
class QComboBox;
class QWidget;

namespace qelm {

class UpDown;

/// The main window's controls that a command reads its options from, and those it disables
/// while it runs.
struct OptionControlSet {
    QWidget* start;                                                // BtnStart
    QWidget* save;                                                 // BtnFSave
    QWidget* driveSelector;                                        // DriveComboBox1
    std::array<QCheckBox*, AttributeBoxes.size()> attributeBoxes;  // CheckBox1 to CheckBox4
    QComboBox* sortOrder;                                          // ComboBox1
    UpDown* percentage;                                            // UpDown1
    std::array<QAction*, ScanChoiceItems.size()> choiceItems;      // the options menu's items
    QAction* exclusionsItem;  // the options menu's item of the patterns of what to leave out
};

/// Reads the main window's options into the scan state when a command starts: the attribute
/// boxes into `AttributeMask`, the sort order into `SortColumn` and the options menu's items
/// and the patterns of what to leave out into `Choices`; and disables, while a command runs,
/// the controls that would change them or start another command. The patterns hold for the
/// rest of the run; there are none at first.
class OptionControls {
  public:
    /// The options of `controls`, read into `state`.
    OptionControls(const OptionControlSet& controls, ScanState& state);

    /// Reads `AttributeMask` and `SortColumn` from the option controls and `Choices` from the
    /// options menu and the patterns.
    void Read();

    /// The patterns of what a scan leaves out, which the next display reads.
    const ExclusionPatterns& Exclusions() const { return exclusions_; }
    void SetExclusions(ExclusionPatterns exclusions) { exclusions_ = std::move(exclusions); }

    /// Enables or disables, in their order, the controls a display disables while it runs,
    /// and `BtnFSave` too `withSave`.
    void SetEnabled(bool enabled, bool withSave);

    /// The position of `UpDown1`, the percentage of the capacity pie.
    int Percentage() const;

  private:
    const OptionControlSet controls_;
    ScanState& state_;
    ExclusionPatterns exclusions_;
};

}  // namespace qelm
