#pragma once
// The game view's word on what this phone's moves do, at a glance: which computer it is
// connected to; whether it drives that computer's pointer or another phone does (then the badge
// is a button: a tap asks the computer for the pointer, which it grants); and whether the
// computer's options bar paused it. What it shows comes from the desktop's copy of this phone's
// cursor (its replicated status), so it follows every change of the driving phone: a new
// connection, the driving phone leaving, a hand-over.

#include <string>

#include "core/colour.h"
#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Image;
class Text;

class UIPhoneStatus : public Component {
  TILTAIM_COMPONENT(UIPhoneStatus)
 public:
  // What the badge says.
  enum class Driving { NotConnected, Drives, AnotherDrives };

  // --- set in the scene ---
  Ref<Text> _desktopName;       // "Connected to NAME"
  Ref<Image> _drivingBadge;     // the badge's background, coloured by what it says
  Ref<Text> _drivingText;       // the badge's caption
  Ref<GameObject> _pausedSign;  // shown while the computer paused this phone
  Colour _colourDrives;
  Colour _colourAnotherDrives;
  Colour _colourPaused;  // the badge of a phone that has the pointer while paused

  Driving shown_driving() const { return driving_; }
  bool shown_paused() const { return paused_; }

  // The badge's button: asks the computer for the pointer when another phone drives.
  void ButtonTakeOver();

 protected:
  void on_update() override;

 private:
  void show_name(const std::string& name);
  void show(Driving driving, bool paused);

  // What is shown, so the widgets change only when it does.
  std::string name_;
  bool named_ = false;
  Driving driving_ = Driving::NotConnected;
  bool paused_ = false;
  bool shown_ = false;
  // What the log last said.
  Driving logged_driving_ = Driving::NotConnected;
  bool logged_paused_ = false;
};

}  // namespace tiltaim
