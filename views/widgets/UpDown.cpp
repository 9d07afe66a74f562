/*
 * Keeps an integer position within a range and writes it into a linked line edit. Arrow clicks and
 * the edit's up and down keys all go through step, the one place that emits signals; setPosition
 * and setRange change the position silently. The text flows one way, so typing in the edit does
 * not move the position.
 */
#include "views/widgets/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace qelm {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* button : {up_, down_}) {
        // Clicking an arrow leaves the keyboard focus where it was, for instance in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Pulls the position into the new range; minimum must not exceed maximum.
    setPosition(position_);
}

void UpDown::setPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    showPosition();
}

void UpDown::setWrap(bool wrap) {
    wrap_ = wrap;
}

void UpDown::setAssociate(QLineEdit* edit) {
    // The former edit's keys must no longer step this control. The new edit must not be null.
    if (associate_ != nullptr) {
        associate_->removeEventFilter(this);
    }
    associate_ = edit;
    associate_->installEventFilter(this);
    showPosition();
}

void UpDown::step(int direction) {
    if (!isEnabled()) {
        return;  // a disabled control steps neither by its arrows nor by the edit's keys
    }
    int next = position_ + direction;
    if (next > maximum_) {
        next = wrap_ ? minimum_ : maximum_;
    } else if (next < minimum_) {
        next = wrap_ ? maximum_ : minimum_;
    }
    // At an end without wrapping, the step comes back to the same position and emits nothing.
    if (next == position_) {
        return;
    }
    // Listeners to changing still read the old position; those to changed find the new one already
    // in the edit.
    emit changing();
    position_ = next;
    showPosition();
    emit changed(position_);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed even when no step follows, so the edit does not see it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

void UpDown::showPosition() {
    if (associate_ != nullptr) {
        associate_->setText(QString::number(position_));
    }
}

}  // namespace qelm
