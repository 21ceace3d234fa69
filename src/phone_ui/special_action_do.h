#pragma once
// The off-screen reload trigger: aiming more than a tenth of the screen past an edge for three
// frames running sends one reload (a click of the desktop's special-action button); the next
// reload needs the pointer back inside first. Exactly 1.1 or -0.1 is still inside.
//
// A phone that is not calibrated sends nothing: its pointer is measured from no centre at all and
// may sit anywhere, so it could click on the desktop without the user aiming anywhere.

#include <cstdint>

#include "core/component.h"
#include "core/event.h"

namespace tiltaim {

class SpecialActionDo : public Component {
  TILTAIM_COMPONENT(SpecialActionDo)
 public:
  // Consecutive frames past the band that send a reload.
  static constexpr std::int32_t countToHaveReload = 3;
  // The band, screen fractions: a tenth of the screen beyond each edge. A float pointer equal
  // to the float 1.1 is inside.
  static constexpr float kBandLow = -0.1f;
  static constexpr float kBandHigh = 1.1f;

  // Consecutive frames past the band, held at countToHaveReload + 1 at most.
  std::int32_t currentCountToHaveReload = 0;

  // Raised when a reload is sent, and when the pointer comes back inside after one.
  Event<> on_reload;
  Event<> on_back_on_screen;

 protected:
  void on_update() override;
};

}  // namespace tiltaim
