// libFuzzer target: the bounds-checked reader driven by the input itself. The first byte of
// each step picks a read; the reader must never go past the end, and once failed stays failed.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/net/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t ops = data[0];
  tiltaim::Reader r(std::span<const std::uint8_t>(data + 1, size - 1));
  bool failed = false;
  for (std::size_t i = 0; i < ops; ++i) {
    const std::size_t before = r.position();
    switch ((i * 7 + ops) % 9) {
      case 0:
        (void)r.read_u8();
        break;
      case 1:
        (void)r.read_bool();
        break;
      case 2:
        (void)r.read_u16();
        break;
      case 3:
        (void)r.read_u32();
        break;
      case 4:
        (void)r.read_f32();
        break;
      case 5:
        (void)r.read_packed_u32();
        break;
      case 6:
        (void)r.read_string(64);
        break;
      case 7:
        (void)r.read_bytes(i);
        break;
      case 8:
        (void)r.read_rest();
        break;
    }
    if (r.position() > size - 1 || r.position() < before) std::abort();
    if (failed && r.ok()) std::abort();
    failed = !r.ok();
  }
  return 0;
}
