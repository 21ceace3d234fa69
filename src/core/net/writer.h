#pragma once
// Message writer: appends little-endian values to a growing byte buffer. Every value has a fixed
// width except the packed unsigned 32-bit integer (1 to 5 bytes) and texts (packed length, then
// UTF-8 bytes). Readers mirror it in core/net/reader.h.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace tiltaim {

class Writer {
 public:
  void write_u8(std::uint8_t value) { bytes_.push_back(value); }
  void write_bool(bool value) { write_u8(value ? 1 : 0); }
  void write_u16(std::uint16_t value) {
    write_u8(static_cast<std::uint8_t>(value));
    write_u8(static_cast<std::uint8_t>(value >> 8));
  }
  void write_u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) write_u8(static_cast<std::uint8_t>(value >> shift));
  }
  void write_i32(std::int32_t value) { write_u32(static_cast<std::uint32_t>(value)); }
  void write_f32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    write_u32(bits);
  }
  // The packed unsigned 32-bit integer: 7 bits per byte, lowest first; every byte but the last
  // has its high bit set. 0..127 take one byte.
  void write_packed_u32(std::uint32_t value) {
    while (value >= 0x80) {
      write_u8(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    write_u8(static_cast<std::uint8_t>(value));
  }
  void write_bytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  // Packed byte count, then the bytes (UTF-8 by convention).
  void write_string(std::string_view text) {
    write_packed_u32(static_cast<std::uint32_t>(text.size()));
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    bytes_.insert(bytes_.end(), p, p + text.size());
  }

  // Overwrites one byte already written (message headers patched per recipient).
  void patch_u8(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // Keeps the allocation, so a scratch writer reused every frame does not allocate.
  void clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tiltaim
