#pragma once

#include <QDialog>
#include <QSize>

namespace qelm {

/// The version window "バージョン情報": the program's name, its version and an "O.K" button.
class TFormV : public QDialog {
    Q_OBJECT

  public:
    /// The hidden version window of `owner` on a screen of `screen` pixels.
    TFormV(QSize screen, QWidget* owner);

    /// Shows the window without waiting for it and brings it to the front: centred on the
    /// screen the first time, afterwards where it was last.
    void ShowInFront();

  private:
    void Button1Click();

    QSize screen_;
    bool shownBefore_ = false;
};

}  // namespace qelm
