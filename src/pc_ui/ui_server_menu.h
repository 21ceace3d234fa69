#pragma once
// The desktop's main menu. A first-time user sees the first-start panel (how to connect a phone)
// until they press its button once; from then on, and on every later start, the normal panel.
// The normal panel's entry into the mini-game asks the full-screen question first.

#include "core/component.h"
#include "core/game_object.h"
#include "core/handle.h"

namespace tiltaim {

class UIServerMenu : public Component {
  TILTAIM_COMPONENT(UIServerMenu)
 public:
  // Desktop preference, integer: 1 shows the first-start panel, any other value the normal one.
  static constexpr const char* kFirstStartKey = "FirstStartServerMenu";

  Ref<GameObject> _firstStartPanel;
  Ref<GameObject> _normalPanel;
  Ref<GameObject> _uiAskFullScreen;  // the full-screen question (UIAskFullScreen)

  // True exactly when the stored value is 1 (default 1); written as 1 or 0. Read on every use.
  static bool FirstStart();
  static void FirstStart(bool first_start);

  // Shows the full-screen question.
  void ButtonStartCubezap();
  // Ends the first-start state for good and switches to the normal panel.
  void ButtonPlayPro();

 protected:
  void on_start() override { show_panel(); }

 private:
  void show_panel();
};

}  // namespace tiltaim
