#pragma once
// The desktop window's answer to a pairing request: while a phone the desktop does not trust yet
// asks to pair, a dialog shows its name, its fingerprint and the 6-digit code its own screen
// shows, with Accept and Refuse; it closes when the request ends (answered here, on the
// terminal or by a script, timed out, or the phone gone). The component sits on an object that
// stays active, so it can open the dialog, which is hidden between requests.
//
// An answer belongs to the request whose code the person read: Accept and Refuse answer the
// request the dialog shows (its connection, fingerprint and code), never another that took its
// place, and a press that comes less than kSettle_s of real time after what the dialog shows
// changed (it opened, or another request took the place of the one shown: then its heading
// says so) is
// ignored, since it was aimed at what was there before.

#include <optional>
#include <string>

#include "core/component.h"
#include "core/handle.h"
#include "core/net/messages.h"
#include "core/net/network_config.h"

namespace tiltaim {

class Text;

class UIPairingDialog : public Component {
  TILTAIM_COMPONENT(UIPairingDialog)
 public:
  Ref<GameObject> _dialog;  // hidden while no request waits
  Ref<Text> _textTitle;     // the heading: kTitle, or kReplacedTitle
  Ref<Text> _textRequest;   // who asks
  Ref<Text> _textCode;      // the code, large

  // Real seconds after a change of what the dialog shows during which presses are ignored.
  static constexpr double kSettle_s = 0.75;

  // Answer the request the dialog shows; a request that ended or was replaced meanwhile, or a
  // press too soon after the dialog changed, is left alone (with one log line).
  void ButtonAccept();
  void ButtonRefuse();

  // The texts for a request (also for tests).
  static std::string RequestText(const std::string& name, const std::string& fingerprint,
                                 const std::string& address);
  static std::string CodeText(const std::string& code);
  // The heading, and the heading while the request shown took the place of another one.
  static constexpr const char* kTitle = "Pair a new phone?";
  static constexpr const char* kReplacedTitle = "Another phone is asking now";

 protected:
  void on_update() override;

 private:
  enum class Answer { Accept, Refuse };
  void answer(Answer answer);
  double now_s();

  std::optional<PairingRequest> shown_;  // the request the dialog shows; empty: closed
  double shown_since_s_ = 0.0;           // real seconds (runtime) when it began to show it
};

}  // namespace tiltaim
