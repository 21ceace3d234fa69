#pragma once
// What a desktop user needs to connect a phone, kept up to date every frame:
// - _textConnectTo: this computer's name as phones list it, its local-network addresses and the
//   game port;
// - _textServerState: whether the server runs, and when its last start failed, why and what to
//   do (the connection manager tries again at every periodic check);
// - _textPhones: how many phones are connected, which one drives the pointer (by its address)
//   and whether it is paused from the options bar.
// Each text is rewritten only when its content changes, so a drawing cache stays valid. The
// addresses are listed again at most once a second of real time (listing costs a system call).

#include <string>
#include <vector>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Text;

class UIServerStatus : public Component {
  TILTAIM_COMPONENT(UIServerStatus)
 public:
  // Seconds of real time between two listings of the addresses.
  static constexpr double kAddressRefresh_s = 1.0;

  Ref<Text> _textConnectTo;
  Ref<Text> _textServerState;
  Ref<Text> _textPhones;

  // The texts as they would read now (also for tests and the log).
  std::string ConnectToText() const;
  std::string ServerStateText() const;
  std::string PhonesText() const;

 protected:
  void on_update() override;

 private:
  std::vector<std::string> addresses_;
  double addresses_read_at_s_ = -1.0;  // real time of the last listing; < 0: never
};

}  // namespace tiltaim
