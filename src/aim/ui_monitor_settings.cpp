/*
 * Shows and edits the monitor's shape and size without holding a copy of either: the values are
 * read back from GyroToMouseConvertor and ClientCursor whenever they are shown. Start-up builds
 * the toggles from the table, sets the slider, then calls show_state, the same refresh that later
 * frames and the slider and offer handlers use. A user's tap reaches SetScreenRatio through the
 * toggle's handler, while selections made by code skip the handlers and store nothing. Toggles are
 * matched to the table by position, so building and selecting must follow the same order.
 */
#include "aim/ui_monitor_settings.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/layout_group.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

// A table entry stands for a monitor whose width over height is within this fraction of its own
// (1366 x 768 is 16:9 to 0.05 %).
constexpr float kSameShape = 0.01f;

// A widget that is not set is skipped, and an equal string is not assigned again, because
// show_state comes through here every frame.
void set_text(Text* text, const std::string& value) {
  if (text && text->text != value) text->text = value;
}

}  // namespace

// Rounds rather than truncates, so 15.9999 reads as 16 and not 15.
std::string UIMonitorSettings::label(Vec2 ratio) {
  const auto whole = [](float v) { return std::to_string(static_cast<long long>(std::lround(v))); };
  return whole(ratio.x) + ":" + whole(ratio.y);
}

std::optional<Vec2> UIMonitorSettings::DesktopRatio() const {
  const ClientCursor::State& told = ClientCursor::state(game_object().runtime());
  // A zero in either dimension means no size has been told; returning here also keeps zero out of
  // the divisions below.
  if (told.MonitorWidthPx == 0 || told.MonitorHeightPx == 0) return std::nullopt;
  const float shape =
      static_cast<float>(told.MonitorWidthPx) / static_cast<float>(told.MonitorHeightPx);
  // The tolerance scales with the shape: 1366 x 768 is 1.7786 and 16:9 is 1.7778, a gap of 0.0009
  // against an allowed 0.0178, so the offer reads 16:9 and not 683:384.
  for (const Vec2 entry : AspectRatio)
    if (std::abs(entry.x / entry.y - shape) <= kSameShape * shape) return entry;
  // 3440 x 1440 matches no entry; its common divisor is 80, which gives 43:18.
  const std::uint32_t common = std::gcd(told.MonitorWidthPx, told.MonitorHeightPx);
  return Vec2{static_cast<float>(told.MonitorWidthPx / common),
              static_cast<float>(told.MonitorHeightPx / common)};
}

void UIMonitorSettings::on_start() {
  build_choices();
  // Comes after build_choices so that the layout takes in the new choices.
  force_layout_now(game_object());
  if (Slider* slider = SliderScreenSize.get())
    slider->set_value_without_notify(GyroToMouseConvertor::ScreenSizeAlpha());
  show_state();
}

void UIMonitorSettings::on_update() {
  // The desktop's size arrives over the network, and the size can change from a script: both
  // may change what shows while the page is open.
  show_state();
}

void UIMonitorSettings::build_choices() {
  GameObject* list = AspectRatioList.get();
  if (!list) return;
  Runtime& runtime = game_object().runtime();
  // Runs before the new choices are created, so only the placeholders are removed.
  for (size_t i = 0; i < list->child_count(); ++i) {
    // Hidden now; the object goes at the end of the frame.
    list->child(i).set_active(false);
    runtime.destroy(list->child(i));
  }
  ToggleGroup* group = list->get_component<ToggleGroup>();
  const Vec2 current = GyroToMouseConvertor::ScreenRatio();
  for (size_t i = 0; i < AspectRatio.size(); ++i) {
    // A copy per choice, captured by value below, because the handler runs long after this loop
    // has ended.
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
    // Compares the pair and not the shape: a stored 32:18 selects nothing, although 16:9 looks the
    // same.
    toggle->set_is_on_without_notify(ratio == current);
  }
}

void UIMonitorSettings::show_choice(Vec2 ratio) {
  GameObject* list = AspectRatioList.get();
  if (!list) return;
  ToggleGroup* group = list->get_component<ToggleGroup>();
  // A shape that is not in the table leaves every choice off, which the group allows only when
  // asked.
  const bool allowed = group && group->allow_switch_off;
  if (group) group->allow_switch_off = true;
  size_t index = 0;
  for (size_t i = 0; i < list->child_count(); ++i) {
    GameObject& choice = list->child(i);
    // A placeholder may still be in the list until its frame ends. Skipping it without advancing
    // index keeps the first live choice paired with AspectRatio[0].
    if (choice.destroy_requested()) continue;
    Toggle* toggle = choice.get_component_in_children<Toggle>(IncludeInactive::Yes);
    if (toggle && index < AspectRatio.size())
      toggle->set_is_on_without_notify(AspectRatio[index] == ratio);
    // Counts a choice without a toggle too, so the ones after it stay aligned with the table.
    ++index;
  }
  // Puts the group's own rule back, so the user can switch the last choice off only if the scene
  // allowed it.
  if (group) group->allow_switch_off = allowed;
}

void UIMonitorSettings::SlideScreenSize(float alpha) {
  GyroToMouseConvertor::SetScreenSizeAlpha(alpha);
  show_state();
}

void UIMonitorSettings::ChooseDesktopRatio() {
  const std::optional<Vec2> ratio = DesktopRatio();
  if (!ratio) return;
  // Stored before the refresh, so show_state finds a ratio stored and swaps the offer for the
  // picture.
  GyroToMouseConvertor::SetScreenRatio(*ratio);
  show_choice(*ratio);
  show_state();
}

void UIMonitorSettings::show_state() {
  const std::optional<Vec2> desktop = DesktopRatio();
  const bool offer = desktop && !GyroToMouseConvertor::IsScreenRatioStored();
  if (GameObject* o = DesktopRatioOffer.get(); o && o->active_self() != offer) o->set_active(offer);
  // The picture must be the opposite of the offer, so equal flags mean it has to be switched.
  if (GameObject* p = RatioPicture.get(); p && p->active_self() == offer) p->set_active(!offer);
  if (offer) {
    const ClientCursor::State& told = ClientCursor::state(game_object().runtime());
    set_text(DesktopRatioCaption.get(), "Use this computer's shape: " + label(*desktop) + "\n(" +
                                            std::to_string(told.MonitorWidthPx) + " \u00D7 " +
                                            std::to_string(told.MonitorHeightPx) + " pixels)");
  }
  const Vec2 current = GyroToMouseConvertor::ScreenRatio();
  std::string shape = "Shape: " + label(current);
  if (!GyroToMouseConvertor::IsScreenRatioStored()) shape += " (not chosen yet)";
  set_text(ShapeWords.get(), shape);
  // The longest text, at 90.0 degrees, is 36 bytes with the degree sign taking two in UTF-8, so it
  // fits with its terminator.
  char size[48];
  std::snprintf(size, sizeof size, "Size: %.1f\u00B0 across the shorter side",
                GyroToMouseConvertor::GetScreenSize());
  set_text(SizeWords.get(), size);
}

}  // namespace tiltaim
