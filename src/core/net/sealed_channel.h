#pragma once
// Messages sealed with the session keys of a finished handshake (core/net/noise_handshake.h).
// One sealed message per transport packet:
//
//   u8 type (MessageType::Sealed) | packed u32 counter | ciphertext | 16-byte tag
//
// ChaCha20-Poly1305 under this direction's key, with the counter as nonce and the type byte
// and counter as associated data. Each direction counts its own messages from 0, reliable and
// unreliable alike, so no nonce is ever used twice under one key. The receiver opens a message
// only when its counter is new to its replay window (core/net/replay_window.h): a lost or
// reordered message costs nothing, a repeated or changed one is refused. Nothing is
// retransmitted or held back, so sealing adds no delay to an unreliable stream.

#include <cstdint>
#include <vector>

#include "core/crypto.h"
#include "core/net/messages.h"
#include "core/net/noise_handshake.h"
#include "core/net/replay_window.h"
#include "core/net/writer.h"

namespace tiltaim {

inline constexpr std::uint8_t kSealedMessageType = static_cast<std::uint8_t>(MessageType::Sealed);
// The counter travels as a packed u32; this one is never used, so a direction can send about
// four billion messages (two years of positions at 60 per second) before its session must end.
inline constexpr std::uint64_t kLastSealCounter = 0xFFFFFFFFu;
// Bytes a sealed message adds at most to what it carries: type, a 5-byte counter, the tag.
inline constexpr std::size_t kSealOverheadBytes = 1 + 5 + kAeadTagBytes;

enum class OpenResult {
  Opened,
  Malformed,  // not a sealed message, or too short to hold a tag
  Replayed,   // its counter was accepted before, or is too far behind to tell
  Forged,     // the tag does not verify: changed in flight, or not sealed by the other side
};

class SealedChannel {
 public:
  // NOTE: `crypto` must outlive the channel.
  SealedChannel(const Crypto& crypto, SessionKeys keys) : crypto_(crypto), keys_(std::move(keys)) {}

  // Replaces `out` with the sealed form of `plain`. False (and `out` empty) once this direction
  // has used its last counter: end the session.
  bool seal(ByteView plain, Writer& out);
  // Opens a message sealed by the other side into `plain_out`. Only Opened fills it.
  OpenResult open(ByteView message, std::vector<std::uint8_t>& plain_out);

  // Messages sealed so far.
  std::uint64_t sealed_count() const { return next_counter_; }

 private:
  const Crypto& crypto_;
  SessionKeys keys_;
  std::uint64_t next_counter_ = 0;
  ReplayWindow window_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace tiltaim
