// The bytes of a decoded picture: a fixed size, all zero at the start.
//
// The zeros cost nothing until written. A large buffer is a fresh mapping
// (LargeBuffer), whose pages read as zero and take memory only once a
// decoder writes to them; a small one comes from calloc. So a picture costs
// the memory its decoder paints, not the memory its header declares: an RLE
// bitmap of a few bytes that declares the largest legal picture and paints a
// few rows costs those rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graphics/core/large_buffer.h"

namespace velmora {

class PixelBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  PixelBytes() = default;
  // size zero bytes; throws std::bad_alloc when the memory cannot be had.
  explicit PixelBytes(std::size_t size) : buffer_(size, LargeBuffer::Contents::Zero) {}
  PixelBytes(std::initializer_list<std::uint8_t> bytes) : PixelBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), begin());
  }

  std::uint8_t* data() { return buffer_.data(); }
  const std::uint8_t* data() const { return buffer_.data(); }
  std::size_t size() const { return buffer_.size(); }
  bool empty() const { return buffer_.empty(); }
  std::uint8_t& operator[](std::size_t i) { return data()[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return data()[i]; }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }

  friend bool operator==(const PixelBytes& a, const PixelBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  LargeBuffer buffer_;
};

}  // namespace velmora
