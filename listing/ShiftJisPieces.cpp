#include "listing/ShiftJisPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/TextFileWriter.h"

namespace qelm {

namespace {

constexpr std::size_t PieceBytes = std::size_t{1} << 20;
constexpr std::size_t AheadPerThread = 2;

}  // namespace

/// The pieces and who converts which. Pieces are taken in file order, by the jobs or by the
/// caller, each by one; a job converts only while the caller has given out enough pieces
/// that the one it takes is at most `ahead_` beyond. The buffers of pieces given out come back
/// for later pieces, so that their memory is made once.
class ShiftJisPieces::Conversions {
  public:
    Conversions(const OutputLines& lines, std::size_t ahead)
        : blocks_(lines.blocks()), ahead_(ahead) {
        // Pieces of whole blocks and about a megabyte, each a write of its own. A line's form
        // is never longer than its UTF-8 text, so its text and line end bound its bytes.
        std::size_t bytes = 0;
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            bytes += blocks_[b].bytes() + 2 * blocks_[b].lines();
            if (bytes >= PieceBytes || b + 1 == blocks_.size()) {
                extents_.push_back({b + 1, bytes});
                bytes = 0;
            }
        }
        pieces_.resize(extents_.size());
    }

    std::size_t pieces() const { return extents_.size(); }

    /// A job's part: converts the pieces it takes until none is left or the caller has ended.
    void convertAhead() {
        std::unique_lock lock(mutex_);
        for (;;) {
            windowMoved_.wait(
                lock, [this] { return ended_ || taken_ == pieces() || taken_ < given_ + ahead_; });
            if (ended_ || taken_ == pieces()) {
                return;
            }
            convertNext(lock);
        }
    }

    /// The caller's part: the next piece's bytes in `bytes`, converted by a job or here, and
    /// the buffer `bytes` held before kept for later pieces; false once every piece was given.
    bool take(std::string& bytes) {
        std::unique_lock lock(mutex_);
        spare_.push_back(std::move(bytes));
        if (given_ == pieces()) {
            return false;
        }
        const std::size_t piece = given_;
        if (taken_ == piece) {
            convertNext(lock);
        }
        pieceDone_.wait(lock, [&] { return pieces_[piece].done; });
        ++given_;
        windowMoved_.notify_one();
        Piece done = std::move(pieces_[piece]);
        lock.unlock();
        if (done.failure) {
            std::rethrow_exception(done.failure);
        }
        bytes = std::move(done.bytes);
        return true;
    }

    /// Lets no job begin another piece and waits for those that are converting one, which
    /// read the lines.
    void end() {
        std::unique_lock lock(mutex_);
        ended_ = true;
        windowMoved_.notify_all();
        pieceDone_.wait(lock, [this] { return converting_ == 0; });
    }

  private:
    struct Piece {
        std::string bytes;
        std::exception_ptr failure;
        bool done = false;
    };

    struct Extent {
        std::size_t endBlock;  // the block after the piece
        std::size_t bytes;     // at least as many as its form takes
    };

    /// A buffer of a piece given out before, or a new one; under the lock.
    std::string spareBuffer() {
        if (spare_.empty()) {
            return {};
        }
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }

    /// Takes the first piece that no one has begun and converts it outside the lock held by
    /// `lock`, into a spare buffer; the caller then finds it done.
    void convertNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t piece = taken_++;
        ++converting_;
        Piece converted{spareBuffer(), nullptr, false};
        lock.unlock();
        convert(piece, converted);
        lock.lock();
        --converting_;
        pieces_[piece] = std::move(converted);
        // Only the caller waits for pieces.
        pieceDone_.notify_one();
    }

    void convert(std::size_t piece, Piece& converted) const {
        try {
            const std::size_t first = piece == 0 ? 0 : extents_[piece - 1].endBlock;
            converted.bytes.clear();
            converted.bytes.reserve(extents_[piece].bytes);
            for (std::size_t b = first; b < extents_[piece].endBlock; ++b) {
                const OutputLines::Block& block = blocks_[b];
                for (std::size_t i = 0; i < block.lines(); ++i) {
                    AppendTextLine(converted.bytes, block.line(i));
                }
            }
        } catch (...) {
            converted.failure = std::current_exception();
        }
        converted.done = true;
    }

    const std::vector<OutputLines::Block>& blocks_;
    const std::size_t ahead_;
    std::vector<Extent> extents_;
    std::mutex mutex_;
    std::condition_variable windowMoved_;  // the jobs wait for it
    std::condition_variable pieceDone_;    // the caller waits for it
    std::vector<Piece> pieces_;            // a piece's bytes from its conversion until it is given
    std::vector<std::string> spare_;
    std::size_t taken_ = 0;  // pieces that a job or the caller has begun
    std::size_t given_ = 0;
    std::size_t converting_ = 0;  // conversions under way, which read the lines
    bool ended_ = false;
};

ShiftJisPieces::ShiftJisPieces(const OutputLines& lines, ListingPool* pool)
    : conversions_(std::make_shared<Conversions>(lines, AheadPerThread * ParallelThreads(pool))) {
    const std::size_t jobs =
        std::min<std::size_t>(ParallelThreads(pool) - 1, conversions_->pieces());
    for (std::size_t i = 0; i < jobs; ++i) {
        pool->post([conversions = conversions_] { conversions->convertAhead(); });
    }
}

ShiftJisPieces::~ShiftJisPieces() {
    conversions_->end();
}

std::string_view ShiftJisPieces::next() {
    if (!conversions_->take(current_)) {
        current_.clear();
    }
    return current_;
}

}  // namespace qelm
