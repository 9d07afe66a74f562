#pragma once

#include <QString>
#include <QTextDocument>
#include <string_view>

namespace qelm {

/// The text of the UTF-8 bytes `text`, as the tables and the rows copied out of them hold it.
inline QString Utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The name or path `name` as a list or the tree shows it, so that no name deceives: a control
/// character written as a visible escape, as パスをコピー writes it ("\n", "\r", "\t", else
/// "\xNN" for each of its bytes), a character that turns the direction of the text or has no
/// width as "\uNNNN"; and a name that would show as nothing (tag characters alone, blanks) as
/// "?". Any other name is shown as it is, and the empty text stays empty.
inline QString ShownName(const QString& name) {
    if (name.isEmpty()) {
        return name;
    }
    QString shown;
    shown.reserve(name.size());
    bool visible = false;
    for (const char32_t c : name.toUcs4()) {
        const bool direction = c == 0x061c || c == 0x200e || c == 0x200f ||
                               (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
        const bool noWidth = (c >= 0x200b && c <= 0x200d) || c == 0x2060 || c == 0xfeff;
        if (c == '\t' || c == '\n' || c == '\r') {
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
        } else if (direction || noWidth) {
            shown += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
            visible = true;
        } else {
            shown += QString::fromUcs4(&c, 1);
            const bool tag = c >= 0xe0000 && c <= 0xe007f;
            visible = visible || !(tag || QChar::isSpace(c));
        }
    }
    return visible ? shown : QStringLiteral("?");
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
