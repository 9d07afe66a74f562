/*
 * Checks that Qt's own widget texts come out in Japanese once InstallQtJapanese has run on the
 * application object. The fixture installs the translations before each test body, and the tests
 * then build real widgets and compare their captions exactly. Because it dereferences qApp, a
 * QApplication must already exist when the tests start.
 */
#include "app/QtJapanese.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/LinuxFileSystem.h"
#include "views/desktop/FileChooserDialog.h"
#include "views/desktop/FileNameIconProvider.h"

namespace qelm {
namespace {

class QtJapanese : public ::testing::Test {
  protected:
    void SetUp() override {
        // A missing catalogue counts as a skip, not a failure; GTEST_SKIP returns from SetUp and
        // the test body does not run.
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
        // The box owns the buttons it creates, so nothing is deleted here. The streamed text names
        // the failing case.
        EXPECT_EQ(box.addButton(c.button)->text(), c.text) << c.text.toStdString();
    }
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Qelm"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(message.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
}

TEST_F(QtJapanese, GivesTheFileDialogsTheToolkitsJapaneseTexts) {
    LinuxFileSystem files;
    const FileNameIconProvider icons;
    FileChooserDialog dialog(files, icons);
    dialog.setMode(ChooserMode::Save);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // Stops the test here on null, since the pointer is dereferenced below.
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名前を付けて保存"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels.push_back(label->text());
    }
    // The whole label text must match, including the colon and any &N mnemonic.
    for (const QString& caption : {QStringLiteral("アドレス:"), QStringLiteral("ファイル名(&N):"),
                                   QStringLiteral("ファイルの種類:")}) {
        EXPECT_TRUE(labels.contains(caption)) << caption.toStdString();
    }
    dialog.setMode(ChooserMode::Open);
    // The accept button keeps its Save role in Open mode; only its caption changes, from 保存(&S) to
    // 開く(&O).
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("開く(&O)"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("開く"));
    // translate() returns the English source when it finds no entry, so a missing translation
    // fails the comparison. %1 stays unfilled.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog",
                                          "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 は既に存在します。\n置き換えますか?"));
}

}  // namespace
}  // namespace qelm
