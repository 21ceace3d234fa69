// libFuzzer target: every datagram a listener can receive goes through decode_announcement and,
// when accepted, through the table and the name decoder, exactly as a poll would take it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/discovery.h"
#include "core/utf16.h"
#include "platform/lan/announcement_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tiltaim::AnnouncementTable table(
      tiltaim::AnnouncementTableConfig{.capacity = 4, .lifetime_s = 64.0});
  const std::span<const std::uint8_t> datagram(data, size);
  // Both the key of a real run and a key taken from the input, so accepted paths are reached.
  const std::int32_t input_key =
      size >= 4 ? static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                            static_cast<std::uint32_t>(data[3]) << 24)
                : 0;
  for (const std::int32_t key : {0x5EED, input_key}) {
    const auto decoded = tiltaim::decode_announcement(datagram, key, 512);
    if (decoded.error != tiltaim::AnnouncementError::None) continue;
    const char address[] = {'1', '0', '.', '0', '.', '0', '.', static_cast<char>('0' + size % 8)};
    table.record(std::string_view(address, sizeof address), decoded.announcement.data,
                 tiltaim::fingerprint_text(decoded.announcement.identity_fingerprint),
                 static_cast<double>(size));
    table.expire(static_cast<double>(size));
    (void)tiltaim::decode_utf16le(decoded.announcement.data);
  }
  // The name decoder on its own takes any bytes at all.
  (void)tiltaim::decode_utf16le(datagram);
  return 0;
}
