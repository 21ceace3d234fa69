#pragma once
// The QR code of the desktop's page for phones in a browser, on its connection card: a phone's
// camera opens the page at the desktop's first local address. Drawn as dark modules on a light
// square with a quiet zone of two modules, filling its own rectangle's shorter side; nothing
// while no page is served, the desktop is on no local network, or no encoder is installed.
// `_textCertificate` gets the page certificate's short fingerprint, which the phone's browser
// shows when it warns about it (empty while no code is drawn).

#include <string>

#include "core/handle.h"
#include "core/qr_code.h"
#include "core/ui/custom_paint.h"

namespace tiltaim {

class Text;

class UIWebPageCode : public CustomPaint {
  TILTAIM_COMPONENT(UIWebPageCode)
 public:
  Ref<Text> _textCertificate;

  // What the code holds now; empty while none is drawn.
  const std::string& address() const { return address_; }
  const QrCode& code() const { return code_; }

  void paint(PaintContext& context) const override;

 protected:
  void on_update() override;

 private:
  std::string address_;
  QrCode code_;
  double next_look_s_ = 0.0;  // unscaled time of the next look at the addresses
};

}  // namespace tiltaim
