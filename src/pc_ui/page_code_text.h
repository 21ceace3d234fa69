#pragma once
// A text that tells a newcomer what to do with their phone, in the words that fit what the card
// shows: while the page's QR code is drawn, the phone needs nothing installed (its camera opens
// the page); without it (no page served, no local network, no encoder), the phone runs the
// installed program. Looks at the code every frame; writes the text only when it changes.

#include <string>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class Text;
class UIWebPageCode;

class PageCodeText : public Component {
  TILTAIM_COMPONENT(PageCodeText)
 public:
  Ref<UIWebPageCode> _code;
  Ref<Text> _text;
  std::string _withCode;
  std::string _withoutCode;

 protected:
  void on_update() override;
};

}  // namespace tiltaim
