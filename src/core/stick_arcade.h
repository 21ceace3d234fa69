#pragma once

namespace tiltaim {

// The arcade buttons of the phone controller, routed to the screen that has the user's attention.
class I_StickArcade {
 public:
  virtual ~I_StickArcade() = default;
  virtual void ButtonStickPress() = 0;
  virtual void ButtonStickRelease() = 0;
  virtual void ButtonAPress() = 0;
  virtual void ButtonARelease() = 0;
  virtual void ButtonBPress() = 0;
  virtual void ButtonBRelease() = 0;
};

}  // namespace tiltaim
