// The wire codec: the reader's bounds and value checks, and the message decoder against every
// kind of malformed input (empty, unknown, truncated at every length, impossible values,
// trailing bytes), with round trips of well-formed messages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/net/messages.h"
#include "core/net/reader.h"
#include "core/net/remote_calls.h"
#include "core/net/writer.h"

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Makes a copy, so the result survives the clear() and reuse of the writer.
Bytes bytes_of(const Writer& w) {
  return {w.bytes().begin(), w.bytes().end()};
}

TEST(Reader, PackedIntegersRoundTripAndOverlongOnesFail) {
  // Values on both sides of a length change, at 7 bits a byte: 127 fits in one byte and 128 needs
  // two, 16383 fits in two and 16384 needs three. 0x0FFFFFFF fills four bytes and 0xFFFFFFFF needs
  // a fifth.
  for (std::uint32_t v : {0u, 1u, 127u, 128u, 16383u, 16384u, 0x0FFFFFFFu, 0xFFFFFFFFu}) {
    Writer w;
    w.write_packed_u32(v);
    Reader r(w.bytes());
    EXPECT_EQ(r.read_packed_u32(), v);
    EXPECT_TRUE(r.ok() && r.at_end()) << v;
  }
  struct Case {
    Bytes bytes;
    const char* why;
  };
  // Four bytes carry 28 bits, so the fifth may add only 4 more; 0x10 there would set bit 32. The
  // six-byte case would be a plain zero if its length were not limited.
  const Case bad[] = {
      {{0x80}, "continuation without a next byte"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x10}, "a fifth byte above 4 bits"},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, "six bytes"},
      {{}, "nothing"},
  };
  for (const auto& c : bad) {
    Reader r(c.bytes);
    // A failed read gives 0, the same as an encoded 0, so only ok() tells them apart.
    EXPECT_EQ(r.read_packed_u32(), 0u) << c.why;
    EXPECT_FALSE(r.ok()) << c.why;
  }
}

TEST(Reader, AFailedReadIsStickyAndNeverReadsPastTheEnd) {
  const Bytes three = {1, 2, 3};
  Reader r(three);
  // Needs four bytes where there are three. The failure must also use up the reader, as the checks
  // on remaining() and read_bytes() below show, so a loop over the remaining bytes comes to an
  // end.
  EXPECT_EQ(r.read_u32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.read_u8(), 0u) << "later reads return zero although a byte is there";
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_TRUE(r.read_bytes(1).empty());

  const Bytes two = {2};
  Reader b(two);
  EXPECT_FALSE(b.read_bool());
  EXPECT_FALSE(b.ok()) << "a bool is 0 or 1";

  Writer w;
  w.write_string("abcdef");
  Reader s(w.bytes());
  // Six characters against a limit of 5: the string is refused whole, not shortened.
  EXPECT_EQ(s.read_string(5), "");
  EXPECT_FALSE(s.ok()) << "longer than its limit";
}

TEST(Reader, ValuesAreLittleEndianAndFloatsKeepTheirBits) {
  Writer w;
  w.write_u16(0x1234);
  w.write_i32(-2);
  w.write_f32(-0.0f);
  w.write_f32(std::numeric_limits<float>::quiet_NaN());
  // In order: 34 12 for 0x1234, FE FF FF FF for -2, 00 00 00 80 for -0.0 with its sign in the last
  // byte, and 00 00 C0 7F for the NaN.
  EXPECT_EQ(bytes_of(w), (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00,
                                0x00, 0xC0, 0x7F}));
  Reader r(w.bytes());
  EXPECT_EQ(r.read_u16(), 0x1234);
  EXPECT_EQ(r.read_i32(), -2);
  // Compares the sign bit because -0.0 == 0.0 holds, so an equality check would miss a lost sign.
  EXPECT_TRUE(std::signbit(r.read_f32()));
  EXPECT_TRUE(std::isnan(r.read_f32())) << "passed on as it came: receivers check finiteness";
}

// Well-formed messages of every type.
std::vector<Bytes> valid_messages() {
  static const Bytes state_a = {1, 2, 3}, state_b = {};
  std::vector<Bytes> out;
  Writer w;
  encode_hello(w, {kNetworkProtocolVersion, {}});
  out.push_back(bytes_of(w));
  w.clear();
  encode_welcome(w, {kNetworkProtocolVersion, 300});
  out.push_back(bytes_of(w));
  w.clear();
  encode_refuse(w, {RefuseReason::ServerFull, 1, 16});
  out.push_back(bytes_of(w));
  w.clear();
  SpawnMessage spawn;
  spawn.net_id = 1000;
  spawn.local_player = true;
  spawn.component_count = 2;
  spawn.states[0] = state_a;
  spawn.states[1] = state_b;
  encode_spawn(w, spawn);
  out.push_back(bytes_of(w));
  w.clear();
  encode_despawn(w, {7});
  out.push_back(bytes_of(w));
  w.clear();
  StateMessage state;
  state.net_id = 7;
  state.components = 0b101;
  state.states[0] = state_a;
  state.states[2] = state_a;
  encode_state(w, state);
  out.push_back(bytes_of(w));
  w.clear();
  begin_call(w, MessageType::Command, 7, 1, 0xBEEF);
  w.write_f32(0.5f);
  out.push_back(bytes_of(w));
  w.clear();
  begin_call(w, MessageType::Rpc, 7, 0, 0x0102);
  out.push_back(bytes_of(w));
  return out;
}

TEST(Messages, WellFormedMessagesDecodeToWhatWasEncoded) {
  const auto messages = valid_messages();
  for (const auto& m : messages) EXPECT_EQ(decode_message(m).error, DecodeError::None);

  const auto spawn = decode_message(messages[3]);
  const auto& s = std::get<SpawnMessage>(spawn.message);
  EXPECT_EQ(s.net_id, 1000u);
  EXPECT_TRUE(s.local_player);
  ASSERT_EQ(s.component_count, 2u);
  EXPECT_EQ(Bytes(s.states[0].begin(), s.states[0].end()), (Bytes{1, 2, 3}));
  EXPECT_TRUE(s.states[1].empty());

  const auto state = decode_message(messages[5]);
  const auto& st = std::get<StateMessage>(state.message);
  EXPECT_EQ(st.components, 0b101u);
  EXPECT_EQ(st.states[2].size(), 3u);
  // Component 1 is not in the mask, so its slot stays empty and the second state lands in slot 2,
  // not 1.
  EXPECT_TRUE(st.states[1].empty());

  const auto command = decode_message(messages[6]);
  const auto& c = std::get<CommandMessage>(command.message);
  EXPECT_EQ(c.net_id, 7u);
  EXPECT_EQ(c.component, 1);
  EXPECT_EQ(c.call, 0xBEEF);
  EXPECT_EQ(c.args.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<RpcMessage>(decode_message(messages[7]).message));
}

TEST(Messages, TheHandshakeTravelsAfterTheHelloAndInItsOwnMessages) {
  // Whatever follows a hello's version belongs to that version: a version 1 hello (nothing
  // after it) still decodes, so that the server can refuse it by its version.
  const Bytes v1 = {1, 'T', 'A', 'I', 'M', 1, 0};
  const auto old = decode_message(v1);
  ASSERT_EQ(old.error, DecodeError::None);
  EXPECT_EQ(std::get<HelloMessage>(old.message).version, 1);
  EXPECT_TRUE(std::get<HelloMessage>(old.message).handshake.empty());

  const Bytes key(32, 0xAB);
  Writer w;
  encode_hello(w, {kNetworkProtocolVersion, key});
  const Bytes hello_bytes = bytes_of(w);
  const auto hello = decode_message(hello_bytes);
  ASSERT_EQ(hello.error, DecodeError::None);
  const auto& h = std::get<HelloMessage>(hello.message);
  EXPECT_EQ(h.version, 3);
  EXPECT_EQ(h.kind, HelloHandshake::XX);
  EXPECT_EQ(hello_bytes[7], 1) << "version 3 names the handshake before its first message";
  EXPECT_EQ(Bytes(h.handshake.begin(), h.handshake.end()), key);
  w.clear();
  encode_hello(w, {kNetworkProtocolVersion, key, HelloHandshake::IK});
  const Bytes proving = bytes_of(w);
  EXPECT_EQ(proving[7], 2);
  EXPECT_EQ(std::get<HelloMessage>(decode_message(proving).message).kind, HelloHandshake::IK);
  // A version 2 hello has no kind: everything after its version is its handshake, and the
  // server refuses it by its version.
  const Bytes v2 = {1, 'T', 'A', 'I', 'M', 2, 0, 1, 2, 3};
  const auto decoded_v2 = decode_message(v2);
  const auto& two = std::get<HelloMessage>(decoded_v2.message);
  EXPECT_EQ(two.version, 2);
  EXPECT_EQ(two.handshake.size(), 3u);

  w.clear();
  encode_handshake_reply(w, {key});
  EXPECT_EQ(bytes_of(w)[0], 9);
  EXPECT_TRUE(std::holds_alternative<HandshakeReplyMessage>(decode_message(bytes_of(w)).message));
  w.clear();
  encode_handshake_finish(w, {key});
  EXPECT_EQ(bytes_of(w)[0], 10);
  EXPECT_TRUE(std::holds_alternative<HandshakeFinishMessage>(decode_message(bytes_of(w)).message));
  w.clear();
  PairingCodeMessage code;
  code.desktop_nonce.fill(7);
  encode_pairing_code(w, code);
  EXPECT_EQ(bytes_of(w).size(), 33u);
  EXPECT_EQ(std::get<PairingCodeMessage>(decode_message(bytes_of(w)).message).desktop_nonce,
            code.desktop_nonce);
  const Bytes sealed = {11, 0, 1, 2, 3};
  EXPECT_EQ(std::get<SealedMessage>(decode_message(sealed).message).bytes.size(), 5u)
      << "a sealed message comes whole, for its session to open";
}

TEST(Messages, EveryTruncationOfAMessageIsRefused) {
  for (const auto& m : valid_messages()) {
    // The first byte of each message is its type.
    const auto type = static_cast<MessageType>(m[0]);
    // A call's arguments are the rest of the message: only its 4-byte header can be cut short.
    const size_t shortest_whole =
        (type == MessageType::Command || type == MessageType::Rpc) ? 5 : m.size();
    // Starts at 0, so the empty message is covered for each type.
    for (size_t n = 0; n < shortest_whole; ++n) {
      const Bytes cut(m.begin(), m.begin() + static_cast<long>(n));
      EXPECT_NE(decode_message(cut).error, DecodeError::None)
          << "type " << int(m[0]) << " cut to " << n << " bytes";
    }
  }
}

TEST(Messages, ImpossibleValuesAndLeftoversAreRefused) {
  struct Case {
    Bytes bytes;
    DecodeError error;
    const char* why;
  };
  const Case cases[] = {
      {{}, DecodeError::Empty, "nothing"},
      {{0}, DecodeError::UnknownType, "type 0"},
      {{14, 0, 0}, DecodeError::UnknownType, "type 14"},
      {{13, 0}, DecodeError::TrailingBytes, "a goodbye with a byte more"},
      {{1, 'X', 'A', 'I', 'M', 1, 0}, DecodeError::NotThisProtocol, "hello without the magic"},
      {{1, 'T', 'A', 'I', 'M', 3, 0, 3}, DecodeError::BadValue, "hello of an unknown handshake"},
      {{1, 'T', 'A', 'I', 'M', 3, 0, 0}, DecodeError::BadValue, "hello of handshake 0"},
      {{2, 1, 0, 0}, DecodeError::BadValue, "welcome to connection 0"},
      {{3, 8, 1, 0, 0}, DecodeError::BadValue, "unknown refusal reason"},
      {{3, 0, 1, 0, 0}, DecodeError::BadValue, "refusal reason 0"},
      {{12, 1, 2}, DecodeError::Truncated, "a pairing nonce cut short"},
      {Bytes(34, 12), DecodeError::TrailingBytes, "a pairing nonce with a byte more"},
      {{4, 2, 1, 0}, DecodeError::BadValue, "spawn flag bits that mean nothing"},
      {{4, 0, 0, 0}, DecodeError::BadValue, "spawn of object 0"},
      {{4, 0, 1, 33}, DecodeError::BadValue, "33 components"},
      {{4, 0, 1, 1, 5, 1, 2}, DecodeError::Truncated, "a slice longer than the rest"},
      {{4, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, DecodeError::Truncated, "a 4 GiB slice"},
      {{4, 0, 1, 0, 0}, DecodeError::TrailingBytes, "spawn with a byte more"},
      {{5, 0}, DecodeError::BadValue, "despawn of object 0"},
      {{6, 1, 0}, DecodeError::BadValue, "state with no component"},
      {{6, 1, 0x80, 0x80, 0x80, 0x80, 0x08}, DecodeError::Truncated, "state of component 31 cut"},
      {{7, 0, 0, 1, 0}, DecodeError::BadValue, "command for object 0"},
      {{8, 1, 32, 1, 0}, DecodeError::BadValue, "rpc for component 32"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_message(c.bytes).error, c.error) << c.why;
}

// The worked session of docs/protocol.md, section 10: the bytes a client written from the
// document would send and expect.
TEST(Messages, TheDocumentedSessionHasTheseBytes) {
  const auto call = [](MessageType type, const char* name) {
    Writer w;
    begin_call(w, type, 1, 1, remote_call_id(name));
    return w;
  };
  Writer hello, welcome, spawn, drives, state;
  encode_hello(hello, {kNetworkProtocolVersion, {}, HelloHandshake::IK});
  encode_welcome(welcome, {3, 1});
  Writer mode0, status, update;
  mode0.write_i32(0);
  mode0.write_u8(0);
  SpawnMessage s;
  s.net_id = 1;
  s.local_player = true;
  s.component_count = 2;
  s.states[1] = mode0.bytes();
  encode_spawn(spawn, s);
  status.write_packed_u32(2);
  status.write_u8(1);
  StateMessage d;
  d.net_id = 1;
  d.components = 0x02;
  d.states[1] = status.bytes();
  encode_state(drives, d);
  update.write_packed_u32(1);
  update.write_i32(1);
  StateMessage u;
  u.net_id = 1;
  u.components = 0x02;
  u.states[1] = update.bytes();
  encode_state(state, u);
  Writer change = call(MessageType::Command, "CmdChangeReloadOption");
  change.write_i32(1);
  Writer position = call(MessageType::Command, "CmdUpdateMousePosition");
  position.write_f32(0.60526f);
  position.write_f32(0.5f);

  Writer monitor = call(MessageType::Rpc, "RpcMonitorSize");
  monitor.write_u32(1920);
  monitor.write_u32(1080);

  // Version 3 follows the hello's version with the handshake's kind (the proving one, from a
  // phone the desktop trusts) and its first message (none here), and seals everything after
  // the handshake; the plain messages inside are these.
  EXPECT_EQ(bytes_of(hello), (Bytes{0x01, 0x54, 0x41, 0x49, 0x4D, 0x03, 0x00, 0x02}));
  EXPECT_EQ(bytes_of(welcome), (Bytes{0x02, 0x03, 0x00, 0x01}));
  EXPECT_EQ(bytes_of(spawn),
            (Bytes{0x04, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(bytes_of(drives), (Bytes{0x06, 0x01, 0x02, 0x02, 0x02, 0x01}));
  EXPECT_EQ(bytes_of(monitor),
            (Bytes{0x08, 0x01, 0x01, 0xB7, 0xAA, 0x80, 0x07, 0x00, 0x00, 0x38, 0x04, 0x00, 0x00}));
  Writer goodbye;
  encode_goodbye(goodbye);
  EXPECT_EQ(bytes_of(goodbye), (Bytes{0x0D}));
  EXPECT_TRUE(std::holds_alternative<GoodbyeMessage>(decode_message(bytes_of(goodbye)).message));
  EXPECT_EQ(bytes_of(change), (Bytes{0x07, 0x01, 0x01, 0x5A, 0xDB, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(bytes_of(state), (Bytes{0x06, 0x01, 0x02, 0x05, 0x01, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(bytes_of(position),
            (Bytes{0x07, 0x01, 0x01, 0xEC, 0x15, 0x52, 0xF2, 0x1A, 0x3F, 0x00, 0x00, 0x00, 0x3F}));
  EXPECT_EQ(bytes_of(call(MessageType::Command, "CmdFire")), (Bytes{0x07, 0x01, 0x01, 0x71, 0x92}));
  EXPECT_EQ(bytes_of(call(MessageType::Rpc, "RpcFireDone")), (Bytes{0x08, 0x01, 0x01, 0xB2, 0x81}));
  // The call-id table of section 7.
  const std::pair<const char*, std::uint16_t> ids[] = {{"CmdUpdateMousePosition", 0x15EC},
                                                       {"CmdLeftClic", 0x6852},
                                                       {"CmdLeftRelease", 0x064D},
                                                       {"CmdRightClic", 0xEC4B},
                                                       {"CmdRightRelease", 0x470D},
                                                       {"CmdFire", 0x9271},
                                                       {"CmdReload", 0x913E},
                                                       {"CmdSpecialActionClic", 0x5C11},
                                                       {"CmdSpecialActionRelease", 0xDF41},
                                                       {"CmdChangeReloadOption", 0xDB5A},
                                                       {"CmdRequestDrive", 0xF96F},
                                                       {"RpcFireDone", 0x81B2},
                                                       {"RpcMonitorSize", 0xAAB7}};
  for (const auto& [name, id] : ids) EXPECT_EQ(remote_call_id(name), id) << name;
}

}  // namespace
}  // namespace tiltaim
