#pragma once

#include <QVariant>
#include <cstdint>
#include <numeric>
#include <vector>

namespace qelm {

/// The columns of a table of shares: a label, then the files, their bytes and the bytes' share
/// of the table's whole.
struct ShareRow {
    enum Column { Label, Files, Bytes, Share, Columns };
};

/// What `role` asks of `column` of a row of a table of shares with `files` files of `bytes`
/// bytes, of a table of `allBytes`: the figures right-aligned, the share as a text and, for
/// the share bar, as a fraction. The label column is the caller's; none here.
QVariant ShareRowData(int column, int role, std::uint64_t files, std::uint64_t bytes,
                      std::uint64_t allBytes);

/// The bytes of every row of `rows`, the whole the shares are of.
template <typename Row>
std::uint64_t BytesOfRows(const std::vector<Row>& rows) {
    return std::accumulate(rows.begin(), rows.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const Row& row) { return sum + row.bytes; });
}

}  // namespace qelm
