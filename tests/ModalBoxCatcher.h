#pragma once

// Closes the modal message boxes that open while it lives and records what they said.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <vector>

namespace qelm::testing {

struct CaughtBox {
    QString title;
    QString text;
    bool onTop = false;  // above the windows that stay on top
    bool plainText = false;
    bool opensLinks = false;  // a label of the box opens a link that is clicked
    QString defaultButton;    // the text of the button Enter presses
};

class ModalBoxCatcher {
  public:
    ModalBoxCatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                bool opensLinks = false;
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    opensLinks = opensLinks || label->openExternalLinks();
                }
                boxes.push_back(
                    {box->windowTitle(), box->text(),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                     box->textFormat() == Qt::PlainText, opensLinks,
                     box->defaultButton() != nullptr ? box->defaultButton()->text() : QString()});
                if (presses.empty()) {
                    box->done(QMessageBox::Ok);
                    return;
                }
                const QString press = presses.front();
                presses.erase(presses.begin());
                // The button of that text, or the box's Escape button when there is none.
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == press) {
                        button->click();
                        return;
                    }
                }
                box->escapeButton()->click();
            }
        });
        timer_.start();
    }

    std::vector<CaughtBox> boxes;
    /// The texts of the buttons to press, one for each box in turn; once none is left, a box
    /// is closed as by OK.
    std::vector<QString> presses;

  private:
    QTimer timer_;
};

}  // namespace qelm::testing
