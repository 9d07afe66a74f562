/*
 * Checks the exclusion dialog in both directions: patterns given to it appear as lines of text,
 * and lines put into its editor come back as patterns. The dialog is never shown or run; the tests
 * work on its widgets directly.
 */
#include "app/ExclusionDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace qelm {
namespace {

TEST(ExclusionDialog, ShowsThePatternsOneALineAndReadsTheLinesTyped) {
    QWidget parent;
    ExclusionDialog dialog(ExclusionPatterns({"node_modules", "/var/cache", "写真*"}), &parent);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("除外するパターン"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Each pattern ends with a newline, the last one too.
    EXPECT_EQ(dialog.Lines()->toPlainText(), QStringLiteral("node_modules\n/var/cache\n写真*\n"));
    const auto* explanation = dialog.findChild<QLabel*>(QStringLiteral("ExclusionExplanation"));
    ASSERT_NE(explanation, nullptr);
    EXPECT_TRUE(explanation->text().contains(QStringLiteral("1 行に 1 つ")));
    EXPECT_EQ(explanation->textFormat(), Qt::PlainText);
    std::vector<QString> buttons;
    for (const QPushButton* button :
         dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
        buttons.push_back(button->text());
    }
    // Button order depends on the platform's style, so the texts are sorted before comparing.
    std::ranges::sort(buttons);
    EXPECT_EQ(buttons, (std::vector<QString>{QStringLiteral("OK"), QStringLiteral("キャンセル")}));

    // Empty and blank lines give no pattern, and the last line counts without a newline.
    dialog.Lines()->setPlainText(QStringLiteral("*.iso\n\n   \n**/build/tmp\n写真*"));
    EXPECT_EQ(dialog.Patterns(), ExclusionPatterns({"*.iso", "**/build/tmp", "写真*"}));
    dialog.Lines()->setPlainText(QString());
    EXPECT_TRUE(dialog.Patterns().empty());
    EXPECT_TRUE(ExclusionDialog(ExclusionPatterns(), &parent).Lines()->toPlainText().isEmpty());
}

}  // namespace
}  // namespace qelm
