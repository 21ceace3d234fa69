// libFuzzer target: what a phone can receive while its handshake runs, from a desktop that has
// not proved its key or from someone else on the way. The input's first byte picks how far a
// hand-driven desktop gets first:
//   0  nowhere: it reads the phone's hello, and every message cut from the rest reaches the
//      phone as it is, in the reply's place;
//   1  a real reply, read by the phone, which sends its finish: then the messages as they are,
//      where the sealed welcome or pairing code belongs.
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

enum class Reached : std::uint8_t { Hello, Finish, kCount };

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
  LoopbackTransport& desktop = reached == Reached::Hello ? bare.transport : answering.transport;
  ListenSettings listen;
  listen.port = 0;
  if (!desktop.listen(listen)) return 0;
  NetworkLayer phone(std::make_unique<LoopbackTransport>(wire), fuzz::layer_config());
  phone.attach(runtime);
  phone.set_network_address("127.0.0.1:" + std::to_string(desktop.local_port()));
  if (!phone.start_client()) return 0;
  phone.service(0);
  if (reached == Reached::Hello) {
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
    if (reached == Reached::Hello)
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
