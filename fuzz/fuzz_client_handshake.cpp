// libFuzzer target: what a phone can receive while its handshake runs, from a desktop that has
// not proved its key or from someone else on the way. The input's first byte picks how far a
// hand-driven desktop gets first:
//   0  nowhere: it reads the phone's hello, and every message cut from the rest reaches the
//      phone as it is, in the reply's place;
//   1  a real reply, read by the phone, which sends its finish: then the messages as they are,
//      where the sealed welcome or pairing code belongs;
//   2  the phone kept the desktop's key and sends a proving hello, which it reads: then every
//      message reaches the phone as it is, in the reply's place;
//   3  as 2, with a real proving reply, read by the phone: then the messages as they are, where
//      the sealed welcome belongs.
// The client runs two frames after them. Nothing may crash or read out of bounds; the phone may
// not count itself connected, get a player object, or show a pairing code, since nothing the
// desktop would have sealed arrived.

#include <cstdint>
#include <cstdlib>

#include "core/log.h"
#include "core/net/network.h"
#include "core/runtime.h"
#include "session_peer.h"

using namespace tiltaim;

namespace {

enum class Reached : std::uint8_t { Hello, Finish, ProvingHello, ProvingReply, kCount };

// Trusts every key, and keeps the one desktop key it is given for every address.
class KeepingTrust final : public PeerTrust {
 public:
  explicit KeepingTrust(const PublicKey& key) : key_(key) {}
  TrustVerdict check(std::string_view, std::string_view) const override {
    return TrustVerdict::Trusted;
  }
  void remember(std::string_view, std::string_view) override {}
  std::optional<PublicKey> key_at(std::string_view) const override { return key_; }

 private:
  PublicKey key_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LogCapture quiet;
  quiet.clear();
  if (size == 0) return 0;
  const auto reached = static_cast<Reached>(data[0] % static_cast<std::uint8_t>(Reached::kCount));
  Runtime runtime;
  LoopbackNetwork wire;
  // The bare endpoint does not answer the hello; the session one does.
  fuzz::LoopbackPeer bare(wire);
  fuzz::SessionPeer answering(wire, HandshakeRole::Responder);
  const bool answers = reached == Reached::Finish || reached == Reached::ProvingReply;
  LoopbackTransport& desktop = answers ? answering.transport : bare.transport;
  KeepingTrust keeping(answering.sessions.identity.public_key);
  ListenSettings listen;
  listen.port = 0;
  if (!desktop.listen(listen)) return 0;
  NetworkConfig config = fuzz::layer_config();
  if (reached == Reached::ProvingHello || reached == Reached::ProvingReply) config.trust = &keeping;
  NetworkLayer phone(std::make_unique<LoopbackTransport>(wire), config);
  phone.attach(runtime);
  phone.set_network_address("127.0.0.1:" + std::to_string(desktop.local_port()));
  if (!phone.start_client()) return 0;
  phone.service(0);
  if (!answers) {
    bare.service();
  } else {
    for (int i = 0; i < 3 && !answering.sessions.established(answering.peer); ++i) {
      answering.service();
      phone.service(0);
    }
    if (!answering.sessions.established(answering.peer))
      std::abort();  // the case this stage exists for
  }
  for (const auto& message : fuzz::split_messages(data + 1, size - 1)) {
    if (!answers)
      bare.send(message);
    else
      answering.send_plain(message);
  }
  phone.service(0);
  runtime.step(1.0f / 60.0f);
  runtime.step(1.0f / 60.0f);
  if (phone.is_client_connected() || fuzz::any_player(runtime) || !phone.pairing_code().empty())
    std::abort();
  return 0;
}
