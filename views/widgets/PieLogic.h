#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace qelm {

/// The share of `value` in `total` in the "##0.## %" form: percent with at least one integer
/// digit and at most two decimals (halves rounded away from zero, trailing zeros dropped),
/// a blank and "%", as in "33.33 %", "50 %" or "0.5 %". A total of 0 gives "0 %".
QString ShareText(double value, double total);

/// A legend entry with the share first: the share text, a blank and the slice's label.
QString LegendEntryText(double value, double total, const QString& label);

/// Where a slice lies on the pie, in degrees clockwise from twelve o'clock.
struct SliceSweep {
    double start = 0;
    double sweep = 0;
};

/// The slices' places, in the order given: each sweeps its share of the full circle, the
/// first starting at twelve o'clock. A slice of value 0 (or less) takes no angle.
std::vector<SliceSweep> SliceSweeps(const std::vector<double>& values);

/// The sum of the slices that take an angle.
double PieTotal(const std::vector<double>& values);

/// The slice marks' places, so that none covers another: each mark in turn keeps its wanted
/// place `wanted[i]` when that is free and otherwise moves away from the pie, down when
/// `downwards[i]` and up otherwise (the other way when that leaves `bounds`), to the nearest
/// place that overlaps no mark placed before it.
std::vector<QRectF> SeparateMarks(const std::vector<QRectF>& wanted,
                                  const std::vector<bool>& downwards, const QRectF& bounds);

}  // namespace qelm
