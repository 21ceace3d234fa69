#pragma once
// The desktop's connection card, kept up to date every frame as it moves through its stages:
// no phone yet (how to connect one), a phone connected that does not aim yet (calibrate it),
// a phone aiming (how to play, how to get the mouse back), the driving phone paused, and a
// server that cannot start (why, and what to do, in the look of an error).
// - _textTitle: the stage, naming the driving phone;
// - _textConnectTo: this computer's name as phones list it, its local-network addresses and the
//   game port;
// - _textServerState: whether the server runs; hidden, with _guide, while _serverError shows;
// - _serverError with _textServerError: why the last start failed and what to do (the
//   connection manager tries again at every periodic check);
// - _textHint: what to do next with the driving phone (the guide's Connected panel text);
// - _textPhones: what holds the driving phone's moves back (the local mouse has the pointer, or
//   the phone lies still), and the other connected phones, when there are several.
// Each text is rewritten only when its content changes, so a drawing cache stays valid. The
// addresses are listed again at most once a second of real time (listing costs a system call).

#include <string>
#include <vector>

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class Text;

class UIServerStatus : public Component {
  TILTAIM_COMPONENT(UIServerStatus)
 public:
  // Seconds of real time between two listings of the addresses.
  static constexpr double kAddressRefresh_s = 1.0;

  Ref<Text> _textTitle;
  Ref<Text> _textConnectTo;
  Ref<Text> _textServerState;
  Ref<GameObject> _serverError;
  Ref<Text> _textServerError;
  Ref<GameObject> _guide;
  Ref<Text> _textHint;
  Ref<Text> _textPhones;

  // The texts as they would read now (also for tests and the log).
  std::string TitleText() const;
  std::string ConnectToText() const;
  std::string ServerStateText() const;
  // Empty while the server runs or has not failed to start.
  std::string ServerErrorText() const;
  std::string HintText() const;
  std::string PhonesText() const;

 protected:
  void on_update() override;

 private:
  std::vector<std::string> addresses_;
  double addresses_read_at_s_ = -1.0;  // real time of the last listing; < 0: never
};

}  // namespace tiltaim
