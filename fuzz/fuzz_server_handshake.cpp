// libFuzzer target: what a phone that has not proved a trusted key can send to the desktop.
// The input's first byte picks how far a hand-driven phone gets first:
//   0  nowhere: every message cut from the rest is sent as it is, the first one as its hello;
//   1  a real hello, whose reply it reads: then the messages as they are, in the finish's place;
//   2  the whole handshake with a key the desktop does not trust, so it is the pending pairing
//      request: then the messages sealed with its session's key;
//   3  a proving hello with a key the desktop does not trust: then the messages as they are;
//   4  four connections from its address that never say hello, so it is beyond its address's
//      cap: then the messages as they are, the first one as its hello.
// The server runs two frames after them. Nothing may crash or read out of bounds, and none of
// these phones may get a player object or have a command carried out.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "session_peer.h"

using namespace tiltaim;

namespace {

class TrustNobody final : public PeerTrust {
 public:
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Unknown;
  }
  void remember(std::string_view, std::string_view) override {}
};

enum class Reached : std::uint8_t {
  Nothing,
  Hello,
  PendingPairing,
  ProvedUntrusted,
  OverCap,
  kCount
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;
  quiet.clear();
  if (size == 0) return 0;
  const auto reached = static_cast<Reached>(data[0] % static_cast<std::uint8_t>(Reached::kCount));
  static TrustNobody nobody;
  NetworkConfig config = fuzz::layer_config();
  // A phone that gets no further than the hello would be admitted if it could finish; the
  // pending one is known to be untrusted.
  if (reached == Reached::PendingPairing || reached == Reached::ProvedUntrusted ||
      reached == Reached::OverCap)
    config.trust = &nobody;
  Runtime runtime;
  LoopbackNetwork wire;
  NetworkLayer server(std::make_unique<LoopbackTransport>(wire), config);
  server.attach(runtime);
  if (!server.start_server()) return 0;
  // A phone the desktop does not know asks to pair only while its user has opened pairing.
  if (reached == Reached::PendingPairing) server.open_pairing();
  std::vector<std::unique_ptr<fuzz::SessionPeer>> silent;
  if (reached == Reached::OverCap)
    for (int i = 0; i < config.max_unverified_per_address; ++i) {
      silent.push_back(std::make_unique<fuzz::SessionPeer>(wire, HandshakeRole::Initiator));
      silent.back()->connect_to(server);
    }
  fuzz::SessionPeer phone(wire, HandshakeRole::Initiator);
  phone.connect_to(server);
  const int fires_before = test::TestPlayer::fires_in_process;
  auto say_hello = [&] {
    if (phone.peer) phone.send_plain(phone.sessions.hello(phone.peer).bytes());
  };
  if (reached == Reached::Hello) {
    say_hello();
    // The reply stays unread, so the phone sends no finish: the fuzzed messages stand in for it.
    server.service(0);
  } else if (reached == Reached::PendingPairing) {
    say_hello();
    for (int i = 0; i < 3; ++i) {
      server.service(0);
      phone.service();
    }
    if (!server.pairing_request()) std::abort();  // the case this stage exists for
  } else if (reached == Reached::ProvedUntrusted) {
    if (phone.peer)
      phone.send_plain(
          phone.sessions.proving_hello(phone.peer, server.config().identity.public_key).bytes());
    server.service(0);
    if (server.stats().untrusted_proof != 1) std::abort();  // the case this stage exists for
  }
  for (const auto& message : fuzz::split_messages(data + 1, size - 1)) {
    if (reached == Reached::PendingPairing)
      phone.send(message);
    else
      phone.send_plain(message);
  }
  server.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  server.service(0);
  if (fuzz::any_player(runtime) || test::TestPlayer::fires_in_process != fires_before) std::abort();
  return 0;
}
