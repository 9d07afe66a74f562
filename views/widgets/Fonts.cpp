/*
 * Maps the Japanese font names to installed families and makes fonts sized in pixels, so that text
 * keeps its size whatever the screen's resolution in dots per inch.
 */
#include "views/widgets/Fonts.h"

#include <QApplication>
#include <QWidget>

namespace qelm {

namespace {
constexpr int WindowFontPixels = 12;
}  // namespace

void InstallFonts() {
    const QString noto = QStringLiteral("Noto Sans CJK JP");
    // The substitutes are tried in this order when the family itself is missing.
    QFont::insertSubstitutions(PGothic, {QStringLiteral("IPAPGothic"), noto});
    QFont::insertSubstitutions(PMincho, {QStringLiteral("IPAPMincho"), noto});
    QFont::insertSubstitutions(Gothic, {QStringLiteral("IPAGothic"), noto});
    QApplication::setFont(PixelFont(PGothic, WindowFontPixels));
}

QFont PixelFont(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void UseWindowFont(QWidget& window) {
    window.setFont(PixelFont(PGothic, WindowFontPixels));
}

}  // namespace qelm
