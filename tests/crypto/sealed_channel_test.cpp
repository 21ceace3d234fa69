// Sealed messages over a finished handshake: what one side seals the other opens, in any
// order and with gaps; a repeat, a message too far behind, a changed bit, a message sealed for
// the other direction or by another session is refused, by kind, and none of them moves the
// replay window.

#include <gtest/gtest.h>

#include "core/net/sealed_channel.h"
#include "support/test_crypto.h"

namespace tiltaim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Session keys as a finished handshake would give them to the two sides.
std::pair<SessionKeys, SessionKeys> session_pair() {
  SessionKeys phone, desktop;
  test_crypto().random_bytes(phone.send.bytes());
  test_crypto().random_bytes(phone.receive.bytes());
  desktop.send = phone.receive;
  desktop.receive = phone.send;
  return {phone, desktop};
}

struct Link {
  std::pair<SessionKeys, SessionKeys> keys = session_pair();
  SealedChannel phone{test_crypto(), keys.first};
  SealedChannel desktop{test_crypto(), keys.second};

  Bytes seal(SealedChannel& from, const Bytes& plain) {
    Writer out;
    EXPECT_TRUE(from.seal(plain, out));
    return {out.bytes().begin(), out.bytes().end()};
  }
  OpenResult open(SealedChannel& at, const Bytes& message, Bytes* plain = nullptr) {
    Bytes out;
    const OpenResult result = at.open(message, out);
    if (plain) *plain = out;
    return result;
  }
};

TEST(SealedChannel, EachDirectionOpensWhatTheOtherSealed) {
  Link link;
  const Bytes position = {7, 1, 0, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes message = link.seal(link.phone, position);
  EXPECT_EQ(message.size(), 1 + 1 + position.size() + kAeadTagBytes);
  EXPECT_EQ(message[0], kSealedMessageType);
  Bytes opened;
  ASSERT_EQ(link.open(link.desktop, message, &opened), OpenResult::Opened);
  EXPECT_EQ(opened, position);
  const Bytes reply = link.seal(link.desktop, {5, 5});
  ASSERT_EQ(link.open(link.phone, reply, &opened), OpenResult::Opened);
  EXPECT_EQ(opened, (Bytes{5, 5}));
  const Bytes second = link.seal(link.phone, position);
  EXPECT_EQ(link.open(link.phone, second), OpenResult::Forged)
      << "a message sealed for the other direction does not open";
}

TEST(SealedChannel, LostAndReorderedMessagesOpenButEachOnlyOnce) {
  Link link;
  std::vector<Bytes> sent;
  for (std::uint8_t i = 0; i < 100; ++i) sent.push_back(link.seal(link.phone, {i}));
  // 0..9 in order, 20 skipped ahead, then 15, 12 late, 10 lost for good, 99, then late 40 (59
  // behind 99: inside the window) and 30 (69 behind: too old).
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 15, 12, 99, 40}) {
    Bytes plain;
    ASSERT_EQ(link.open(link.desktop, sent[static_cast<size_t>(i)], &plain), OpenResult::Opened)
        << i;
    EXPECT_EQ(plain, (Bytes{static_cast<std::uint8_t>(i)}));
  }
  for (int i : {3, 20, 15, 99, 40})
    EXPECT_EQ(link.open(link.desktop, sent[static_cast<size_t>(i)]), OpenResult::Replayed) << i;
  EXPECT_EQ(link.open(link.desktop, sent[30]), OpenResult::Replayed) << "too old to tell";
  EXPECT_EQ(link.open(link.desktop, sent[98]), OpenResult::Opened) << "still in the window";
}

TEST(SealedChannel, EveryFlippedBitIsAForgeryAndDoesNotSpendItsCounter) {
  Link link;
  const Bytes message = link.seal(link.phone, {1, 2, 3, 4, 5, 6, 7, 8});
  for (std::size_t byte = 0; byte < message.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes changed = message;
      changed[byte] ^= static_cast<std::uint8_t>(1 << bit);
      const OpenResult result = link.open(link.desktop, changed);
      // Bytes 0 and 1 are the type and the counter: a change there makes the message unreadable
      // or names another counter, under which the tag does not verify either.
      if (byte >= 2)
        EXPECT_EQ(result, OpenResult::Forged) << "byte " << byte << " bit " << bit;
      else
        EXPECT_NE(result, OpenResult::Opened) << "byte " << byte << " bit " << bit;
    }
  }
  EXPECT_EQ(link.open(link.desktop, message), OpenResult::Opened)
      << "forgeries did not use up the real message's counter";
}

TEST(SealedChannel, AnotherSessionsMessagesAndJunkAreRefused) {
  Link link, other;
  EXPECT_EQ(link.open(link.desktop, other.seal(other.phone, {1})), OpenResult::Forged);
  Bytes short_tag(2 + kAeadTagBytes - 1, 0);
  short_tag[0] = kSealedMessageType;
  const Bytes junk[] = {{},
                        {kSealedMessageType},
                        {kSealedMessageType, 0x80},
                        short_tag,
                        {1, 0x54, 0x41, 0x49, 0x4D, 2, 0}};
  for (const Bytes& bytes : junk) EXPECT_EQ(link.open(link.desktop, bytes), OpenResult::Malformed);
}

}  // namespace
}  // namespace tiltaim::test
