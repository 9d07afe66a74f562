#include "views/models/Utf8Text.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <string>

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

}  // namespace
}  // namespace qelm
