#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace qelm {

/// Room for `size` objects of a simple type that is left as the system gives it: no element is
/// written until its owner writes it. A large array's pages are then first touched by the
/// threads that fill its parts, each page where it is filled, instead of one after the other
/// by the thread that made it (on a virtual machine a first touch costs far more than the
/// write). Elements must be written before they are read.
template <typename T>
class UntouchedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    explicit UntouchedArray(std::size_t size)
        : data_(std::allocator<T>().allocate(size)), size_(size) {}
    ~UntouchedArray() { std::allocator<T>().deallocate(data_, size_); }
    UntouchedArray(const UntouchedArray&) = delete;
    UntouchedArray& operator=(const UntouchedArray&) = delete;

    /// The number of elements.
    std::size_t size() const { return size_; }

    /// Element `i`.
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    /// All elements, as a span.
    std::span<T> all() { return {data_, size_}; }
    std::span<const T> all() const { return {data_, size_}; }

    /// Exchanges the elements of the two arrays, copying none.
    void swap(UntouchedArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

  private:
    T* data_;
    std::size_t size_;
};

}  // namespace qelm
