#pragma once
// The desktop window's answer to a pairing request: while a phone the desktop does not trust yet
// asks to pair, a dialog shows its name, its fingerprint and the 6-digit code its own screen
// shows, with Accept and Refuse; it closes when the request ends (answered here, on the
// terminal or by a script, timed out, or the phone gone). The component sits on an object that
// stays active, so it can open the dialog, which is hidden between requests.

#include <string>

#include "core/component.h"
#include "core/handle.h"
#include "core/net/messages.h"

namespace tiltaim {

class Text;

class UIPairingDialog : public Component {
  TILTAIM_COMPONENT(UIPairingDialog)
 public:
  Ref<GameObject> _dialog;  // hidden while no request waits
  Ref<Text> _textRequest;   // who asks
  Ref<Text> _textCode;      // the code, large

  // Answer the request the dialog shows (a request that has ended meanwhile is left alone).
  void ButtonAccept();
  void ButtonRefuse();

  // The texts for a request (also for tests).
  static std::string RequestText(const std::string& name, const std::string& fingerprint,
                                 const std::string& address);
  static std::string CodeText(const std::string& code);

 protected:
  void on_update() override;

 private:
  ConnectionId shown_ = 0;  // the request the dialog shows; 0: closed
};

}  // namespace tiltaim
