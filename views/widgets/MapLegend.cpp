#include "views/widgets/MapLegend.h"

namespace qelm {

MapLegend::MapLegend(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setContentsMargins(6, 2, 6, 4);
}

void MapLegend::Show(const std::vector<Entry>& entries) {
    QString html;
    for (const auto& [colour, text] : entries) {
        // An entry is never broken between lines; the lines break between entries.
        html += QStringLiteral(
                    "<span style=\"white-space:nowrap\"><span style=\"background-color:%1; "
                    "color:%1;\">&#9632;&#9632;</span>&nbsp;%2</span>&nbsp;&nbsp; ")
                    .arg(colour.name(), text.toHtmlEscaped());
    }
    setText(html);
}

}  // namespace qelm
