#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>

namespace qelm {

/// The main window's client area, on which the export draws its two progress counters: the
/// first line at the counter place, the second 30 pixels below it, each until it is cleared.
class CounterCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit CounterCanvas(QWidget* parent = nullptr);

    /// Where the first counter line's top left corner lies.
    void setCounterPlace(QPoint place);

    /// The font the counters are drawn in; it is the canvas's own, its controls keep theirs.
    void setDrawingFont(const QFont& font);
    const QFont& drawingFont() const { return drawingFont_; }

    /// The text of counter line 0 or 1.
    void setCounterText(int line, const QString& text);
    QString counterText(int line) const { return counters_.at(line); }

    /// Empties both counter lines.
    void clearCounters();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint place_;
    QFont drawingFont_;
    std::array<QString, 2> counters_;
};

}  // namespace qelm
