#include "listing/OrderedPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace qelm {

namespace {

constexpr std::size_t AheadPerThread = 2;

}  // namespace

/// The pieces and who makes which. Pieces are taken in file order, by the jobs or by the
/// caller, each by one; a job makes one only while the caller has given out enough pieces that
/// the one it takes is at most `ahead_` beyond. The buffers of pieces given out come back for
/// later pieces, so that their memory is made once.
class OrderedPieces::Making {
  public:
    Making(std::size_t count, Make make, std::size_t ahead)
        : make_(std::move(make)), ahead_(std::max<std::size_t>(ahead, 1)), pieces_(count) {}

    std::size_t pieces() const { return pieces_.size(); }

    /// A job's part: makes the pieces it takes until none is left or the caller has ended.
    void makeAhead() {
        std::unique_lock lock(mutex_);
        for (;;) {
            windowMoved_.wait(
                lock, [this] { return ended_ || taken_ == pieces() || taken_ < given_ + ahead_; });
            if (ended_ || taken_ == pieces()) {
                return;
            }
            makeNext(lock);
        }
    }

    /// The caller's part: the next piece's bytes in `bytes`, made by a job or here, and the
    /// buffer `bytes` held before kept for later pieces; false once every piece was given.
    bool take(std::string& bytes) {
        std::unique_lock lock(mutex_);
        spare_.push_back(std::move(bytes));
        if (given_ == pieces()) {
            return false;
        }
        const std::size_t piece = given_;
        if (taken_ == piece) {
            makeNext(lock);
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

    /// Lets no job begin another piece and waits for those that are making one, which use
    /// what `make_` uses.
    void end() {
        std::unique_lock lock(mutex_);
        ended_ = true;
        windowMoved_.notify_all();
        pieceDone_.wait(lock, [this] { return making_ == 0; });
    }

  private:
    struct Piece {
        std::string bytes;
        std::exception_ptr failure;
        bool done = false;
    };

    /// A buffer of a piece given out before, or a new one, emptied; under the lock.
    std::string spareBuffer() {
        if (spare_.empty()) {
            return {};
        }
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.clear();
        return buffer;
    }

    /// Takes the first piece that no one has begun and makes it outside the lock held by
    /// `lock`, into a spare buffer; the caller then finds it done.
    void makeNext(std::unique_lock<std::mutex>& lock) {
        const std::size_t piece = taken_++;
        ++making_;
        Piece made{spareBuffer(), nullptr, false};
        lock.unlock();
        try {
            make_(piece, made.bytes);
        } catch (...) {
            made.failure = std::current_exception();
        }
        made.done = true;
        lock.lock();
        --making_;
        pieces_[piece] = std::move(made);
        // Only the caller waits for pieces.
        pieceDone_.notify_one();
    }

    const Make make_;
    const std::size_t ahead_;
    std::mutex mutex_;
    std::condition_variable windowMoved_;  // the jobs wait for it
    std::condition_variable pieceDone_;    // the caller waits for it
    std::vector<Piece> pieces_;            // a piece's bytes from its making until it is given
    std::vector<std::string> spare_;
    std::size_t taken_ = 0;  // pieces that a job or the caller has begun
    std::size_t given_ = 0;
    std::size_t making_ = 0;  // pieces being made
    bool ended_ = false;
};

std::size_t OrderedPieces::AheadFor(unsigned threads) {
    return AheadPerThread * std::max(threads, 1U);
}

OrderedPieces::OrderedPieces(std::size_t count, Make make, ListingPool* pool, std::size_t ahead)
    : making_(std::make_shared<Making>(count, std::move(make), ahead)) {
    const std::size_t jobs = std::min<std::size_t>(ParallelThreads(pool) - 1, count);
    for (std::size_t i = 0; i < jobs; ++i) {
        pool->post([making = making_] { making->makeAhead(); });
    }
}

OrderedPieces::OrderedPieces(std::size_t count, Make make, ListingPool* pool)
    : OrderedPieces(count, std::move(make), pool, AheadFor(ParallelThreads(pool))) {}

OrderedPieces::~OrderedPieces() {
    making_->end();
}

std::string_view OrderedPieces::next() {
    if (!making_->take(current_)) {
        current_.clear();
    }
    return current_;
}

}  // namespace qelm
