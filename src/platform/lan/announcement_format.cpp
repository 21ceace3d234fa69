/*
 * Turns an Announcement into the bytes of one datagram and back, and a fingerprint into
 * hexadecimal text and back. Encoder and decoder share the little-endian helpers but each spells
 * out the field order or offsets itself, so a change to the header has to be made in both. The
 * encoder answers unfit input with an empty vector, the decoder with an error and a cleared
 * announcement. No state is kept between calls.
 */
#include "platform/lan/announcement_format.h"

namespace tiltaim {

namespace {

// Shifting makes the byte order independent of the host: 0x1234 in 2 bytes is appended as 0x34,
// 0x12. Higher bytes of `value` are dropped silently, so the caller makes sure that it fits.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no bounds check: the caller has already compared the datagram's size with offset + bytes.
// Each byte is widened to 64 bits before the shift, since shifting a plain int by 32 or more is
// undefined.
std::uint64_t get_le(std::span<const std::uint8_t> in, std::size_t offset, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[offset + i]} << (8 * i);
  return value;
}

}  // namespace

std::string_view to_string(AnnouncementError error) {
  switch (error) {
    case AnnouncementError::None:
      return "none";
    case AnnouncementError::Truncated:
      return "truncated";
    case AnnouncementError::Oversized:
      return "oversized";
    case AnnouncementError::WrongKey:
      return "wrong key";
    case AnnouncementError::WrongVersion:
      return "wrong version";
  }
  return "unknown";
}

std::vector<std::uint8_t> encode_announcement(const Announcement& a) {
  std::vector<std::uint8_t> out;
  // The length field has two bytes, so 65536 would go out as 0.
  if (a.data.size() > 0xFFFF) return out;
  const bool with_identity = !a.identity_fingerprint.empty();
  if (with_identity && a.identity_fingerprint.size() != kAnnouncementFingerprintBytes) return out;
  out.reserve(kAnnouncementHeaderBytes + a.data.size() + a.identity_fingerprint.size());
  put_le(out, static_cast<std::uint32_t>(a.key), 4);
  put_le(out, a.version, 2);
  // Has to agree with whether a fingerprint is appended below, because the decoder works out the
  // expected length from the sub-version.
  put_le(out, with_identity ? kAnnouncementSubVersionWithIdentity : kAnnouncementSubVersionPlain,
         2);
  put_le(out, a.sender_id, 8);
  put_le(out, a.data.size(), 2);
  out.insert(out.end(), a.data.begin(), a.data.end());
  out.insert(out.end(), a.identity_fingerprint.begin(), a.identity_fingerprint.end());
  return out;
}

DecodedAnnouncement decode_announcement(std::span<const std::uint8_t> datagram,
                                        std::int32_t expected_key, std::size_t max_data_bytes) {
  DecodedAnnouncement result;
  // The fields are filled in before they are checked, so a failure wipes them and the caller gets
  // no half-decoded announcement.
  auto fail = [&](AnnouncementError error) {
    result.error = error;
    result.announcement = {};
    return result;
  };
  // Key and versions come first: another program's traffic on the port, or a later version
  // whose header differs, is told apart from a damaged datagram of this version.
  if (datagram.size() < 8) return fail(AnnouncementError::Truncated);
  Announcement& a = result.announcement;
  a.key = static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(datagram, 0, 4)));
  a.version = static_cast<std::uint16_t>(get_le(datagram, 4, 2));
  a.sub_version = static_cast<std::uint16_t>(get_le(datagram, 6, 2));
  if (a.key != expected_key) return fail(AnnouncementError::WrongKey);
  if (a.version != kAnnouncementVersion || (a.sub_version != kAnnouncementSubVersionPlain &&
                                            a.sub_version != kAnnouncementSubVersionWithIdentity)) {
    return fail(AnnouncementError::WrongVersion);
  }
  // Catches 8 to 17 bytes with the right key and version, before the length and the sender id are
  // read.
  if (datagram.size() < kAnnouncementHeaderBytes) return fail(AnnouncementError::Truncated);
  const std::size_t data_length = get_le(datagram, 16, 2);
  if (data_length > max_data_bytes) return fail(AnnouncementError::Oversized);
  const std::size_t fingerprint_length =
      a.sub_version == kAnnouncementSubVersionWithIdentity ? kAnnouncementFingerprintBytes : 0;
  const std::size_t available = datagram.size() - kAnnouncementHeaderBytes;
  // The fit must be exact. Five data bytes with a fingerprint need 18 + 5 + 32 = 55 bytes: 54 are
  // truncated, 56 oversized.
  if (available < data_length + fingerprint_length) return fail(AnnouncementError::Truncated);
  if (available > data_length + fingerprint_length) return fail(AnnouncementError::Oversized);
  a.sender_id = get_le(datagram, 8, 8);
  a.data = datagram.subspan(kAnnouncementHeaderBytes, data_length);
  a.identity_fingerprint =
      datagram.subspan(kAnnouncementHeaderBytes + data_length, fingerprint_length);
  return result;
}

std::string fingerprint_text(std::span<const std::uint8_t> fingerprint) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * fingerprint.size());
  for (const std::uint8_t byte : fingerprint) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// Takes capitals too, while fingerprint_text writes lowercase, so a round trip normalises the
// text.
std::optional<std::vector<std::uint8_t>> fingerprint_bytes(std::string_view text) {
  if (text.size() != 2 * kAnnouncementFingerprintBytes) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kAnnouncementFingerprintBytes);
  // The length check above makes the size even, so i + 1 stays inside the text.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace tiltaim
