#pragma once

// Names a hostile file system may hold, for the tests of every window and box that shows
// names: names that read as markup, that turn the text's direction, that hide a line break or
// a carriage return, that show as nothing, and bytes that are not UTF-8.

#include <QString>
#include <QTextDocument>
#include <string>
#include <vector>

namespace qelm::testing {

struct HostileName {
    std::string onDisk;  // the name's bytes
    std::string shown;   // what the windows show of it, upper-cased as the tables hold it
    std::string inPath;  // what a box shows of it in a path on the disk
};

inline const std::vector<HostileName> HostileNames = {
    {"<b>bold", "<B>BOLD", "<b>bold"},
    {"<a href='http:x'>click", "<A HREF='HTTP:X'>CLICK", "<a href='http:x'>click"},
    {"&amp;", "&AMP;", "&amp;"},
    {"D_<h1>HUGE", "D_<H1>HUGE", "D_<h1>HUGE"},
    {"e.<h1>x", "E.<H1>X", "e.<h1>x"},
    {"rtl\u202etxt.exe", "RTL\\u202eTXT.EXE", "rtl\\u202etxt.exe"},
    {"cr\r", "CR\\r", "cr\\r"},
    {"\U000E0041\U000E0042\U000E0043", "?", "\\ue0041\\ue0042\\ue0043"},
    {"D_new\nline", "D_NEW\\nLINE", "D_new\\nline"},
    {"D_new\nline2", "D_NEW\\nLINE2", "D_new\\nline2"},
    {"bad\xff", "BAD\xef\xbf\xbd", "bad\\xFF"},
};

/// A tag that spans two folders of a path: the folder `D_<i` holding `x>y`.
inline const HostileName SpanningParent = {"D_<i", "D_<I", "D_<i"};
inline const HostileName SpanningChild = {"x>y", "X>Y", "x>y"};

/// What a tool tip of `tip` shows: the toolkit takes a tip that looks like markup for markup.
inline QString TipShows(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}  // namespace qelm::testing
