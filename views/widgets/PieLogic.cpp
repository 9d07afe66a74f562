/*
 * Turns a pie's slice values into share texts, angles and mark places, keeping no state between
 * calls. The texts use the total the caller passes in, while the angles use the sum of the
 * positive values only. Marks are placed greedily in input order, so an earlier mark wins its
 * place over a later one.
 */
#include "views/widgets/PieLogic.h"

#include <cmath>

namespace qelm {

QString ShareText(double value, double total) {
    // Counting in whole hundredths of a percent means rounding just once: 1 of 3 gives 3333, split
    // into 33 and 33.
    const long long hundredths = total > 0 ? std::llround(value / total * 10000.0) : 0;
    const long long whole = hundredths / 100;
    const long long fraction = std::llabs(hundredths % 100);
    QString text = QString::number(whole);
    // A share such as -0.5 % has a whole part of 0, which carries no sign.
    if (hundredths < 0 && whole == 0) {
        text.prepend(QLatin1Char('-'));
    }
    if (fraction % 10 != 0) {
        // Padding to two digits keeps a fraction of 5 as ".05", apart from ".5" for 50.
        text += QStringLiteral(".%1").arg(fraction, 2, 10, QLatin1Char('0'));
    } else if (fraction != 0) {
        text += QStringLiteral(".%1").arg(fraction / 10);
    }
    return text + QStringLiteral(" %");
}

QString LegendEntryText(double value, double total, const QString& label) {
    return ShareText(value, total) + QLatin1Char(' ') + label;
}

double PieTotal(const std::vector<double>& values) {
    double total = 0;
    for (double value : values) {
        if (value > 0) {
            total += value;
        }
    }
    return total;
}

std::vector<SliceSweep> SliceSweeps(const std::vector<double>& values) {
    const double total = PieTotal(values);
    std::vector<SliceSweep> sweeps;
    double done = 0;
    for (double value : values) {
        const double share = total > 0 && value > 0 ? value / total : 0;
        sweeps.push_back({done * 360.0, share * 360.0});
        // Values 1, 1 and 2 start at 0, 90 and 180 degrees.
        done += share;
    }
    return sweeps;
}

namespace {

bool Overlaps(const QRectF& mark, const std::vector<QRectF>& placed) {
    for (const QRectF& other : placed) {
        if (mark.intersects(other)) {
            return true;
        }
    }
    return false;
}

// The first place in steps of one pixel from `mark` in `direction` (1 down, -1 up) that is
// free and inside `bounds`; the mark itself when there is none.
QRectF FreePlace(const QRectF& mark, double direction, const std::vector<QRectF>& placed,
                 const QRectF& bounds) {
    for (QRectF place = mark; bounds.contains(place); place.translate(0, direction)) {
        if (!Overlaps(place, placed)) {
            return place;
        }
    }
    return mark;
}

}  // namespace

std::vector<QRectF> SeparateMarks(const std::vector<QRectF>& wanted,
                                  const std::vector<bool>& downwards, const QRectF& bounds) {
    std::vector<QRectF> placed;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const double away = downwards[i] ? 1 : -1;
        QRectF place = FreePlace(wanted[i], away, placed, bounds);
        // FreePlace hands back the wanted place when it finds nothing, so an overlap here means
        // failure; if the other direction fails too, the mark stays there, overlapping.
        if (Overlaps(place, placed)) {
            place = FreePlace(wanted[i], -away, placed, bounds);
        }
        placed.push_back(place);
    }
    return placed;
}

}  // namespace qelm
