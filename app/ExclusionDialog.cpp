/*
 * Edits exclusion patterns as plain text: the constructor turns the patterns into lines, and
 * Patterns() parses the lines back when called. The buttons only close the dialog with a result,
 * so applying the patterns is left to the caller.
 */
#include "app/ExclusionDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/desktop/DialogsOnTop.h"

namespace qelm {

ExclusionDialog::ExclusionDialog(const ExclusionPatterns& patterns, QWidget* parent)
    : QDialog(parent, DialogFlags()), lines_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("ExclusionDialog"));
    setWindowTitle(QStringLiteral("除外するパターン"));
    lines_->setObjectName(QStringLiteral("ExclusionLines"));
    // A long pattern stays on one row, so each row seen is one pattern.
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setPlainText(QString::fromUtf8(patterns.lines()));
    auto* explanation = new QLabel(
        QStringLiteral(
            "1 行に 1 つ: \"/\" のないものはどこの名前にも (node_modules、*.iso)、"
            "あるものはドライブのルートからのパスに (/var/cache、**/build/tmp) 合います"),
        this);
    explanation->setObjectName(QStringLiteral("ExclusionExplanation"));
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    auto* fill = new QVBoxLayout(this);
    fill->addWidget(explanation);
    fill->addWidget(lines_, 1);
    fill->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the editor whatever the dialog's result, so after Cancel it still gives the edited lines;
// a caller has to check the result first.
ExclusionPatterns ExclusionDialog::Patterns() const {
    return ExclusionPatterns::OfLines(lines_->toPlainText().toStdString());
}

}  // namespace qelm
