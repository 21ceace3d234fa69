// libFuzzer target: opening sealed messages beyond what fuzz_sealed changes, under the session
// keys of one real handshake (made once per process; each input starts both directions afresh
// at counter 0). Each input is used three ways:
//   - as a message from someone without the keys, and reflected (sealed by the desktop, sent
//     back to it): neither may open;
//   - as the plain text of a message the phone seals: every changed form of it that the input
//     picks (bits flipped, cut short, bytes added) must be refused, then the message itself must
//     open to exactly that text once and be refused as a replay the second time;
//   - as an arrival order of sealed messages, repeats and stragglers included: each must open
//     exactly when a plain reference of the replay window (every counter accepted so far, and
//     the 64 below the highest) says it is new, and open to the text that was sealed with it.
// A message that opens when it should not, or does not when it should, aborts.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "core/net/noise_handshake.h"
#include "core/net/replay_window.h"
#include "core/net/sealed_channel.h"
#include "core/net/writer.h"
#include "support/test_crypto.h"

using namespace tiltaim;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct SessionPair {
  SessionKeys phone;
  SessionKeys desktop;
};

// Noise XX between two fresh identities, as the networking layer runs it.
SessionPair make_session_keys() {
  const Crypto& crypto = test::test_crypto();
  const KeyPair phone_identity = crypto.generate_key_pair();
  const KeyPair desktop_identity = crypto.generate_key_pair();
  const ByteView prologue = bytes_of("fuzz sealed messages");
  NoiseHandshake phone(crypto, HandshakeRole::Initiator, phone_identity, prologue);
  NoiseHandshake desktop(crypto, HandshakeRole::Responder, desktop_identity, prologue);
  std::vector<std::uint8_t> message, payload;
  for (std::size_t i = 0; i < NoiseHandshake::kMessageCount; ++i) {
    NoiseHandshake& writer = phone.writes_next() ? phone : desktop;
    NoiseHandshake& reader = phone.writes_next() ? desktop : phone;
    message.clear();
    check(writer.write_message({}, message).ok());
    check(reader.read_message(message, payload).ok());
  }
  return {phone.split().value(), desktop.split().value()};
}

const SessionPair& session_keys() {
  static const SessionPair keys = make_session_keys();
  return keys;
}

std::vector<std::uint8_t> copy_of(const Writer& w) {
  return {w.bytes().begin(), w.bytes().end()};
}

void foreign_and_reflected(ByteView bytes, SealedChannel& phone, SealedChannel& desktop) {
  std::vector<std::uint8_t> plain;
  check(desktop.open(bytes, plain) != OpenResult::Opened);
  Writer reflected;
  check(desktop.seal(bytes, reflected));
  check(desktop.open(reflected.bytes(), plain) != OpenResult::Opened);
  check(phone.open(reflected.bytes(), plain) == OpenResult::Opened &&
        std::equal(plain.begin(), plain.end(), bytes.begin(), bytes.end()));
}

enum class Change : std::uint8_t { FlipBit, CutShort, AddBytes, kMaxValue = AddBytes };

void changed_then_genuine(FuzzedDataProvider& input, SealedChannel& phone, SealedChannel& desktop) {
  const std::vector<std::uint8_t> text =
      input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 300));
  Writer sealed;
  check(phone.seal(text, sealed));
  const std::vector<std::uint8_t> genuine = copy_of(sealed);
  std::vector<std::uint8_t> plain;
  const int changes = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < changes; ++i) {
    std::vector<std::uint8_t> changed = genuine;
    switch (input.ConsumeEnum<Change>()) {
      case Change::FlipBit: {
        const std::size_t bit =
            input.ConsumeIntegralInRange<std::size_t>(0, changed.size() * 8 - 1);
        changed[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        break;
      }
      case Change::CutShort:
        changed.resize(input.ConsumeIntegralInRange<std::size_t>(0, changed.size() - 1));
        break;
      case Change::AddBytes: {
        const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, 8);
        for (std::size_t b = 0; b < count; ++b)
          changed.push_back(input.ConsumeIntegral<std::uint8_t>());
        break;
      }
    }
    check(desktop.open(changed, plain) != OpenResult::Opened);
  }
  check(desktop.open(genuine, plain) == OpenResult::Opened && plain == text);
  check(desktop.open(genuine, plain) == OpenResult::Replayed);
}

// The replay window's rule, kept as plainly as possible.
struct ReferenceWindow {
  std::set<std::uint64_t> accepted;
  bool fresh(std::uint64_t counter) const {
    if (accepted.count(counter)) return false;
    if (accepted.empty()) return true;
    const std::uint64_t highest = *accepted.rbegin();
    return counter > highest || highest - counter < ReplayWindow::kWindow;
  }
};

void arrival_order(FuzzedDataProvider& input, SealedChannel& phone, SealedChannel& desktop) {
  // Enough messages for stragglers well beyond the window.
  constexpr std::size_t kMessages = 3 * ReplayWindow::kWindow;
  std::vector<std::vector<std::uint8_t>> sealed(kMessages);
  Writer out;
  for (std::size_t i = 0; i < kMessages; ++i) {
    const std::uint8_t text[2] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
    check(phone.seal(text, out));
    sealed[i] = copy_of(out);
  }
  ReferenceWindow reference;
  std::vector<std::uint8_t> plain;
  while (input.remaining_bytes() > 0) {
    const std::size_t i = input.ConsumeIntegralInRange<std::size_t>(0, kMessages - 1);
    const bool fresh = reference.fresh(i);
    const OpenResult opened = desktop.open(sealed[i], plain);
    check((opened == OpenResult::Opened) == fresh);
    if (!fresh) {
      check(opened == OpenResult::Replayed);
      continue;
    }
    check(plain.size() == 2 && plain[0] == static_cast<std::uint8_t>(i) &&
          plain[1] == static_cast<std::uint8_t>(i >> 8));
    reference.accepted.insert(i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Crypto& crypto = test::test_crypto();
  const SessionPair& keys = session_keys();
  {
    SealedChannel phone(crypto, keys.phone), desktop(crypto, keys.desktop);
    foreign_and_reflected(ByteView(data, size), phone, desktop);
  }
  {
    SealedChannel phone(crypto, keys.phone), desktop(crypto, keys.desktop);
    FuzzedDataProvider input(data, size);
    changed_then_genuine(input, phone, desktop);
  }
  {
    SealedChannel phone(crypto, keys.phone), desktop(crypto, keys.desktop);
    FuzzedDataProvider input(data, size);
    arrival_order(input, phone, desktop);
  }
  return 0;
}
