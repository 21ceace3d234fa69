#pragma once
// The monitor-settings panel of the phone: the desktop monitor's aspect ratio (a list of seven
// choices) and how large it looks from where the user stands (a slider). The panel only stores
// the choices; the aim pointer (GyroToMouseConvertor) owns and persists them.
//
// While no ratio is stored and the connected desktop has told the size of the monitor it aims
// at (link/client_cursor.h, RpcMonitorSize), the panel offers that monitor's own shape as a
// one-tap choice, in place of the picture of the default shape: the table's entry within 1 % of
// it, else the size reduced to whole numbers (2560 x 1080 is 64:27). Choosing it, or any choice,
// stores a ratio, and the offer goes. The chosen shape and the size are also shown in words,
// beside the colour of the selected choice and the slider's fill.
//
// The panel sets its start-up values without raising the widgets' handlers: a handler run then
// would write a value the user never chose (a ratio that is not in the table would become 1:1,
// a stored size outside the slider's range would be clamped into it).

#include <array>
#include <optional>
#include <string>

#include "core/component.h"
#include "core/handle.h"
#include "core/object_template.h"
#include "core/vector.h"

namespace tiltaim {

class GameObject;
class Slider;
class Text;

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
  // The offer of the desktop's own shape (its button is bound to ChooseDesktopRatio) and its
  // caption; the picture of the stored shape, hidden while the offer shows in its place.
  Ref<GameObject> DesktopRatioOffer;
  Ref<Text> DesktopRatioCaption;
  Ref<GameObject> RatioPicture;
  // The chosen shape and the size in words: "Shape: 16:9", "Size: 47.5°".
  Ref<Text> ShapeWords;
  Ref<Text> SizeWords;

  // "W:H", each written without decimals.
  static std::string label(Vec2 ratio);
  // The shape of the monitor the connected desktop aims at, as the panel offers it; nothing
  // until the desktop has told its size.
  std::optional<Vec2> DesktopRatio() const;

  // The slider's value-changed handler: stores the size fraction.
  void SlideScreenSize(float alpha);
  // The offer's handler: stores the desktop's shape and selects its choice (none when it is not
  // in the table).
  void ChooseDesktopRatio();

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void build_choices();
  // Switches on the choice of `ratio` and the others off, without their handlers.
  void show_choice(Vec2 ratio);
  // The offer, the picture and the words for the current values; each written only when it
  // changes.
  void show_state();
};

}  // namespace tiltaim
