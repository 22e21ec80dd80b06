#pragma once
// A growing array of plain values (entity records, instance lists, text) on the large
// blocks of large_pages.hpp. A vector grows by copying what it holds onto fresh pages and
// freeing the old ones; once mapped, this one grows by moving its pages to a larger range,
// so that growing copies nothing and never holds its values twice.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/large_pages.hpp"

namespace structifc {

template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  LargeArray() = default;
  LargeArray(const LargeArray& o) { append(o.data_, o.size_); }
  LargeArray(LargeArray&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        capacity_(std::exchange(o.capacity_, 0)) {}
  LargeArray& operator=(const LargeArray& o) {
    if (this != &o) {
      size_ = 0;
      append(o.data_, o.size_);
    }
    return *this;
  }
  LargeArray& operator=(LargeArray&& o) noexcept {
    LargeArray(std::move(o)).swap(*this);
    return *this;
  }
  ~LargeArray() { freeLarge(data_, capacity_ * sizeof(T)); }

  void swap(LargeArray& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("LargeArray::at: no element " + std::to_string(i));
    return data_[i];
  }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  /// The text it holds, for an array of characters.
  operator std::basic_string_view<T>() const requires std::is_same_v<T, char> {
    return {data_, size_};
  }

  void reserve(std::size_t n) {
    if (n > capacity_) regrow(n);
  }
  void push_back(const T& v) {
    if (size_ == capacity_) [[unlikely]]
      regrow(std::max<std::size_t>(16, 2 * capacity_));
    data_[size_++] = v;
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  /// Grows with value-initialised elements or drops the last ones.
  void resize(std::size_t n) {
    if (n > size_) {
      reserve(n);
      std::fill(data_ + size_, data_ + n, T());
    }
    size_ = n;
  }
  void append(const T* p, std::size_t n) {
    if (n == 0) return;
    if (size_ + n > capacity_) {
      // p may point into this array, which growing moves.
      const bool own = p >= data_ && p < data_ + size_;
      const std::size_t at = own ? static_cast<std::size_t>(p - data_) : 0;
      regrow(std::max(size_ + n, 2 * capacity_));
      if (own) p = data_ + at;
    }
    std::memcpy(data_ + size_, p, n * sizeof(T));
    size_ += n;
  }
  void append(std::basic_string_view<T> t) requires std::is_same_v<T, char> {
    append(t.data(), t.size());
  }
  void append(const LargeArray& o) { append(o.data_, o.size_); }
  /// Appends o's elements from `pos` on, at most `n` of them.
  void append(const LargeArray& o, std::size_t pos, std::size_t n = npos) {
    pos = std::min(pos, o.size_);
    append(o.data_ + pos, std::min(n, o.size_ - pos));
  }

 private:
  [[gnu::noinline]] void regrow(std::size_t n) {
    if (n > npos / sizeof(T)) throw std::bad_array_new_length();
    data_ = static_cast<T*>(
        reallocateLarge(data_, capacity_ * sizeof(T), size_ * sizeof(T), n * sizeof(T)));
    capacity_ = n;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace structifc
