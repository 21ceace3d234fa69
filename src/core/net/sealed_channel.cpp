/*
 * Seals outgoing bytes into numbered messages and opens those of the other side. Sealing writes
 * the type and counter first, because those bytes are also the associated data, then appends the
 * ciphertext and tag. Opening checks form, counter and tag in that order and marks the counter
 * last.
 */
#include "core/net/sealed_channel.h"

#include "core/net/reader.h"

namespace tiltaim {

bool SealedChannel::seal(ByteView plain, Writer& out) {
  out.clear();
  if (next_counter_ >= kLastSealCounter) return false;
  const std::uint64_t counter = next_counter_++;
  out.write_u8(kSealedMessageType);
  out.write_packed_u32(static_cast<std::uint32_t>(counter));
  scratch_.resize(plain.size() + kAeadTagBytes);
  crypto_.seal(keys_.send, counter, out.bytes(), plain, scratch_);
  out.write_bytes(scratch_);
  return true;
}

OpenResult SealedChannel::open(ByteView message, std::vector<std::uint8_t>& plain_out) {
  Reader r(message);
  const std::uint8_t type = r.read_u8();
  const std::uint32_t counter = r.read_packed_u32();
  const std::size_t header = r.position();
  const ByteView sealed = r.read_rest();
  // Returning here or as Replayed leaves plain_out as it was; only a tag that fails empties it.
  if (!r.ok() || type != kSealedMessageType || sealed.size() < kAeadTagBytes ||
      counter >= kLastSealCounter)
    return OpenResult::Malformed;
  if (!window_.fresh(counter)) return OpenResult::Replayed;
  plain_out.resize(sealed.size() - kAeadTagBytes);
  if (!crypto_.open(keys_.receive, counter, message.first(header), sealed, plain_out)) {
    plain_out.clear();
    return OpenResult::Forged;
  }
  window_.mark(counter);
  return OpenResult::Opened;
}

}  // namespace tiltaim
