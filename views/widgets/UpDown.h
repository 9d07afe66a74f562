#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qelm {

/// A pair of up and down arrows that step a position within a range, shown in an associated
/// edit. The edit's up and down keys step it as well.
class UpDown : public QWidget {
    Q_OBJECT

  public:
    explicit UpDown(QWidget* parent = nullptr);

    /// The positions it steps through, both ends included.
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    /// Sets the position without a step; the associated edit shows it.
    void setPosition(int position);
    int position() const { return position_; }

    /// Whether a step past one end goes on at the other.
    void setWrap(bool wrap);
    bool wraps() const { return wrap_; }

    /// The edit that shows the position.
    void setAssociate(QLineEdit* edit);

    /// Steps one up (`direction` 1) or down (-1), as a click on an arrow does; nothing while
    /// the control is disabled.
    void step(int direction);

  signals:
    /// A step is about to change the position.
    void changing();
    /// A step has changed the position.
    void changed(int position);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showPosition();

    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* associate_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    bool wrap_ = false;
};

}  // namespace qelm
