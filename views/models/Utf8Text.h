#pragma once

#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <string_view>

#include "viewlogic/VisiblePath.h"

namespace qelm {

/// The text of the UTF-8 bytes `text`, as the tables and the rows copied out of them hold it.
inline QString Utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The name or path `name` as a list or the tree shows it, so that no name deceives: a control
/// character written as a visible escape, as パスをコピー writes it ("\n", "\r", "\t", else
/// "\xNN" for each of its bytes), a character that turns the direction of the text or has no
/// width as "\uNNNN"; and a name that would show as nothing (tag characters alone, blanks) as
/// "?", also where it is one of the names of a path (after one of its "\" or "/"). Any other
/// name is shown as it is, and the empty text stays empty.
inline QString ShownName(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    qsizetype partStart = 0;  // where the name that `shown` ends in begins
    bool visible = false;     // whether that name shows anything
    const auto endPart = [&] {
        if (!visible && shown.size() > partStart) {
            shown.truncate(partStart);
            shown += QLatin1Char('?');
        }
    };
    for (const char32_t c : name.toUcs4()) {
        if (c == '\\' || c == '/') {
            // What comes before the first separator is a drive's text or a message's words.
            if (partStart > 0) {
                endPart();
            }
            shown += QChar(c);
            partStart = shown.size();
            visible = false;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            shown += c == '\t'   ? QStringLiteral("\\t")
                     : c == '\n' ? QStringLiteral("\\n")
                                 : QStringLiteral("\\r");
            visible = true;
        } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
            for (const char byte : QString::fromUcs4(&c, 1).toUtf8()) {
                shown += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(byte), 2, 16,
                                                     QLatin1Char('0'));
            }
            visible = true;
        } else if (TurnsOrHidesText(c)) {
            shown += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
            visible = true;
        } else {
            shown += QString::fromUcs4(&c, 1);
            const bool tag = c >= 0xe0000 && c <= 0xe007f;
            visible = visible || !(tag || QChar::isSpace(c));
        }
    }
    endPart();
    return shown;
}

/// `text`, a message of lines that may quote names, as a box shows it: each of its lines as
/// ShownName shows a name, so that its own line breaks stay and no name in it deceives.
inline QString ShownLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = ShownName(line);
    }
    return lines.join(QLatin1Char('\n'));
}

/// `text`, which may hold names, as a tool tip shows it as text: the toolkit takes a tip for
/// markup where it looks like markup (a name beginning with "<"), so such a tip is given as
/// markup that says the text, its lines kept.
inline QString ToolTipText(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace qelm
