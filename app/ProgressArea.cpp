/*
 * Drives the widgets a long command reports through, which it holds by reference and does not own.
 * Start sets the whole area up, the bar and counters then move while the work runs, and End takes
 * down the bar and the stop button. The status line outlives End, so a command can still put its
 * outcome there with SetStatus.
 */
#include "app/ProgressArea.h"

#include <QLabel>
#include <QProgressBar>
#include <cstdint>

#include "engine/ColourValues.h"
#include "views/models/Utf8Text.h"
#include "views/widgets/ColorValue.h"
#include "views/widgets/Controls.h"
#include "views/widgets/CounterCanvas.h"

namespace qelm {

namespace {

// Colour values of Label12's states.
std::uint32_t ColourValueOf(StatusColour status) {
    switch (status) {
        case StatusColour::Running:
            return ColourValue::Yellow;
        case StatusColour::Written:
            return ColourValue::Aqua;
        case StatusColour::Stopped:
            break;
    }
    return ColourValue::Fuchsia;
}

}  // namespace

ProgressArea::ProgressArea(QProgressBar& bar, QLabel& status, QWidget& stop,
                           CounterCanvas& counters)
    : bar_(bar), status_(status), stop_(stop), counters_(counters) {}

void ProgressArea::Start(int maximum, int position, const QString& status) {
    ClearCounters();
    // The maximum goes first, because QProgressBar ignores a value outside its range and would
    // drop a position above the old maximum.
    bar_.setMaximum(maximum);
    bar_.setValue(position);
    bar_.show();
    SetStatus(StatusColour::Running, status);
    stop_.show();
    stop_.setFocus();
}

void ProgressArea::StepBar(int by) {
    // The bar's own value is the running position. A step past the end is ignored, not clamped: at
    // 98 of 100, a step of 5 leaves 98.
    bar_.setValue(bar_.value() + by);
}

void ProgressArea::SetPosition(int position) {
    bar_.setValue(position);
}

void ProgressArea::End() {
    stop_.hide();
    bar_.hide();
}

void ProgressArea::SetStatus(StatusColour status, const QString& text) {
    SetBackgroundColour(status_, ColorOfValue(ColourValueOf(status)));
    // A line that may name a file: what in the name would deceive is written out.
    SetLabelText(status_, ShownName(text));
    status_.show();
}

void ProgressArea::HideStatus() {
    status_.hide();
}

void ProgressArea::ShowExportProgress(int position, const QString& counter,
                                      const QString& totalLines) {
    SetPosition(position);
    if (!counter.isEmpty()) {
        SetCounterText(0, counter);
    }
    if (!totalLines.isEmpty()) {
        SetCounterText(1, totalLines);
    }
}

void ProgressArea::SetCounterText(int line, const QString& text) {
    counters_.setCounterText(line, text);
}

void ProgressArea::ClearCounters() {
    counters_.clearCounters();
}

}  // namespace qelm
