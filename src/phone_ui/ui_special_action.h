#pragma once
// The special-action screen: which desktop button the off-screen reload clicks (none, right,
// middle) and whether touches fire in precise mode.
//
// The mode toggles show what this phone last chose ("ReloadClick"), or the right button that a
// phone which never chose asks for at its connection (link/client_cursor.h). They never show
// this phone's copy of the desktop's mode: it can still be the Nothing of a new connection,
// before the desktop has answered the stored choice, and showing it would offer that stale value
// as the choice. The start-up values are set without raising the toggles' handlers, so showing
// the screen never writes anything.

#include <cstdint>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Toggle;

class UISpecialAction : public Component {
  TILTAIM_COMPONENT(UISpecialAction)
 public:
  // Its children carry one toggle each; child i stands for the mode of value i.
  Ref<GameObject> ToggleListSpecialAction;
  Ref<Toggle> TogglePreciseCursor;
  // Its children carry one toggle each; child i stands for the pointer smoothing of value i
  // (GyroToMouseConvertor's "Smoothing").
  Ref<GameObject> ToggleListSmoothing;

  // Bound to mode toggle i switching on, with i. Asks the desktop for the mode and stores it;
  // without a connection only stores it, and the next connection asks for it.
  void ToggleSpecialAction(std::int32_t specialActionClicType);
  void TogglePreciseMouse(bool newValue);
  // Bound to smoothing toggle i switching on, with i.
  void ToggleSmoothing(std::int32_t smoothing);

 protected:
  void on_start() override;
};

}  // namespace tiltaim
