#pragma once

#include <QString>
#include <QTextDocument>
#include <string_view>

namespace qelm {

/// The text of the UTF-8 bytes `text`, as the tables and the rows copied out of them hold it.
inline QString Utf8Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
