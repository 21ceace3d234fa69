#pragma once
// The monitor-settings panel of the phone: the desktop monitor's aspect ratio (a list of seven
// choices) and how large it looks from where the user stands (a slider). The panel only stores
// the choices; the aim pointer (GyroToMouseConvertor) owns and persists them.
//
// The panel sets its start-up values without raising the widgets' handlers: a handler run then
// would write a value the user never chose (a ratio that is not in the table would become 1:1,
// a stored size outside the slider's range would be clamped into it).

#include <array>

#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;
class Slider;

class UIMonitorSettings : public Component {
  TILTAIM_COMPONENT(UIMonitorSettings)
 public:
  // The size slider; its value is the stored size fraction, so its range is 0 to 1.
  Ref<Slider> SliderScreenSize;
  // Holds one generated choice per ratio and carries their ToggleGroup; placeholders left in it
  // are removed.
  Ref<GameObject> AspectRatioList;
  // One choice: it holds a text label and a toggle that starts switched off.
  ObjectTemplate AspectRatioButton;
  // The choices, (width, height), in display order.
  std::array<Vec2, 7> AspectRatio{{{1, 1}, {16, 9}, {16, 10}, {4, 3}, {3, 4}, {3, 2}, {3, 1}}};

  // "W:H", each written without decimals.
  static std::string label(Vec2 ratio);

  // The slider's value-changed handler: stores the size fraction.
  void SlideScreenSize(float alpha);

 protected:
  void on_start() override;

 private:
  void build_choices();
};

}  // namespace tiltaim
