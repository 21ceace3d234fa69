#pragma once
// Bounds-checked message reader over borrowed bytes, the mirror of core/net/writer.h. A read that
// would go past the end, or a value that cannot be valid (a bool other than 0 or 1, a packed
// integer longer than 5 bytes or above 2^32 - 1, a text longer than its limit), makes the reader
// fail: that read and every later one return zero or empty and ok() turns false. Nothing is
// ever read outside the span.
// NOTE: the reader borrows its bytes; spans it returns point into them and live as long as they.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace tiltaim {

class Reader {
 public:
  Reader() = default;
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  bool at_end() const { return position_ == bytes_.size(); }
  std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  std::size_t position() const { return position_; }
  void fail() { ok_ = false; }

  std::uint8_t read_u8() {
    if (!need(1)) return 0;
    return bytes_[position_++];
  }
  bool read_bool() {
    const std::uint8_t v = read_u8();
    if (v > 1) fail();
    return ok_ && v == 1;
  }
  std::uint16_t read_u16() {
    if (!need(2)) return 0;
    const std::uint16_t v =
        static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return v;
  }
  std::uint32_t read_u32() {
    if (!need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[position_ + static_cast<std::size_t>(i)];
    position_ += 4;
    return v;
  }
  std::int32_t read_i32() { return static_cast<std::int32_t>(read_u32()); }
  float read_f32() {
    const std::uint32_t bits = read_u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::uint32_t read_packed_u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const std::uint8_t byte = read_u8();
      if (!ok_) return 0;
      // The fifth byte holds the top 4 bits only; anything more does not fit 32 bits.
      if (i == 4 && byte > 0x0F) break;
      value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) return value;
    }
    fail();
    return 0;
  }
  std::span<const std::uint8_t> read_bytes(std::size_t count) {
    if (!need(count)) return {};
    const auto out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
  }
  std::span<const std::uint8_t> read_rest() { return read_bytes(remaining()); }
  // A text written by Writer::write_string; longer than max_bytes fails.
  std::string read_string(std::size_t max_bytes = 1024) {
    const std::uint32_t size = read_packed_u32();
    if (size > max_bytes) {
      fail();
      return {};
    }
    const auto bytes = read_bytes(size);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  bool need(std::size_t count) {
    if (ok_ && bytes_.size() - position_ >= count) return true;
    ok_ = false;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace tiltaim
