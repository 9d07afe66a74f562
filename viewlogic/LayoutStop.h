#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <utility>

namespace qelm {

/// How a treemap's layout learns that it is to end. The layout counts the items of work it does
/// (a folder's child gathered, sorted or laid out, a tile made or drawn) and asks once every
/// ItemsPerLook of them, wherever they are done, so that a layout that is given up ends within
/// that much work however its folders and files are shaped: one folder of millions of files
/// as well as millions of folders.
class LayoutStop {
  public:
    static constexpr std::size_t ItemsPerLook = 4096;

    /// Never asks: the layout runs to its end.
    LayoutStop() = default;

    /// Ends once `flag` is set; never for none.
    explicit LayoutStop(const std::atomic<bool>* flag);

    /// Ends once `wanted` answers true.
    explicit LayoutStop(std::function<bool()> wanted) : wanted_(std::move(wanted)) {}

    /// Counts `items` more items of work done; whether the layout is to end. Once it is, it
    /// stays so without asking again.
    bool after(std::size_t items = 1) {
        done_ += items;
        if (done_ >= ItemsPerLook && !stopped_) {
            done_ = 0;
            stopped_ = wanted_ && wanted_();
        }
        return stopped_;
    }

    /// Whether a look has found that the layout is to end.
    bool stopped() const { return stopped_; }

  private:
    std::function<bool()> wanted_;
    std::size_t done_ = 0;  // items since the last look
    bool stopped_ = false;
};

}  // namespace qelm
