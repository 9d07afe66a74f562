#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace qelm {

/// The font names the windows ask for; Debian has none of them, so InstallFonts maps them.
inline const QString PGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString PMincho = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString Gothic = QStringLiteral("ＭＳ ゴシック");

/// Maps the three font names to the IPA fonts (IPAPGothic, IPAPMincho, IPAGothic), with
/// Noto Sans CJK JP as a further choice, and makes the windows' font, "ＭＳ Ｐゴシック" 12
/// pixels high, the application's font. Without the mapping fontconfig answers a Latin font
/// and Japanese text falls back glyph by glyph.
void InstallFonts();

/// The font `family` at `pixelSize` pixels high.
QFont PixelFont(const QString& family, int pixelSize);

/// Gives `window` and its controls the windows' font, "ＭＳ Ｐゴシック" 12 pixels high, for
/// good: a platform theme (such as qt6ct's) sets the desktop's font as the application's once
/// the program runs, after the panels have been fitted to their texts in the windows' font.
void UseWindowFont(QWidget& window);

}  // namespace qelm
