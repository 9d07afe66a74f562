#pragma once

// Closes the modal message boxes that open while it lives and records what they said.

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <vector>

namespace qelm::testing {

struct CaughtBox {
    QString title;
    QString text;
    bool onTop = false;  // above the windows that stay on top
    bool plainText = false;
};

class ModalBoxCatcher {
  public:
    ModalBoxCatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text(),
                                 box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                                 box->textFormat() == Qt::PlainText});
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }

    std::vector<CaughtBox> boxes;

  private:
    QTimer timer_;
};

}  // namespace qelm::testing
