/*
 * Copies the window's options into the scan state and switches the option controls on and off
 * together. Read takes the values as they are at the call, so a later change waits for the next
 * Read. The same holds for new patterns, which stay in exclusions_ until then.
 */
#include "app/OptionControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <vector>

#include "views/widgets/UpDown.h"

namespace qelm {

OptionControls::OptionControls(const OptionControlSet& controls, ScanState& state)
    : controls_(controls), state_(state) {}

void OptionControls::Read() {
    std::array<bool, AttributeBoxes.size()> ticked{};
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        ticked[i] = controls_.attributeBoxes[i]->isChecked();
    }
    state_.View.AttributeMask = AttributeMaskOf(ticked);
    state_.View.SortColumn = SortColumnOfItem(controls_.sortOrder->currentIndex());
    for (std::size_t i = 0; i < controls_.choiceItems.size(); ++i) {
        // The member pointer picks the field of Choices to set, so choiceItems must be in the
        // order of ScanChoiceItems.
        state_.Run.Choices.*ScanChoiceItems[i].choice = controls_.choiceItems[i]->isChecked();
    }
    // A copy, so the patterns remain here for later reads.
    state_.Run.Choices.exclusions = exclusions_;
}

void OptionControls::SetEnabled(bool enabled, bool withSave) {
    std::vector<QWidget*> controls = {controls_.start, controls_.driveSelector,
                                      controls_.sortOrder};
    controls.insert(controls.end(), controls_.attributeBoxes.begin(),
                    controls_.attributeBoxes.end());
    controls.push_back(controls_.percentage);
    if (withSave) {
        // Second place, right after the start button and before the drive selector.
        controls.insert(controls.begin() + 1, controls_.save);
    }
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
    }
    // Menu items are actions, not widgets, and need their own pass.
    for (QAction* item : controls_.choiceItems) {
        item->setEnabled(enabled);
    }
    controls_.exclusionsItem->setEnabled(enabled);
}

int OptionControls::Percentage() const {
    return controls_.percentage->position();
}

}  // namespace qelm
