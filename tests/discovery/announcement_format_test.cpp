/*
 * Checks the announcement codec against a datagram written out by hand and by feeding the
 * encoder's output back to the decoder. One helper makes the good datagram, and small helpers each
 * damage a copy of it. The damaged copies are decoded with the same key and data limit, and the
 * errors expected also fix an order of checks: a foreign key or version is reported even when the
 * size is wrong too.
 */
#include "platform/lan/announcement_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kKey = -123456789;  // negative: the key is signed on the wire too
constexpr std::size_t kMaxData = 16;

Bytes valid_datagram(Bytes data = {'A', 0, 'B', 0}) {
  Announcement a;
  a.key = kKey;
  a.sender_id = 0x0102030405060708ull;
  a.data = data;
  return encode_announcement(a);
}

TEST(AnnouncementFormat, LayoutIsLittleEndianAndRoundTrips) {
  const Bytes wire = valid_datagram();
  // The header takes 4 + 2 + 2 + 8 + 2 = 18 bytes, so the length sits at offset 16 and data starts
  // at 18; the offsets in the damage table rely on this.
  const Bytes expected = {0xEB, 0x32, 0xA4, 0xF8,  // key -123456789
                          0x01, 0x00, 0x00, 0x00,  // version 1, sub-version 0
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // sender id
                          0x04, 0x00,                                      // data length
                          'A',  0,    'B',  0};
  EXPECT_EQ(wire, expected);

  const auto decoded = decode_announcement(wire, kKey, kMaxData);
  ASSERT_EQ(decoded.error, AnnouncementError::None);
  EXPECT_EQ(decoded.announcement.key, kKey);
  EXPECT_EQ(decoded.announcement.sender_id, 0x0102030405060708ull);
  EXPECT_EQ(Bytes(decoded.announcement.data.begin(), decoded.announcement.data.end()),
            (Bytes{'A', 0, 'B', 0}));
}

TEST(AnnouncementFormat, DataAtTheLimitAndEmptyDataAreAccepted) {
  for (const Bytes& data : {Bytes{}, Bytes(kMaxData, 0x41)}) {
    const auto decoded = decode_announcement(valid_datagram(data), kKey, kMaxData);
    EXPECT_EQ(decoded.error, AnnouncementError::None) << data.size() << " bytes";
    EXPECT_EQ(decoded.announcement.data.size(), data.size());
  }
}

struct Damage {
  const char* what;
  Bytes datagram;
  AnnouncementError error;
};

// Takes the datagram by value, so the caller's good copy stays intact; the offset must lie inside
// it, as it is not checked.
Bytes with_byte(Bytes b, std::size_t offset, std::uint8_t value) {
  b[offset] = value;
  return b;
}

Bytes cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes appended(Bytes b, std::size_t extra) {
  b.insert(b.end(), extra, 0);
  return b;
}

TEST(AnnouncementFormat, RejectsEveryDamagedOrForeignDatagram) {
  const Bytes good = valid_datagram();
  // A claimed length of 17 comes with 4 + 13 = 17 data bytes, so the limit of 16 is the one reason
  // to refuse it. A claimed 65535 with 4 bytes present must read as Oversized, not Truncated: the
  // limit is judged before the bytes present.
  const std::vector<Damage> cases = {
      {"empty", {}, AnnouncementError::Truncated},
      {"shorter than key and versions", cut(good, 7), AnnouncementError::Truncated},
      {"header cut before the length", cut(good, 17), AnnouncementError::Truncated},
      {"data cut short", cut(good, good.size() - 1), AnnouncementError::Truncated},
      {"length claims more than sent", with_byte(good, 16, 10), AnnouncementError::Truncated},
      {"bytes after the data", appended(good, 1), AnnouncementError::Oversized},
      {"length above the limit", appended(with_byte(good, 16, kMaxData + 1), kMaxData - 3),
       AnnouncementError::Oversized},
      {"length field at 65535", with_byte(with_byte(good, 16, 0xFF), 17, 0xFF),
       AnnouncementError::Oversized},
      {"other key", with_byte(good, 0, 0x00), AnnouncementError::WrongKey},
      {"other key, too short to be ours", with_byte(cut(good, 9), 3, 0x00),
       AnnouncementError::WrongKey},
      {"other version", with_byte(good, 4, 2), AnnouncementError::WrongVersion},
      {"other sub-version", with_byte(good, 6, 1), AnnouncementError::WrongVersion},
      {"other version with a longer header", appended(with_byte(good, 4, 2), 40),
       AnnouncementError::WrongVersion},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_announcement(c.datagram, kKey, kMaxData);
    EXPECT_EQ(decoded.error, c.error) << c.what << ": got " << to_string(decoded.error);
    // Rejection must leave no partial data behind, whichever check failed.
    EXPECT_TRUE(decoded.announcement.data.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tiltaim
