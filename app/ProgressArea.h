#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

namespace qelm {

class CounterCanvas;

/// The states `Label12` shows, each on its colour: work running (yellow), a file written
/// (aqua), work stopped (fuchsia).
enum class StatusColour { Running, Written, Stopped };

/// The main window's progress area, where a long command shows how far it is: `ProgressBar1`,
/// the status line `Label12` on the colour of its state, the stop button `BtnStop` shown while
/// the work runs, and the export's two counter lines.
class ProgressArea {
  public:
    /// The area of `bar`, `status` and `stop`, with the counter lines drawn on `counters`.
    ProgressArea(QProgressBar& bar, QLabel& status, QWidget& stop, CounterCanvas& counters);

    /// Clears the counters, shows the progress bar at `position` of `maximum`, the stop button
    /// with the focus, and `status` in yellow.
    void Start(int maximum, int position, const QString& status);
    /// Moves the progress bar `by` steps on.
    void StepBar(int by);
    /// Puts the progress bar at `position`.
    void SetPosition(int position);
    /// Hides the progress bar and the stop button; the status line stays.
    void End();

    /// `Label12` shows `text` on the colour of `status`.
    void SetStatus(StatusColour status, const QString& text);
    /// Hides `Label12`.
    void HideStatus();

    /// Shows an export's progress: the bar's position and the two counter lines, where not empty.
    void ShowExportProgress(int position, const QString& counter, const QString& totalLines);
    /// Shows `text` as the export's counter line 0 or 1, until the next scan or export clears it.
    void SetCounterText(int line, const QString& text);
    /// Removes both counter lines.
    void ClearCounters();

  private:
    QProgressBar& bar_;
    QLabel& status_;
    QWidget& stop_;
    CounterCanvas& counters_;
};

}  // namespace qelm
