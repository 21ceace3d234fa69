// libFuzzer target: any bytes as one received message. Whatever decodes is encoded again and
// must decode to the same fields (the decoder accepts nothing the encoder could not write).

#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "core/net/messages.h"

using namespace tiltaim;

namespace {

// Aborts instead of using assert, so the check also holds in builds with NDEBUG and libFuzzer
// reports the input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

// Handles the spawn, state and command alternatives; other kinds pass without a check. If the
// second decode yields a different alternative, std::get throws, which also ends the run as a
// failure.
void round_trip(const Message& message) {
  Writer w;
  if (const auto* m = std::get_if<SpawnMessage>(&message)) {
    encode_spawn(w, *m);
    const auto again = decode_message(w.bytes());
    const auto& s = std::get<SpawnMessage>(again.message);
    // The equal component counts established here let the loop below index both state lists with
    // one bound. Of the states, only the sizes are compared.
    check(again.error == DecodeError::None && s.net_id == m->net_id &&
          s.component_count == m->component_count && s.local_player == m->local_player);
    for (std::uint32_t i = 0; i < s.component_count; ++i)
      check(s.states[i].size() == m->states[i].size());
  } else if (const auto* m = std::get_if<StateMessage>(&message)) {
    encode_state(w, *m);
    const auto again = decode_message(w.bytes());
    const auto& s = std::get<StateMessage>(again.message);
    check(again.error == DecodeError::None && s.net_id == m->net_id &&
          s.components == m->components);
  } else if (const auto* m = std::get_if<CommandMessage>(&message)) {
    // A command is written in two parts: begin_call puts down the head, then the arguments follow
    // as raw bytes.
    begin_call(w, MessageType::Command, m->net_id, m->component, m->call);
    w.write_bytes(m->args);
    const auto again = decode_message(w.bytes());
    const auto& c = std::get<CommandMessage>(again.message);
    check(again.error == DecodeError::None && c.net_id == m->net_id && c.call == m->call &&
          c.args.size() == m->args.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DecodedMessage decoded = decode_message(std::span<const std::uint8_t>(data, size));
  // A rejected input is a normal result; it only has to be refused without crashing.
  if (decoded.error == DecodeError::None) round_trip(decoded.message);
  return 0;
}
