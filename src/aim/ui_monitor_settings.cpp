#include "aim/ui_monitor_settings.h"

#include <cmath>
#include <string>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/layout_group.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"

namespace tiltaim {

std::string UIMonitorSettings::label(Vec2 ratio) {
  const auto whole = [](float v) { return std::to_string(static_cast<long long>(std::lround(v))); };
  return whole(ratio.x) + ":" + whole(ratio.y);
}

void UIMonitorSettings::on_start() {
  build_choices();
  force_layout_now(game_object());
  if (Slider* slider = SliderScreenSize.get())
    slider->set_value_without_notify(GyroToMouseConvertor::ScreenSizeAlpha());
}

void UIMonitorSettings::build_choices() {
  GameObject* list = AspectRatioList.get();
  if (!list) return;
  Runtime& runtime = game_object().runtime();
  for (size_t i = 0; i < list->child_count(); ++i) {
    // Hidden now; the object goes at the end of the frame.
    list->child(i).set_active(false);
    runtime.destroy(list->child(i));
  }
  ToggleGroup* group = list->get_component<ToggleGroup>();
  const Vec2 current = GyroToMouseConvertor::ScreenRatio();
  for (size_t i = 0; i < AspectRatio.size(); ++i) {
    const Vec2 ratio = AspectRatio[i];
    GameObject& choice = AspectRatioButton.instantiate(runtime, list);
    if (Text* text = choice.get_component_in_children<Text>(IncludeInactive::Yes))
      text->text = label(ratio);
    Toggle* toggle = choice.get_component_in_children<Toggle>(IncludeInactive::Yes);
    if (!toggle) continue;
    // Only a choice switching on stores its ratio; the one the group switches off stores nothing.
    toggle->on_value_changed.subscribe(*this, [ratio](bool on) {
      if (on) GyroToMouseConvertor::SetScreenRatio(ratio);
    });
    toggle->set_group(group);
    toggle->set_is_on_without_notify(ratio == current);
  }
}

void UIMonitorSettings::SlideScreenSize(float alpha) {
  GyroToMouseConvertor::SetScreenSizeAlpha(alpha);
}

}  // namespace tiltaim
