/*
 * Checks that Qt's own widgets show Japanese texts once InstallQtJapanese has run on the
 * application: the standard buttons of button boxes and message boxes, and the save dialog that Qt
 * draws itself. The fixture installs the translation before a test makes its widgets, because
 * their texts are looked up as they are built.
 */
#include "app/QtJapanese.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

namespace qelm {
namespace {

class QtJapanese : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a system without
        // the catalogue reports a skip, not a failure.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_ja.qm"))) {
            GTEST_SKIP() << "the toolkit's translations (qt6-translations-l10n) are missing";
        }
        ASSERT_TRUE(InstallQtJapanese(*qApp));
    }
};

TEST_F(QtJapanese, GivesTheStandardButtonsJapaneseTexts) {
    struct Case {
        QDialogButtonBox::StandardButton button;
        QString text;
    };
    const Case cases[] = {
        {QDialogButtonBox::Cancel, QStringLiteral("キャンセル")},
        {QDialogButtonBox::Yes, QStringLiteral("はい(&Y)")},
        {QDialogButtonBox::No, QStringLiteral("いいえ(&N)")},
        {QDialogButtonBox::Save, QStringLiteral("保存")},
    };
    QDialogButtonBox box;
    for (const Case& c : cases) {
        EXPECT_EQ(box.addButton(c.button)->text(), c.text) << c.text.toStdString();
    }
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Qelm"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(message.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
}

TEST_F(QtJapanese, GivesTheToolkitsOwnSaveDialogJapaneseTexts) {
    QFileDialog dialog;
    // A native dialog would leave no Qt button box for findChild to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // QFileDialog labels this button from its own texts, hence the mnemonic that the plain button
    // box's 保存 lacks.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(QFileDialog::tr("%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 は既に存在します。\n置き換えますか?"));
}

}  // namespace
}  // namespace qelm
