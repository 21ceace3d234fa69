/*
 * Checks the byte layout of a LAN announcement and the error decode_announcement gives for a bad
 * one. The helpers build good datagrams through encode_announcement, and the tests compare them
 * with fixed bytes, decode them again, or copy and damage them. Expected layout: key at offset 0,
 * version at 4, sub-version at 6, sender id at 8, data length at 16, data from 18, then a 32-byte
 * fingerprint under sub-version 1. The damage cases patch bytes by these offsets, so a layout
 * change must be carried into them too.
 */
#include "platform/lan/announcement_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kKey = -123456789;  // negative: the key is signed on the wire too
// The decoder takes its data limit as an argument. A small one lets the cases reach both sides of
// it with short datagrams, and 17 still fits the low length byte at offset 16.
constexpr std::size_t kMaxData = 16;

// With the default data this gives 18 header bytes plus 4, so 22 in all. No fingerprint is set, so
// the sub-version is 0.
Bytes valid_datagram(Bytes data = {'A', 0, 'B', 0}) {
  Announcement a;
  a.key = kKey;
  a.sender_id = 0x0102030405060708ull;
  a.data = data;
  return encode_announcement(a);
}

TEST(AnnouncementFormat, LayoutIsLittleEndianAndRoundTrips) {
  const Bytes wire = valid_datagram();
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

Bytes fingerprint() {
  Bytes f(kAnnouncementFingerprintBytes);
  // Runs from 0xA0 to 0xBF without a repeat, so a shifted or reversed copy would not compare
  // equal.
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(0xA0 + i);
  return f;
}

// The sub-version is not set here: encode_announcement picks 1 because a fingerprint is present.
// The result is 18 + 4 + 32 = 54 bytes.
Bytes identity_datagram() {
  const Bytes data = {'A', 0, 'B', 0};
  const Bytes key = fingerprint();
  Announcement a;
  a.key = kKey;
  a.sender_id = 7;
  a.data = data;
  a.identity_fingerprint = key;
  return encode_announcement(a);
}

TEST(AnnouncementFormat, AnIdentityFingerprintFollowsTheDataUnderSubVersionOne) {
  const Bytes wire = identity_datagram();
  ASSERT_EQ(wire.size(), kAnnouncementHeaderBytes + 4 + kAnnouncementFingerprintBytes);
  // Offset 6 is the low byte of the little-endian sub-version.
  EXPECT_EQ(wire[6], 1) << "sub-version 1";
  EXPECT_EQ(Bytes(wire.end() - 32, wire.end()), fingerprint());

  const auto decoded = decode_announcement(wire, kKey, kMaxData);
  ASSERT_EQ(decoded.error, AnnouncementError::None);
  EXPECT_EQ(decoded.announcement.sub_version, 1);
  EXPECT_EQ(Bytes(decoded.announcement.data.begin(), decoded.announcement.data.end()),
            (Bytes{'A', 0, 'B', 0}));
  EXPECT_EQ(Bytes(decoded.announcement.identity_fingerprint.begin(),
                  decoded.announcement.identity_fingerprint.end()),
            fingerprint());
  // The earlier form still decodes, with no fingerprint.
  const auto plain = decode_announcement(valid_datagram(), kKey, kMaxData);
  ASSERT_EQ(plain.error, AnnouncementError::None);
  EXPECT_TRUE(plain.announcement.identity_fingerprint.empty());

  // A fingerprint of another length is not sent at all.
  const Bytes short_key(31, 1);
  Announcement bad;
  bad.identity_fingerprint = short_key;
  EXPECT_TRUE(encode_announcement(bad).empty());
}

TEST(AnnouncementFormat, FingerprintTextRoundTripsAndRejectsOtherForms) {
  const std::string text = fingerprint_text(fingerprint());
  // The first three bytes, 0xA0 0xA1 0xA2, become six lowercase digits, and the whole text has 64.
  EXPECT_EQ(text.substr(0, 6), "a0a1a2");
  EXPECT_EQ(fingerprint_bytes(text), fingerprint());
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(fingerprint_bytes(upper), fingerprint());
  std::string not_hex = text;
  not_hex[0] = 'g';
  std::string spaced = text;
  // Index 62 starts the last digit pair, turning "bf" into " f". Number parsing in the style of
  // strtoul skips a leading space and would accept that.
  spaced[62] = ' ';
  const std::vector<std::string> bad_forms = {std::string(), text.substr(1), text + "0", not_hex,
                                              spaced};
  for (const std::string& bad : bad_forms) {
    EXPECT_FALSE(fingerprint_bytes(bad)) << '"' << bad << '"';
  }
}

TEST(AnnouncementFormat, DataAtTheLimitAndEmptyDataAreAccepted) {
  // Both ends of the allowed range: 0 bytes, and exactly 16, since the limit itself is still
  // accepted.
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

// The datagram is taken by value, so the caller's good copy stays intact for the next case. The
// offset must lie inside it.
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

// Several cases have more than one defect and so fix the order of the checks. Nine bytes with a
// foreign key give WrongKey, not Truncated; version 2 with 40 extra bytes gives WrongVersion, not
// Oversized; a length of 65535 gives Oversized although the bytes are missing. In "length above
// the limit", 22 + 13 = 35 bytes match 18 + 17 exactly, so only the limit can refuse it.
TEST(AnnouncementFormat, RejectsEveryDamagedOrForeignDatagram) {
  const Bytes good = valid_datagram();
  const Bytes with_identity = identity_datagram();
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
      {"a later sub-version", with_byte(good, 6, 2), AnnouncementError::WrongVersion},
      {"sub-version 1 without its fingerprint", with_byte(good, 6, 1),
       AnnouncementError::Truncated},
      {"fingerprint cut short", cut(with_identity, with_identity.size() - 1),
       AnnouncementError::Truncated},
      {"bytes after the fingerprint", appended(with_identity, 1), AnnouncementError::Oversized},
      {"sub-version 0 with a fingerprint after the data", with_byte(with_identity, 6, 0),
       AnnouncementError::Oversized},
      {"other version with a longer header", appended(with_byte(good, 4, 2), 40),
       AnnouncementError::WrongVersion},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_announcement(c.datagram, kKey, kMaxData);
    EXPECT_EQ(decoded.error, c.error) << c.what << ": got " << to_string(decoded.error);
    // A refused datagram must hand no data to the caller, even where the data itself was intact.
    EXPECT_TRUE(decoded.announcement.data.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tiltaim
