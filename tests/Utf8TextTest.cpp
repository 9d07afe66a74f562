#include "views/models/Utf8Text.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <string>
#include <utility>

namespace qelm {
namespace {

// A tip shows its text as it is: names that look like markup, tags across folders and entities
// come back as themselves, lines kept; any other tip is left as it is.
TEST(ToolTipText, ShowsNamesThatLookLikeMarkupAsText) {
    const char* const names[] = {"<b>bold</b>", "<a href='http:x'>click", "<h1>HUGE",
                                 "c:\\D_<b>\\E</b>\nsecond line", "&amp; and <br>"};
    for (const char* name : names) {
        const QString text = QString::fromUtf8(name);
        const QString tip = ToolTipText(text);
        ASSERT_TRUE(Qt::mightBeRichText(tip)) << name;
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText().toStdString(), std::string(name)) << name;
    }
    for (const char* plain : {"c:\\DOCS\\B.JPG\n5,000 バイト", "a < b", ""}) {
        EXPECT_EQ(ToolTipText(QString::fromUtf8(plain)), QString::fromUtf8(plain)) << plain;
    }
}

// Names that would deceive are shown with what deceives written out, and a name that would
// show as nothing as "?"; every other name as it is.
TEST(ShownName, WritesOutWhatWouldDeceive) {
    const std::pair<const char*, const char*> cases[] = {
        {"RTL\u202eTXT.EXE", "RTL\\u202eTXT.EXE"},
        {"D_NEW\nLINE", "D_NEW\\nLINE"},
        {"CR\r", "CR\\r"},
        {"TAB\tBED", "TAB\\tBED"},
        {"BELL\a", "BELL\\x07"},
        {"C1\u0085", "C1\\xc2\\x85"},
        {"ZERO\u200bWIDTH", "ZERO\\u200bWIDTH"},
        {"\U000E0041\U000E0042", "?"},
        {"   ", "?"},
        {"年次報告.txt", "年次報告.txt"},
        {"a b\xef\xbf\xbd", "a b\xef\xbf\xbd"},
        {"", ""},
        // Each name of a path, after a "\\" or a "/", is shown as a name; what comes before
        // the first is a drive's text or a message's words.
        {"c:\\\U000E0041\\X", "c:\\?\\X"},
        {"c: [/]\\ \\A\u202eB", "c: [/]\\?\\A\\u202eB"},
        {"/tmp/ /x/", "/tmp/?/x/"},
        {"  /tmp\\", "  /tmp\\"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(ShownName(QString::fromUtf8(name)).toStdString(), std::string(shown)) << name;
    }
}

// A message keeps its own lines, each shown as a name is.
TEST(ShownLines, KeepsTheLinesAndWritesOutWhatWouldDeceiveInEach) {
    const std::pair<const char*, const char*> cases[] = {
        {"フォルダー /d/RTL\u202eTXT.EXE を開けません\n許可がありません",
         "フォルダー /d/RTL\\u202eTXT.EXE を開けません\n許可がありません"},
        {"次を削除しますか?\n\n/d/CR\r\n/d/\U000E0041", "次を削除しますか?\n\n/d/CR\\r\n/d/?"},
        {"one line", "one line"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(ShownLines(QString::fromUtf8(text)).toStdString(), std::string(shown)) << text;
    }
}

}  // namespace
}  // namespace qelm
