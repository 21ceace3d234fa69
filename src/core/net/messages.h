#pragma once
// The wire messages of the networking layer (docs/protocol.md describes the bytes). One message
// per transport packet; the first byte names its type. Decoding checks every length, count and
// value and never reads past the end; a message with bytes left over after its last field is
// malformed too, so two sides that disagree on a layout notice it instead of misreading.
// NOTE: decoded spans borrow the packet's bytes and live only as long as that packet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "core/net/pairing_code.h"
#include "core/net/writer.h"

namespace tiltaim {

using NetId = std::uint32_t;  // a networked object, the same number in every process; 0: none
using ConnectionId = std::uint32_t;  // a connection as the server numbers it; 0: none

// "TAIM" in the first four bytes of a hello: a datagram that is not this protocol is told apart
// from a peer of another version.
inline constexpr std::uint32_t kProtocolMagic = 0x4D494154;
// 2: the handshake proves both long-term keys and everything after it is sealed
// (core/net/sealed_channel.h). 3: each cursor tells the phones whether its phone drives and
// whether the desktop paused it, and a phone may ask to drive; a phone that paired already
// proves its key in its hello; a deliberate end is a sealed Goodbye before the transport's
// disconnect, and a disconnect without one is a loss, after which the desktop keeps the
// phone's place; the desktop tells its phones the size of the monitor they aim at (the
// cursor's RpcMonitorSize); unknown phones may ask to pair only while the desktop's user opened
// pairing (Refuse 7 outside).
inline constexpr std::uint16_t kNetworkProtocolVersion = 3;
// Networked components per object: their change set travels as a 32-bit mask.
inline constexpr std::size_t kMaxNetworkedComponents = 32;

enum class MessageType : std::uint8_t {
  Hello = 1,
  Welcome = 2,
  Refuse = 3,
  Spawn = 4,
  Despawn = 5,
  State = 6,
  Command = 7,
  Rpc = 8,
  HandshakeReply = 9,    // the desktop's handshake message (second of three)
  HandshakeFinish = 10,  // the phone's handshake message (third of three)
  Sealed = 11,           // any message after the handshake, sealed (core/net/sealed_channel.h)
  PairingCode = 12,      // sealed only: the desktop's pairing nonce, while it asks its user
  Goodbye = 13,          // sealed only, both ways: this side ends the connection on purpose
};

enum class RefuseReason : std::uint8_t {
  VersionMismatch = 1,
  ServerFull = 2,
  PairingRefused = 3,   // the desktop's user said no; the same phone must wait to ask again
  PairingBusy = 4,      // another phone's pairing request is waiting for the desktop's user
  PairingTimedOut = 5,  // nobody answered the pairing request in time
  // The handshake made no progress for the server's handshake deadline (sent plain: the
  // server's session does not exist yet). A client of before this reason drops it as malformed
  // and sees the close that follows.
  HandshakeTimedOut = 6,
  // A key the desktop does not know, while its user has not opened pairing, or a request still
  // waiting when pairing closed (version 3).
  PairingClosed = 7,
};

// Which handshake a version 3 hello starts (core/net/noise_handshake.h): XX for a phone that
// has not paired with this desktop, IK for one that knows its key and proves its own at once.
enum class HelloHandshake : std::uint8_t { XX = 1, IK = 2 };

// The magic and version stay where they are in every version, so that any two can tell each
// other apart; what follows is the version's own (in version 3: the handshake's kind and its
// first message; in every other version all of it is `handshake`, and `kind` stays XX).
struct HelloMessage {
  std::uint16_t version = kNetworkProtocolVersion;
  std::span<const std::uint8_t> handshake;
  HelloHandshake kind = HelloHandshake::XX;
};
// Handshake messages carry core/net/noise_handshake.h's bytes after the type.
struct HandshakeReplyMessage {
  std::span<const std::uint8_t> handshake;
};
struct HandshakeFinishMessage {
  std::span<const std::uint8_t> handshake;
};
// The whole sealed message, type byte included: the receiving session opens it.
struct SealedMessage {
  std::span<const std::uint8_t> bytes;
};
struct PairingCodeMessage {
  PairingNonce desktop_nonce{};
};
struct WelcomeMessage {
  std::uint16_t version = kNetworkProtocolVersion;
  ConnectionId connection = 0;
};
struct RefuseMessage {
  RefuseReason reason = RefuseReason::VersionMismatch;
  std::uint16_t server_version = kNetworkProtocolVersion;
  std::uint32_t max_connections = 0;
};
// Full state of one object: one slice per networked component, in component order.
struct SpawnMessage {
  NetId net_id = 0;
  bool local_player = false;
  std::uint32_t component_count = 0;
  std::array<std::span<const std::uint8_t>, kMaxNetworkedComponents> states{};
};
struct DespawnMessage {
  NetId net_id = 0;
};
// Changes of one object: slices only for the components whose bit is set in `components`.
struct StateMessage {
  NetId net_id = 0;
  std::uint32_t components = 0;
  std::array<std::span<const std::uint8_t>, kMaxNetworkedComponents> states{};
};
// A command (client to server) or remote call (server to clients) on one component.
struct CallMessage {
  NetId net_id = 0;
  std::uint8_t component = 0;  // index among the object's networked components
  std::uint16_t call = 0;      // remote_call_id of the call's name
  std::span<const std::uint8_t> args;
};
struct CommandMessage : CallMessage {};
struct RpcMessage : CallMessage {};
// No fields: that it opened under the connection's key is what counts.
struct GoodbyeMessage {};

using Message =
    std::variant<HelloMessage, WelcomeMessage, RefuseMessage, SpawnMessage, DespawnMessage,
                 StateMessage, CommandMessage, RpcMessage, HandshakeReplyMessage,
                 HandshakeFinishMessage, SealedMessage, PairingCodeMessage, GoodbyeMessage>;

enum class DecodeError {
  None,
  Empty,            // no bytes at all
  UnknownType,      // first byte names no message
  Truncated,        // a field runs past the end
  BadValue,         // a field holds an impossible value (zero id, count over the limit...)
  TrailingBytes,    // bytes left after the last field
  NotThisProtocol,  // a hello without the magic
};
std::string_view decode_error_text(DecodeError error);

struct DecodedMessage {
  DecodeError error = DecodeError::None;
  Message message;
};
DecodedMessage decode_message(std::span<const std::uint8_t> bytes);

void encode_hello(Writer& out, const HelloMessage& message);
void encode_handshake_reply(Writer& out, const HandshakeReplyMessage& message);
void encode_handshake_finish(Writer& out, const HandshakeFinishMessage& message);
void encode_pairing_code(Writer& out, const PairingCodeMessage& message);
void encode_welcome(Writer& out, const WelcomeMessage& message);
void encode_refuse(Writer& out, const RefuseMessage& message);
void encode_spawn(Writer& out, const SpawnMessage& message);
void encode_despawn(Writer& out, const DespawnMessage& message);
void encode_goodbye(Writer& out);
void encode_state(Writer& out, const StateMessage& message);
// Writes the header of a command or remote call; the arguments are appended after it.
void begin_call(Writer& out, MessageType type, NetId net_id, std::uint8_t component,
                std::uint16_t call);
// Offset of the spawn's flag byte, patched per recipient (local player or not).
inline constexpr std::size_t kSpawnFlagsOffset = 1;

}  // namespace tiltaim
