/*
 * Turns packets into typed messages and back. decode_message picks a branch by the first byte and
 * reads that type's fields through one Reader, whose failure can be tested once after several
 * reads. Apart from sealed messages and calls, every successful decode passes through finish,
 * which demands that the packet was used up exactly. The encode functions append the same fields
 * in the same order to a Writer, so a layout change has to be made on both sides.
 */
#include "core/net/messages.h"

#include <algorithm>

#include "core/net/reader.h"

namespace tiltaim {
namespace {

// The only flag bit a spawn may carry; decode_message rejects a packet with another bit set, so a
// new flag is a protocol change.
constexpr std::uint8_t kSpawnLocalPlayer = 0x01;

// Reads one length-prefixed slice; false (and the reader failed) when it does not fit.
bool read_slice(Reader& r, std::span<const std::uint8_t>& out) {
  out = r.read_bytes(r.read_packed_u32());
  return r.ok();
}

// Mirror of read_slice. An empty slice still writes its zero length, which keeps the slices after
// it in their places.
void write_slice(Writer& out, std::span<const std::uint8_t> slice) {
  out.write_packed_u32(static_cast<std::uint32_t>(slice.size()));
  out.write_bytes(slice);
}

// The order matters: a reader that failed is reported as Truncated before its position is looked
// at.
DecodedMessage finish(Reader& r, Message message) {
  if (!r.ok()) return {DecodeError::Truncated, {}};
  if (!r.at_end()) return {DecodeError::TrailingBytes, {}};
  return {DecodeError::None, std::move(message)};
}

}  // namespace

std::string_view decode_error_text(DecodeError error) {
  switch (error) {
    case DecodeError::None:
      return "none";
    case DecodeError::Empty:
      return "empty message";
    case DecodeError::UnknownType:
      return "unknown message type";
    case DecodeError::Truncated:
      return "truncated message";
    case DecodeError::BadValue:
      return "impossible value in message";
    case DecodeError::TrailingBytes:
      return "bytes after the end of the message";
    case DecodeError::NotThisProtocol:
      return "not a tiltaim hello";
  }
  // Reached only by a value that is no enumerator.
  return "malformed message";
}

DecodedMessage decode_message(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {DecodeError::Empty, {}};
  Reader r(bytes);
  const auto type = static_cast<MessageType>(r.read_u8());
  switch (type) {
    case MessageType::Hello: {
      const std::uint32_t magic = r.read_u32();
      HelloMessage m;
      m.version = r.read_u16();
      // The version is read before the magic is judged, so a hello cut short in either field ends
      // as Truncated in finish, not as NotThisProtocol.
      if (r.ok() && magic != kProtocolMagic) return {DecodeError::NotThisProtocol, {}};
      // Only version 3 has the kind byte; for another version it stays in `handshake`, and such a
      // hello still decodes, so its version can be compared. encode_hello tests the same number,
      // and the two must agree.
      if (r.ok() && m.version == 3) {
        const std::uint8_t kind = r.read_u8();
        if (r.ok() && kind != static_cast<std::uint8_t>(HelloHandshake::XX) &&
            kind != static_cast<std::uint8_t>(HelloHandshake::IK))
          return {DecodeError::BadValue, {}};
        m.kind = static_cast<HelloHandshake>(kind);
      }
      m.handshake = r.read_rest();
      return finish(r, m);
    }
    case MessageType::HandshakeReply:
      return finish(r, HandshakeReplyMessage{r.read_rest()});
    case MessageType::HandshakeFinish:
      return finish(r, HandshakeFinishMessage{r.read_rest()});
    case MessageType::Sealed:
      // Borrows the whole packet, type byte included. Nothing was read past the type, so finish
      // would report the sealed content as trailing bytes.
      return {DecodeError::None, SealedMessage{bytes}};
    case MessageType::PairingCode: {
      PairingCodeMessage m;
      const auto nonce = r.read_bytes(kPairingNonceBytes);
      // Copies only after a full read; otherwise the nonce keeps its zeros and finish returns
      // Truncated.
      if (r.ok()) std::copy(nonce.begin(), nonce.end(), m.desktop_nonce.begin());
      return finish(r, m);
    }
    case MessageType::Goodbye:
      return finish(r, GoodbyeMessage{});
    case MessageType::Welcome: {
      WelcomeMessage m;
      m.version = r.read_u16();
      m.connection = r.read_packed_u32();
      if (r.ok() && m.connection == 0) return {DecodeError::BadValue, {}};
      return finish(r, m);
    }
    case MessageType::Refuse: {
      RefuseMessage m;
      const std::uint8_t reason = r.read_u8();
      m.server_version = r.read_u16();
      m.max_connections = r.read_packed_u32();
      // The range test relies on the reasons being numbered without gaps from VersionMismatch (1)
      // to PairingClosed (7): 0 and 8 are bad values. A reason added after the last one must move
      // the upper bound.
      if (r.ok() && (reason < static_cast<std::uint8_t>(RefuseReason::VersionMismatch) ||
                     reason > static_cast<std::uint8_t>(RefuseReason::PairingClosed)))
        return {DecodeError::BadValue, {}};
      m.reason = static_cast<RefuseReason>(reason);
      return finish(r, m);
    }
    case MessageType::Spawn: {
      SpawnMessage m;
      const std::uint8_t flags = r.read_u8();
      m.net_id = r.read_packed_u32();
      m.component_count = r.read_packed_u32();
      if (!r.ok()) return {DecodeError::Truncated, {}};
      // Must come before the loop, which uses the count to index `states`: 32 components pass, 33
      // do not. A count of zero is allowed.
      if ((flags & ~kSpawnLocalPlayer) != 0 || m.net_id == 0 ||
          m.component_count > kMaxNetworkedComponents)
        return {DecodeError::BadValue, {}};
      m.local_player = (flags & kSpawnLocalPlayer) != 0;
      for (std::uint32_t i = 0; i < m.component_count; ++i)
        if (!read_slice(r, m.states[i])) return {DecodeError::Truncated, {}};
      return finish(r, m);
    }
    case MessageType::Despawn: {
      DespawnMessage m;
      m.net_id = r.read_packed_u32();
      if (r.ok() && m.net_id == 0) return {DecodeError::BadValue, {}};
      return finish(r, m);
    }
    case MessageType::State: {
      StateMessage m;
      m.net_id = r.read_packed_u32();
      m.components = r.read_packed_u32();
      if (!r.ok()) return {DecodeError::Truncated, {}};
      // An empty mask is refused: a state message must change at least one component.
      if (m.net_id == 0 || m.components == 0) return {DecodeError::BadValue, {}};
      // Slices carry no index; their order is that of the set bits, lowest first. With components
      // = 5 (binary 101) the first slice goes to states[0] and the second to states[2], while
      // states[1] stays empty.
      for (std::size_t i = 0; i < kMaxNetworkedComponents; ++i)
        if ((m.components >> i) & 1u)
          if (!read_slice(r, m.states[i])) return {DecodeError::Truncated, {}};
      return finish(r, m);
    }
    case MessageType::Command:
    case MessageType::Rpc: {
      CallMessage m;
      m.net_id = r.read_packed_u32();
      m.component = r.read_u8();
      m.call = r.read_u16();
      if (!r.ok()) return {DecodeError::Truncated, {}};
      // The component is an index, not a count, so 31 is the highest accepted.
      if (m.net_id == 0 || m.component >= kMaxNetworkedComponents)
        return {DecodeError::BadValue, {}};
      // Arguments have no length of their own and run to the end of the packet, so no byte can be
      // left over and finish is not needed.
      m.args = r.read_rest();
      if (type == MessageType::Command) return {DecodeError::None, CommandMessage{m}};
      return {DecodeError::None, RpcMessage{m}};
    }
  }
  // Type bytes without a case, such as 0 or 14, end up here.
  return {DecodeError::UnknownType, {}};
}

void encode_hello(Writer& out, const HelloMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Hello));
  out.write_u32(kProtocolMagic);
  out.write_u16(m.version);
  if (m.version == 3) out.write_u8(static_cast<std::uint8_t>(m.kind));
  out.write_bytes(m.handshake);
}

void encode_handshake_reply(Writer& out, const HandshakeReplyMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::HandshakeReply));
  out.write_bytes(m.handshake);
}

void encode_handshake_finish(Writer& out, const HandshakeFinishMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::HandshakeFinish));
  out.write_bytes(m.handshake);
}

void encode_pairing_code(Writer& out, const PairingCodeMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::PairingCode));
  out.write_bytes(m.desktop_nonce);
}

// The connection must not be 0, which decode_message rejects.
void encode_welcome(Writer& out, const WelcomeMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Welcome));
  out.write_u16(m.version);
  out.write_packed_u32(m.connection);
}

void encode_refuse(Writer& out, const RefuseMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Refuse));
  out.write_u8(static_cast<std::uint8_t>(m.reason));
  out.write_u16(m.server_version);
  out.write_packed_u32(m.max_connections);
}

// The flag byte has to follow the type byte directly, because kSpawnFlagsOffset (1) is where it is
// patched for each recipient. Callers keep component_count within kMaxNetworkedComponents, since
// the decoder refuses more.
void encode_spawn(Writer& out, const SpawnMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Spawn));
  out.write_u8(m.local_player ? kSpawnLocalPlayer : 0);
  out.write_packed_u32(m.net_id);
  out.write_packed_u32(m.component_count);
  for (std::uint32_t i = 0; i < m.component_count && i < kMaxNetworkedComponents; ++i)
    write_slice(out, m.states[i]);
}

void encode_despawn(Writer& out, const DespawnMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Despawn));
  out.write_packed_u32(m.net_id);
}

void encode_goodbye(Writer& out) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::Goodbye));
}

// Walks the mask in the same rising order as the decoder; slices whose bit is clear are not sent,
// even if filled. The mask and net_id must not be zero.
void encode_state(Writer& out, const StateMessage& m) {
  out.write_u8(static_cast<std::uint8_t>(MessageType::State));
  out.write_packed_u32(m.net_id);
  out.write_packed_u32(m.components);
  for (std::size_t i = 0; i < kMaxNetworkedComponents; ++i)
    if ((m.components >> i) & 1u) write_slice(out, m.states[i]);
}

// `type` must be Command or Rpc, which share this layout. Whatever is appended next becomes the
// call's arguments, so nothing else may follow them in the packet.
void begin_call(Writer& out, MessageType type, NetId net_id, std::uint8_t component,
                std::uint16_t call) {
  out.write_u8(static_cast<std::uint8_t>(type));
  out.write_packed_u32(net_id);
  out.write_u8(component);
  out.write_u16(call);
}

}  // namespace tiltaim
