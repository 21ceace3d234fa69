#pragma once
// What the desktop says on its terminal without --verbose: one line when its server runs (its
// addresses, its port and how to connect a phone), then one line for each thing a person at the
// computer wants to know about the phones: one connected (and drives the pointer), a pairing
// request answered or ended, the driving phone aiming (once each time a phone takes the
// pointer), paused and resumed, another phone taking the pointer, one leaving. Each is a notice
// (core/log.h): also in the log file, and seen by scripts waiting for a line.
//
// It reads the state once a frame (after the frame's updates) and prints what changed since the
// frame before, naming phones as the window does (pc_ui/phone_label.h).

#include <optional>
#include <string>
#include <vector>

#include "core/handle.h"
#include "core/net/network_config.h"
#include "pc_ui/desktop_phones.h"

namespace tiltaim {

class GameObject;
class NetworkLayer;
class Runtime;

class DesktopTerminalLines {
 public:
  // The line printed when the server starts running: this computer's name, its local-network
  // addresses, the game port and what to do on the phone.
  static std::string StartLine();
  // What follows it while the desktop serves its page for phones in a browser: the page's
  // address on each local address, the certificate's short fingerprint and a QR code of the
  // first address; empty without a page.
  static std::string WebPageLines(const std::vector<std::string>& addresses);

  // Once a frame, in the desktop role.
  void update(Runtime& runtime);

 private:
  struct Known {
    Ref<GameObject> player;           // empty once destroyed
    const GameObject* key = nullptr;  // identity, compared only while `player` lives
    std::string label;                // as it was named last frame
  };
  void follow_pairing(const NetworkLayer& network);
  void follow_phones(Runtime& runtime);

  bool serving_ = false;
  std::optional<PairingRequest> pairing_;  // the request pending last frame
  std::uint64_t pairing_timeouts_ = 0;     // the layer's count when it was seen
  std::vector<Known> phones_;
  const GameObject* driving_ = nullptr;  // compared only while one of phones_ holds it
  DrivingStage stage_ = DrivingStage::None;
  bool aiming_said_ = false;  // "is aiming" printed since this phone took the pointer
};

}  // namespace tiltaim
