#include "listing/ShiftJisPieces.h"

#include "platform/TextFileWriter.h"

namespace qelm {

namespace {

constexpr std::size_t PieceBytes = std::size_t{1} << 20;

}  // namespace

std::vector<ShiftJisPieces::Extent> ShiftJisPieces::ExtentsOf(const OutputLines& lines) {
    // Pieces of whole blocks and about a megabyte, each a write of its own. A line's form is
    // never longer than its UTF-8 text, so its text and line end bound its bytes.
    const std::vector<OutputLines::Block>& blocks = lines.blocks();
    std::vector<Extent> extents;
    std::size_t bytes = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        bytes += blocks[b].bytes() + 2 * blocks[b].lines();
        if (bytes >= PieceBytes || b + 1 == blocks.size()) {
            extents.push_back({b + 1, bytes});
            bytes = 0;
        }
    }
    return extents;
}

ShiftJisPieces::ShiftJisPieces(const OutputLines& lines, ListingPool* pool)
    : blocks_(lines.blocks()),
      extents_(ExtentsOf(lines)),
      pieces_(
          extents_.size(),
          [this](std::size_t piece, std::string& bytes) {
              bytes.reserve(extents_[piece].bytes);
              for (std::size_t b = piece == 0 ? 0 : extents_[piece - 1].endBlock;
                   b < extents_[piece].endBlock; ++b) {
                  for (std::size_t i = 0; i < blocks_[b].lines(); ++i) {
                      AppendTextLine(bytes, blocks_[b].line(i));
                  }
              }
          },
          pool) {}

}  // namespace qelm
