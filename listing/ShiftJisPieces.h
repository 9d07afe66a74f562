#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ListingPool.h"
#include "listing/OutputLines.h"

namespace qelm {

/// The bytes of the text file of an export's lines, each line in code page 932 and followed by
/// CR LF (AppendTextLine), given out in file order in pieces of whole blocks of the lines and
/// about a megabyte.
/// The threads of a pool convert the pieces ahead of the one given out, at most a few per
/// thread ahead, while the caller writes them; where the next piece is one no thread has begun,
/// the caller converts it itself, so it never waits for a job that has not started and needs
/// no free thread at all.
class ShiftJisPieces {
  public:
    /// The pieces of `lines`, which must stay unchanged while this object lives; converted on
    /// `pool` as well where one is given.
    ShiftJisPieces(const OutputLines& lines, ListingPool* pool);

    /// Ends the conversions ahead and waits for those under way.
    ~ShiftJisPieces();

    ShiftJisPieces(const ShiftJisPieces&) = delete;
    ShiftJisPieces& operator=(const ShiftJisPieces&) = delete;

    /// The next piece, valid until the next call; empty once every piece was given. A
    /// conversion's failure is raised here, at its piece's turn.
    std::string_view next();

  private:
    class Conversions;

    std::shared_ptr<Conversions> conversions_;  // shared with the jobs, which may begin late
    std::string current_;
};

}  // namespace qelm
