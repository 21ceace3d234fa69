#pragma once
// The wire form of one discovery announcement: a single UDP datagram, little-endian.
//
//   offset  size  field
//        0     4  key          signed 32-bit; listeners drop other keys
//        4     2  version      unsigned 16-bit; listeners drop other versions
//        6     2  sub_version  unsigned 16-bit: 0 or 1; listeners drop others
//        8     8  sender_id    unsigned 64-bit, random per discovery object; drops own echoes
//       16     2  data_length  unsigned 16-bit, bytes of data that follow
//       18     n  data         exactly data_length bytes
//     18+n    32  fingerprint  sub-version 1 only: SHA-256 of the sender's identity public key
//                              (nothing follows it; sub-version 0 ends after the data)
//
// A sender with an identity announces sub-version 1, one without announces 0; listeners take
// both, so a phone still hears a desktop of the earlier form. The decoder reads only inside the
// datagram it is given and never trusts data_length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiltaim {

inline constexpr std::size_t kAnnouncementHeaderBytes = 18;
inline constexpr std::uint16_t kAnnouncementVersion = 1;
inline constexpr std::uint16_t kAnnouncementSubVersionPlain = 0;
inline constexpr std::uint16_t kAnnouncementSubVersionWithIdentity = 1;
inline constexpr std::size_t kAnnouncementFingerprintBytes = 32;

struct Announcement {
  std::int32_t key = 0;
  std::uint16_t version = kAnnouncementVersion;
  // Set by the decoder; the encoder writes the one that fits `identity_fingerprint`.
  std::uint16_t sub_version = kAnnouncementSubVersionPlain;
  std::uint64_t sender_id = 0;
  // NOTE: after decode_announcement these view the datagram buffer; copy them before the buffer
  // is reused.
  std::span<const std::uint8_t> data;
  // Empty, or kAnnouncementFingerprintBytes bytes.
  std::span<const std::uint8_t> identity_fingerprint;
};

// Why a datagram was not taken. The listener counts each kind.
enum class AnnouncementError {
  None,
  Truncated,  // shorter than the header, or than header + data_length
  Oversized,  // data_length above the limit, or bytes after the data (and fingerprint)
  WrongKey,
  WrongVersion,  // version or sub-version differs
};

std::string_view to_string(AnnouncementError error);

// Gives nothing when the data is longer than 65535 bytes or the fingerprint is neither empty nor
// kAnnouncementFingerprintBytes long: callers check first.
std::vector<std::uint8_t> encode_announcement(const Announcement& announcement);

struct DecodedAnnouncement {
  AnnouncementError error = AnnouncementError::None;
  Announcement announcement;  // meaningful only when error is None
};

// Checks the key, then the versions, then the layout (truncated/oversized); what passes comes
// back with `data` viewing `datagram`.
DecodedAnnouncement decode_announcement(std::span<const std::uint8_t> datagram,
                                        std::int32_t expected_key, std::size_t max_data_bytes);

// A fingerprint's text form (64 lowercase hex digits, as core/net/fingerprint.h writes it) and
// back; nothing for text of another form.
std::string fingerprint_text(std::span<const std::uint8_t> fingerprint);
std::optional<std::vector<std::uint8_t>> fingerprint_bytes(std::string_view text);

}  // namespace tiltaim
