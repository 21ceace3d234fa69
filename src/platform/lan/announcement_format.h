#pragma once
// The wire form of one discovery announcement: a single UDP datagram, little-endian.
//
//   offset  size  field
//        0     4  key          signed 32-bit; listeners drop other keys
//        4     2  version      unsigned 16-bit; listeners drop other versions
//        6     2  sub_version  unsigned 16-bit; listeners drop other sub-versions
//        8     8  sender_id    unsigned 64-bit, random per discovery object; drops own echoes
//       16     2  data_length  unsigned 16-bit, bytes of data that follow
//       18     n  data         exactly data_length bytes, nothing after them
//
// The decoder reads only inside the datagram it is given and never trusts data_length.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tiltaim {

inline constexpr std::size_t kAnnouncementHeaderBytes = 18;
inline constexpr std::uint16_t kAnnouncementVersion = 1;
inline constexpr std::uint16_t kAnnouncementSubVersion = 0;

struct Announcement {
  std::int32_t key = 0;
  std::uint16_t version = kAnnouncementVersion;
  std::uint16_t sub_version = kAnnouncementSubVersion;
  std::uint64_t sender_id = 0;
  // NOTE: after decode_announcement this views the datagram buffer; copy it before the buffer
  // is reused.
  std::span<const std::uint8_t> data;
};

// Why a datagram was not taken. The listener counts each kind.
enum class AnnouncementError {
  None,
  Truncated,  // shorter than the header, or than header + data_length
  Oversized,  // data_length above the limit, or bytes after the data
  WrongKey,
  WrongVersion,  // version or sub-version differs
};

std::string_view to_string(AnnouncementError error);

// Appends nothing when the data is longer than 65535 bytes: callers check the limit first.
std::vector<std::uint8_t> encode_announcement(const Announcement& announcement);

struct DecodedAnnouncement {
  AnnouncementError error = AnnouncementError::None;
  Announcement announcement;  // meaningful only when error is None
};

// Checks the key, then the versions, then the layout (truncated/oversized); what passes comes
// back with `data` viewing `datagram`.
DecodedAnnouncement decode_announcement(std::span<const std::uint8_t> datagram,
                                        std::int32_t expected_key, std::size_t max_data_bytes);

}  // namespace tiltaim
