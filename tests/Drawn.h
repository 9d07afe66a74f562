#pragma once

// What a widget painted, read back from an image of it.

#include <QImage>
#include <QRect>

namespace qelm::testing {

/// Whether anything darker than the background was drawn inside `area` of `image`.
inline bool Drawn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() < 100) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace qelm::testing
