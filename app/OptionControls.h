#pragma once

#include <array>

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
};

/// Reads the main window's options into the scan state when a command starts: the attribute
/// boxes into `AttributeMask`, the sort order into `SortColumn` and the options menu's items
/// into `Choices`; and disables, while a command runs, the controls that would change them or
/// start another command.
class OptionControls {
  public:
    /// The options of `controls`, read into `state`.
    OptionControls(const OptionControlSet& controls, ScanState& state);

    /// Reads `AttributeMask` and `SortColumn` from the option controls and `Choices` from the
    /// options menu.
    void Read();

    /// Enables or disables, in their order, the controls a display disables while it runs,
    /// and `BtnFSave` too `withSave`.
    void SetEnabled(bool enabled, bool withSave);

    /// The position of `UpDown1`, the percentage of the capacity pie.
    int Percentage() const;

  private:
    const OptionControlSet controls_;
    ScanState& state_;
};

}  // namespace qelm
