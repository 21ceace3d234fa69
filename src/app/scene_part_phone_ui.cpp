// The phone role's controller, on a canvas that NetworkAutoHide shows only in the phone role
// (made after its NetworkAutoHide, so it is hidden before anything on it wakes on a desktop).
// The lobby's server browser is with the connection's objects (scene_part_connection.cpp).
//
// "Game": the controller, in four bands from the top: the top bar with the menu toggle; the hint
// band, where each option screen shows its title, the game view its pointer preview and the
// tutorial its panels (over them); the main area, with the option screens' controls or the fire
// area of the game view; the arcade pad (stick, A, B). The option menu's screens, in carousel
// order: calibration, monitor settings, special action, review request, advert (the advert screen
// withdraws itself at once: there is no advertising service).
//
// The tutorial follows the controls: the calibration screen's calibration (ButtonCalibration just
// before it, OnCalibrated just after), the monitor-settings screen being shown and hidden
// (ButtonSizeOpen, ButtonSizeClose), the fire screen's fires (ButtonFire), the reload trigger's
// reload and the pointer's return to the screen after it (OnReload, OnPointerBackOnScreen), B in
// the game view (ButtonSecondClick) and the computer pausing and resuming this phone
// (ButtonPause). Panel 1 opens the monitor-settings screen, panel 5 can skip the pause (its
// computer may be out of reach), panel 6 ends the tutorial (ButtonLetsPlay).
//
// The game view's fire area shows, over its top, which computer the phone is connected to and
// a badge saying whether this phone drives (a tap on it, when another phone does, asks for the
// pointer), and over its middle a sign while the computer paused this phone.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "aim/emulated_pose_indicator.h"
#include "aim/ui_monitor_settings.h"
#include "aim/ui_screen_ratio_preview.h"
#include "aim/ui_screen_slider_adjustement.h"
#include "app/desktop_widgets.h"
#include "app/phone_widgets.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "app/toggle_words.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/game_object.h"
#include "core/object_template.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/mask.h"
#include "core/ui/pictures.h"
#include "core/ui/pointer_events.h"
#include "core/ui/rect_transform.h"
#include "core/ui/scroll_rect.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"
#include "link/client_cursor.h"
#include "pc_ui/network_auto_hide.h"
#include "phone_ui/arcade_stick.h"
#include "phone_ui/carousel_swipe.h"
#include "phone_ui/shown_events.h"
#include "phone_ui/special_action_do.h"
#include "phone_ui/ui_advert_screen.h"
#include "phone_ui/ui_ask_comment.h"
#include "phone_ui/ui_calibration.h"
#include "phone_ui/ui_fire.h"
#include "phone_ui/ui_game_client_screen.h"
#include "phone_ui/ui_game_toggle_menu.h"
#include "phone_ui/ui_mouse_show.h"
#include "phone_ui/ui_phone_status.h"
#include "phone_ui/ui_special_action.h"
#include "phone_ui/ui_tutorial_game.h"

namespace tiltaim {
namespace {

using namespace phone_widgets;
using desktop_ui::place;

// The bands of the controller, reference canvas pixels.
constexpr float kTopBar_px = 168.0f;
constexpr float kHintBand_px = 330.0f;
constexpr float kIndicatorStrip_px = 72.0f;
constexpr float kArcadePad_px = 480.0f;
constexpr float kMargin_px = 32.0f;  // between the canvas's edges and what is on it
constexpr float kTarget_px = kLook.touch_target_px;
constexpr float kGap_px = kLook.spacing_px;

// --- animations ---

// "Blink" on a screen or the menu toggle: one short pop.
std::shared_ptr<const AnimatorController> blink_controller() {
  static const auto controller = pop_controller("Blink", 1.06f);
  return controller;
}

// A tutorial hint: it pulses while its panel shows ("Tutorial", also its first state), is still
// after "Stop" and faded out after "Disable".
std::shared_ptr<const AnimatorController> hint_controller() {
  static const auto controller = [] {
    auto pulse = std::make_shared<AnimationClip>("HintPulse", ClipWrap::Loop);
    pulse->track(".", AnimatedProperty::LocalScale)
        .key(0.0f, Vec3{1.0f, 1.0f, 1.0f})
        .key(0.45f, Vec3{1.3f, 1.3f, 1.0f})
        .key(0.9f, Vec3{1.0f, 1.0f, 1.0f});
    auto still = std::make_shared<AnimationClip>("HintStill");
    still->track(".", AnimatedProperty::LocalScale).key(0.0f, Vec3{1.0f, 1.0f, 1.0f});
    auto faded = std::make_shared<AnimationClip>("HintFaded");
    faded->track(".", AnimatedProperty::ColourAlpha).key(0.0f, 0.0f);
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Tutorial", pulse);
    c->add_state("Still", still);
    c->add_state("Disabled", faded);
    c->add_any_state_transition("Tutorial", "Tutorial");
    c->add_any_state_transition("Stop", "Still");
    c->add_any_state_transition("Disable", "Disabled");
    return c;
  }();
  return controller;
}

Animator& add_animator(GameObject& object, std::shared_ptr<const AnimatorController> c) {
  auto& animator = object.add_component<Animator>();
  animator.set_controller(std::move(c));
  return animator;
}

// --- shared pieces ---

// A phone canvas that shows only in the phone role.
GameObject& add_phone_canvas(Runtime& runtime, const char* name) {
  auto& visibility =
      runtime.create_object(std::string(name) + "Visibility").add_component<NetworkAutoHide>();
  GameObject& canvas = runtime.create_object(name);
  canvas.add_component<Canvas>();
  // Laid out for the phone's reference canvas in either role (hidden on a desktop anyway).
  canvas.add_component<CanvasScaler>().scaling = theme::kPhone.canvas;
  visibility._clientOnlyVisible.emplace_back(&canvas);
  GameObject& background = canvas.create_child("Background");
  fill(background);
  background.add_component<Image>().colour = theme::kBackground;
  return canvas;
}

// A child `height_px` high whose top edge lies `top_px` below the parent's top, across the
// parent's width less the margins.
GameObject& add_band(GameObject& parent, const char* name, float top_px, float height_px) {
  return add_row(parent, name, top_px, height_px, kMargin_px);
}

// A title and a line of explanation at the top of a screen, in the hint band; the explanation
// leaves `beside_px` free at the right. Returns the band.
GameObject& add_heading(GameObject& screen, const char* title, const char* explanation,
                        float beside_px = 0.0f) {
  GameObject& band = add_band(screen, "Heading", 24.0f, kHintBand_px - 48.0f);
  add_label(band, "Title", title, kLook.font_title_px, Alignment::UpperLeft);
  Text& text = add_label(band, "Explanation", explanation, kLook.font_body_px, Alignment::LowerLeft,
                         theme::kTextMuted);
  fill(text.game_object(), 0.0f, beside_px, 96.0f, 0.0f);
  return band;
}

// The part of a screen below the hint band, where its controls go, `bottom_px` above the
// screen's bottom edge.
GameObject& add_controls_area(GameObject& screen, float bottom_px = kGap_px) {
  GameObject& area = screen.create_child("Controls");
  fill(area, kMargin_px, kMargin_px, kHintBand_px, bottom_px);
  return area;
}

// A row of choices filling `parent`'s width, `height_px` high, `top_px` below its top edge.
GameObject& add_choice_row(GameObject& parent, const char* name, float top_px, float height_px) {
  GameObject& row = add_row(parent, name, top_px, height_px, 0.0f);
  auto& layout = row.add_component<HorizontalLayoutGroup>();
  layout.spacing_px = 12.0f;
  layout.child_alignment = Alignment::MiddleCentre;
  row.add_component<ToggleGroup>();
  return row;
}

GameObject& add_section_label(GameObject& parent, const char* text, float top_px) {
  GameObject& row = add_row(parent, "Label", top_px, 60.0f, 0.0f);
  desktop_ui::add_text(row, text, kLook.font_body_px, Alignment::MiddleLeft, theme::kTextMuted)
      .raycast_target = false;
  return row;
}

// The text of a section label.
Text& section_text(GameObject& label_row) {
  return *label_row.get_component_in_children<Text>(IncludeInactive::Yes);
}

// --- Game: the option screens ------------------------------------------------------------------

// A carousel screen: hidden until the carousel wakes it, blinkable, with its heading.
GameObject& add_screen(GameObject& menu, const char* name, const char* title,
                       const char* explanation) {
  GameObject& screen = menu.create_child(name);
  fill(screen);
  screen.set_active(false);
  add_animator(screen, blink_controller());
  add_heading(screen, title, explanation);
  return screen;
}

void add_calibration_screen(GameObject& menu, Toggle& menu_toggle, UITutorialGame& tutorial) {
  GameObject& screen =
      add_screen(menu, "Calibration", "Calibrate",
                 "Point your phone at the centre of your computer screen, then press "
                 "Calibrate (or A).");
  // Child 1: shown once a calibration has been made from this screen.
  GameObject& done = screen.create_child("Calibrated");
  pin(done, {0.5f, 0.0f}, {0.0f, 100.0f}, {1080.0f - 2.0f * kMargin_px, 130.0f});
  desktop_ui::add_text(done, "Calibrated. Calibrate again if the pointer drifts.",
                       kLook.font_body_px, Alignment::MiddleCentre, theme::kTextMuted)
      .raycast_target = false;
  done.set_active(false);
  auto& calibration = screen.add_component<UICalibration>();
  calibration.menuToggle = Ref<Toggle>(&menu_toggle);
  calibration.on_calibrating.subscribe(tutorial, [&tutorial] { tutorial.ButtonCalibration(); });
  calibration.on_calibrated.subscribe(tutorial, [&tutorial] { tutorial.OnCalibrated(); });
  GameObject& controls = add_controls_area(screen, 184.0f);
  add_button(controls, "CalibrateButton", "Calibrate",
             {{0.5f, 0.5f}, {0.0f, 40.0f}, {720.0f, 180.0f}}, theme::kAccent, calibration,
             [&calibration] { calibration.ButtonCalibrate(); });
}

GameObject& add_monitor_screen(GameObject& menu, Toggle& menu_toggle, UITutorialGame& tutorial) {
  GameObject& screen =
      add_screen(menu, "MonitorSettings", "Screen size",
                 "Pick your computer screen's shape, then how big it looks from where you "
                 "stand.");
  auto& settings = screen.add_component<UIMonitorSettings>();
  GameObject& controls = add_controls_area(screen);

  settings.ShapeWords = Ref<Text>(&section_text(add_section_label(controls, "Shape", 0.0f)));
  GameObject& ratios = add_choice_row(controls, "AspectRatioList", 72.0f, kTarget_px);
  settings.AspectRatioList = Ref<GameObject>(&ratios);
  // Seven choices across the width: as wide as fits, and never narrower than a finger.
  const float choice_width_px = (1080.0f - 2.0f * kMargin_px - 6.0f * 12.0f) /
                                static_cast<float>(settings.AspectRatio.size());
  settings.AspectRatioButton = ObjectTemplate("AspectRatio", [choice_width_px](GameObject& o) {
    make_choice(o, "", {choice_width_px, kTarget_px});
  });

  // The monitor: its shape follows the stored ratio, its size the size slider.
  GameObject& picture_area = add_row(controls, "Preview", 228.0f, 240.0f, 0.0f);
  GameObject& monitor = picture_area.create_child("Monitor");
  place(monitor, {0.5f, 0.5f}, {0.5f, 0.5f}, {384.0f, 240.0f});
  desktop_ui::add_rounded(monitor, theme::kOutline).raycast_target = false;
  GameObject& glass = monitor.create_child("Glass");
  fill(glass, 10.0f, 10.0f, 10.0f, 10.0f);
  glass.add_component<Image>().colour = theme::kPanel;
  monitor.add_component<UIScreenRatioPreview>().box_px = {384.0f, 240.0f};
  settings.RatioPicture = Ref<GameObject>(&monitor);
  // In the picture's place while nothing is stored: the connected desktop's own shape.
  Button& offer = add_button(
      picture_area, "DesktopRatio", "", {{0.5f, 0.5f}, {}, {1080.0f - 2.0f * kMargin_px, 200.0f}},
      theme::kAccent, settings, [&settings] { settings.ChooseDesktopRatio(); });
  settings.DesktopRatioOffer = Ref<GameObject>(&offer.game_object());
  Text& offer_caption = *offer.game_object().get_component_in_children<Text>(IncludeInactive::Yes);
  offer_caption.font_size_px = kLook.font_body_px;
  settings.DesktopRatioCaption = Ref<Text>(&offer_caption);
  offer.game_object().set_active(false);

  settings.SizeWords = Ref<Text>(&section_text(add_section_label(controls, "Size", 480.0f)));
  Slider& size =
      add_slider(controls, "SliderScreenSize",
                 {{0.5f, 1.0f}, {0.0f, -618.0f}, {1080.0f - 2.0f * kMargin_px, kTarget_px}});
  settings.SliderScreenSize = Ref<Slider>(&size);
  size.on_value_changed.subscribe(settings, [&settings](float v) { settings.SlideScreenSize(v); });
  // The stored size is a fraction from 0 to 1, and so is the slider; the picture grows from
  // 0.4 to 1 of its box over that range.
  auto& scale = monitor.add_component<UIScreenSliderAdjustement>();
  scale._sliderX = scale._sliderY = Ref<Slider>(&size);
  scale.coefX = scale.coefY = 0.6f;
  scale.moreX = scale.moreY = 0.4f;

  add_button(controls, "Done", "Done",
             {{0.5f, 0.0f}, {0.0f, kTarget_px * 0.5f}, {480.0f, kTarget_px}}, theme::kAccent,
             settings, [&menu_toggle] { menu_toggle.set_is_on(false); });

  auto& shown = screen.add_component<ShownEvents>();
  shown.shown.subscribe(tutorial, [&tutorial] { tutorial.ButtonSizeOpen(); });
  shown.hidden.subscribe(tutorial, [&tutorial] { tutorial.ButtonSizeClose(); });
  return screen;
}

// A row of choices, child i standing for value i, each calling `choose` with i when switched on.
template <class F>
GameObject& add_value_choices(GameObject& parent, const char* name, float top_px,
                              const std::vector<const char*>& captions, const Trackable& owner,
                              F choose) {
  GameObject& row = add_choice_row(parent, name, top_px, kTarget_px);
  auto* group = row.get_component<ToggleGroup>();
  const float width_px = (1080.0f - 2.0f * kMargin_px - 12.0f * (captions.size() - 1)) /
                         static_cast<float>(captions.size());
  for (size_t i = 0; i < captions.size(); ++i) {
    Toggle& t = add_choice(row, captions[i], captions[i], {width_px, kTarget_px});
    t.set_group(group);
    const auto value = static_cast<std::int32_t>(i);
    t.on_value_changed.subscribe(owner, [choose, value](bool on) {
      if (on) choose(value);
    });
  }
  return row;
}

// A section label that says which of `choices` is on after `prefix`.
void say_choice(GameObject& label_row, const char* prefix, GameObject& choices) {
  auto& words = label_row.add_component<ToggleWords>();
  words.text = Ref<Text>(&section_text(label_row));
  words.prefix = prefix;
  words.choices = Ref<GameObject>(&choices);
}

void add_special_action_screen(GameObject& menu) {
  GameObject& screen = add_screen(menu, "SpecialAction", "Controls",
                                  "What aiming past an edge clicks, and how a touch fires.");
  auto& special = screen.add_component<UISpecialAction>();
  GameObject& controls = add_controls_area(screen);
  GameObject& modes_label = add_section_label(controls, "Reload clicks", 0.0f);
  GameObject& modes =
      add_value_choices(controls, "SpecialActionList", 72.0f, {"Nothing", "Right", "Middle"},
                        special, [&special](std::int32_t i) { special.ToggleSpecialAction(i); });
  special.ToggleListSpecialAction = Ref<GameObject>(&modes);
  say_choice(modes_label, "Reload clicks: ", modes);
  GameObject& smoothing_label = add_section_label(controls, "Pointer smoothing", 252.0f);
  GameObject& smoothing =
      add_value_choices(controls, "SmoothingList", 324.0f, {"Steady", "Quick"}, special,
                        [&special](std::int32_t i) { special.ToggleSmoothing(i); });
  special.ToggleListSmoothing = Ref<GameObject>(&smoothing);
  say_choice(smoothing_label, "Pointer smoothing: ", smoothing);
  add_section_label(controls, "Touch", 504.0f);
  GameObject& row = add_row(controls, "PreciseRow", 576.0f, kTarget_px, 0.0f);
  Toggle& precise = add_choice(row, "PreciseCursor", "Precise aim: hold, slide, lift to click",
                               {1080.0f - 2.0f * kMargin_px, kTarget_px});
  special.TogglePreciseCursor = Ref<Toggle>(&precise);
  precise.on_value_changed.subscribe(special,
                                     [&special](bool on) { special.TogglePreciseMouse(on); });
  auto& precise_words = precise.game_object().add_component<ToggleWords>();
  precise_words.text =
      Ref<Text>(precise.game_object().get_component_in_children<Text>(IncludeInactive::Yes));
  precise_words.toggle = Ref<Toggle>(&precise);
  precise_words.prefix = "Precise aim: ";
  precise_words.on_words = "on (hold, slide, lift to click)";
  precise_words.off_words = "off (a touch clicks at once)";
}

void add_review_screen(GameObject& menu) {
  GameObject& screen = add_screen(menu, "AskComment", "Enjoying tiltaim?",
                                  "A review helps others find it. A or B opens the store page.");
  auto& ask = screen.add_component<UIAskComment>();
  GameObject& controls = add_controls_area(screen);
  add_button(controls, "RateButton", "Rate tiltaim", {{0.5f, 0.5f}, {}, {720.0f, 180.0f}},
             theme::kAccent, ask, [&ask] { ask.ButtonComment(); });
}

void add_advert_screen(GameObject& menu) {
  add_screen(menu, "Advert", "Advert", "").add_component<UIAdvertScreen>();
}

// --- Game: the game view, the tutorial, the arcade pad -----------------------------------------

// Over the fire area of the game view: the computer's name, the driving badge under it, and the
// paused sign over the middle (hidden until the computer pauses this phone).
void add_phone_status(GameObject& game, GameObject& area) {
  constexpr float kInner_px = 1080.0f - 4.0f * kMargin_px;
  auto& status = game.add_component<UIPhoneStatus>();
  GameObject& name = area.create_child("DesktopName");
  pin(name, {0.5f, 1.0f}, {0.0f, -56.0f}, {kInner_px, 64.0f});
  Text& name_text = desktop_ui::add_text(name, "", kLook.font_body_px, Alignment::MiddleCentre,
                                         theme::kTextMuted);
  name_text.raycast_target = false;
  status._desktopName = Ref<Text>(&name_text);
  Button& badge =
      add_button(area, "DrivingBadge", "",
                 {{0.5f, 1.0f}, {0.0f, -100.0f - kTarget_px * 0.5f}, {kInner_px, kTarget_px}},
                 theme::kPanelRaised, status, [&status] { status.ButtonTakeOver(); });
  status._drivingBadge = Ref<Image>(badge.game_object().get_component<Image>());
  Text* caption = badge.game_object().get_component_in_children<Text>(IncludeInactive::Yes);
  if (caption) caption->font_size_px = kLook.font_body_px;
  status._drivingText = Ref<Text>(caption);
  status._colourDrives = theme::kPositive;
  status._colourAnotherDrives = theme::kAccent;
  status._colourPaused = theme::kPanelRaised;

  GameObject& paused = area.create_child("PausedSign");
  pin(paused, {0.5f, 0.5f}, {0.0f, -10.0f}, {kInner_px, 240.0f});
  desktop_ui::add_rounded(paused, theme::kWarning).raycast_target = false;
  GameObject& words = paused.create_child("Text");
  fill(words, kMargin_px, kMargin_px, 0.0f, 0.0f);
  desktop_ui::add_text(words, "Paused from the computer\nPress play in its options bar to go on",
                       kLook.font_body_px, Alignment::MiddleCentre, theme::kBackground)
      .raycast_target = false;
  paused.set_active(false);
  status._pausedSign = Ref<GameObject>(&paused);
}

void add_game_view(GameObject& game, GameObject& calibration_screen, SpecialActionDo& reload,
                   UITutorialGame& tutorial) {
  constexpr Vec2 kPreview_px{288.0f, 180.0f};
  GameObject& band =
      add_heading(game, "Aim and fire", "Aim past an edge to reload.", kPreview_px.x + kGap_px);
  // The pointer preview: a screen with a marker where the pointer is.
  GameObject& preview = band.create_child("Preview");
  pin(preview, {1.0f, 0.5f}, {0.0f, 0.0f}, kPreview_px, {1.0f, 0.5f});
  desktop_ui::add_rounded(preview, theme::kPanelRaised).raycast_target = false;
  GameObject& marker = preview.create_child("Marker");
  place(marker, {0.0f, 1.0f}, {0.0f, 1.0f}, {36.0f, 36.0f});
  auto& dot = marker.add_component<Image>();
  dot.picture = pictures::kDisc;
  dot.colour = theme::kWarning;
  dot.raycast_target = false;
  // It moves the preview's first child, the marker.
  preview.add_component<UIMouseShow>();

  GameObject& area = game.create_child("FireArea");
  fill(area, kMargin_px, kMargin_px, kHintBand_px, kGap_px);
  desktop_ui::add_rounded(area, theme::kPanel);
  auto& touch = area.add_component<PointerEvents>();
  GameObject& state = area.create_child("FireState");
  pin(state, {0.5f, 0.5f}, {0.0f, -10.0f}, {360.0f, 360.0f});
  auto& ring = state.add_component<Image>();
  ring.picture = pictures::kRing;
  ring.raycast_target = false;
  GameObject& hint = area.create_child("Hint");
  pin(hint, {0.5f, 0.0f}, {0.0f, 90.0f}, {1080.0f - 4.0f * kMargin_px, 130.0f});
  desktop_ui::add_text(hint, "Tap to click. Hold and slide to aim finely.", kLook.font_body_px,
                       Alignment::MiddleCentre, theme::kTextMuted)
      .raycast_target = false;
  add_phone_status(game, area);

  auto& fire = game.add_component<UIFire>();
  fire.UI_FireState = Ref<Image>(&ring);
  fire._colorFire = theme::kWarning;
  fire._colorReload = theme::kAccent;
  fire._uiCalibration = Ref<GameObject>(&calibration_screen);
  touch.pressed.subscribe(fire, [&fire](const PointerEventData&) { fire.ScreenClicDown(); });
  touch.released.subscribe(fire, [&fire](const PointerEventData&) { fire.ScreenClicUp(); });
  fire.on_fire.subscribe(tutorial, [&tutorial] { tutorial.ButtonFire(); });
  fire.on_second_click.subscribe(tutorial, [&tutorial] { tutorial.ButtonSecondClick(); });
  ClientCursor::state(game.runtime())
      .PausedFromDesktopChanged.subscribe(tutorial, [&tutorial](bool) { tutorial.ButtonPause(); });
  reload.on_reload.subscribe(tutorial, [&tutorial] { tutorial.OnReload(); });
  reload.on_back_on_screen.subscribe(tutorial, [&tutorial] { tutorial.OnPointerBackOnScreen(); });
}

struct TutorialStep {
  const char* text;
  bool hint;  // a pulsing hint (the reload step has none)
};

// The tutorial's panels over the hint band; panel 1 opens the size settings, panel 6 ends it.
void add_tutorial_panels(GameObject& band, UITutorialGame& tutorial, Toggle& menu_toggle,
                         const Ref<GameObject>& monitor_screen) {
  static constexpr std::array<TutorialStep, 7> kSteps{{
      {"Welcome! Point your phone at the centre of your computer screen and press Calibrate.",
       true},
      {"Tell tiltaim your screen's shape and size.", true},
      {"In the game view, tap the big area to click where you aim.", true},
      {"Now aim past an edge of your screen: that reloads.", false},
      {"Press B for a right click. Press it once more to go on.", true},
      {"Pause from your computer's options bar. Press it once more to go on.", true},
      {"You are all set.", true},
  }};
  for (size_t i = 0; i < kSteps.size(); ++i) {
    GameObject& panel = band.create_child("TutorialPanel" + std::to_string(i));
    fill(panel);
    desktop_ui::add_rounded(panel, theme::kPanelRaised);
    panel.set_active(false);
    tutorial._panels.emplace_back(&panel);
    const bool has_button = i == 1 || i == 5 || i == 6;
    GameObject& text_box = panel.create_child("Text");
    fill(text_box, 120.0f, has_button ? 400.0f + 2.0f * kMargin_px : kMargin_px, kMargin_px,
         kMargin_px);
    desktop_ui::add_text(text_box, kSteps[i].text, kLook.font_body_px, Alignment::MiddleLeft,
                         theme::kText)
        .raycast_target = false;
    if (kSteps[i].hint) {
      GameObject& hint = panel.create_child("Hint");
      pin(hint, {0.0f, 0.5f}, {64.0f, 0.0f}, {72.0f, 72.0f});
      auto& arrow = hint.add_component<Image>();
      arrow.picture = pictures::kDisc;
      arrow.colour = theme::kWarning;
      arrow.raycast_target = false;
      tutorial._anims.emplace_back(&add_animator(hint, hint_controller()));
    } else {
      tutorial._anims.emplace_back();
    }
    if (i == 1)
      add_button(panel, "SizeButton", "Screen size",
                 {{1.0f, 0.5f}, {-200.0f - kMargin_px, 0.0f}, {400.0f, kTarget_px}}, theme::kAccent,
                 tutorial, [&menu_toggle, monitor_screen] {
                   menu_toggle.set_is_on(true);
                   UIGameClientScreen* carousel = UIGameClientScreen::Instance();
                   if (carousel && monitor_screen) carousel->SetScreen(*monitor_screen.get());
                 });
    if (i == 5)
      add_button(panel, "SkipPause", "Skip",
                 {{1.0f, 0.5f}, {-200.0f - kMargin_px, 0.0f}, {400.0f, kTarget_px}}, theme::kPanel,
                 tutorial, [&tutorial] { tutorial.ButtonSkip(); });
    if (i == 6)
      add_button(panel, "LetsPlay", "Let's play",
                 {{1.0f, 0.5f}, {-200.0f - kMargin_px, 0.0f}, {400.0f, kTarget_px}},
                 theme::kPositive, tutorial, [&tutorial] { tutorial.ButtonLetsPlay(); });
  }
}

void add_arcade_pad(GameObject& canvas, UIGameClientScreen& carousel) {
  GameObject& pad = canvas.create_child("ArcadePad");
  RectTransform& rect = place(pad, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kArcadePad_px});
  rect.pivot = {0.5f, 0.0f};
  pad.add_component<ArcadeStick>();
  struct Control {
    const char* name;
    const char* caption;
    Spot spot;
    Colour colour;
    void (UIGameClientScreen::*press)();
    void (UIGameClientScreen::*release)();
  };
  const Control controls[] = {
      {"Stick",
       "STICK",
       {{0.0f, 0.5f}, {60.0f + 170.0f, 0.0f}, {340.0f, 340.0f}},
       theme::kPanelRaised,
       &UIGameClientScreen::ButtonStickPress,
       &UIGameClientScreen::ButtonStickRelease},
      {"ButtonB",
       "B",
       {{1.0f, 0.5f}, {-420.0f, -90.0f}, {200.0f, 200.0f}},
       theme::kAccent,
       &UIGameClientScreen::ButtonBPress,
       &UIGameClientScreen::ButtonBRelease},
      {"ButtonA",
       "A",
       {{1.0f, 0.5f}, {-60.0f - 100.0f, 90.0f}, {200.0f, 200.0f}},
       theme::kDanger,
       &UIGameClientScreen::ButtonAPress,
       &UIGameClientScreen::ButtonARelease},
  };
  for (const Control& c : controls) {
    PointerEvents& events = add_held_control(pad, c.name, c.caption, c.spot, c.colour);
    events.pressed.subscribe(
        carousel, [&carousel, p = c.press](const PointerEventData&) { (carousel.*p)(); });
    events.released.subscribe(
        carousel, [&carousel, r = c.release](const PointerEventData&) { (carousel.*r)(); });
  }
}

// The emulated phone's pose, in the top bar beside the menu toggle: a box spanning the emulated
// turn's and tilt's ranges with a dot where the phone points and a ring at the calibrated centre,
// and the two angles beside it. Only the emulated orientation source shows it.
void add_emulated_pose_indicator(GameObject& top) {
  constexpr Vec2 kBox_px{200.0f, 112.0f};  // 160 by 90 degrees
  GameObject& indicator = top.create_child("EmulatedPose");
  auto& shown = indicator.add_component<EmulatedPoseIndicator>();
  GameObject& face = indicator.create_child("Face");
  GameObject& box = face.create_child("Box");
  RectTransform& box_rect =
      pin(box, {0.0f, 0.5f}, {kMargin_px + 352.0f, 0.0f}, kBox_px, {0.0f, 0.5f});
  desktop_ui::add_rounded(box, theme::kPanelRaised).raycast_target = false;
  for (const Vec2 line : {Vec2{kBox_px.x, 2.0f}, Vec2{2.0f, kBox_px.y}}) {
    GameObject& axis = box.create_child("Axis");
    pin(axis, {0.5f, 0.5f}, {}, line);
    auto& image = axis.add_component<Image>();
    image.colour = theme::kOutline;
    image.raycast_target = false;
  }
  const auto marker = [&box](const char* name, const char* picture, float size_px, Colour colour) {
    GameObject& object = box.create_child(name);
    RectTransform& rect = pin(object, {0.5f, 0.5f}, {}, {size_px, size_px});
    auto& image = object.add_component<Image>();
    image.picture = picture;
    image.colour = colour;
    image.raycast_target = false;
    return &rect;
  };
  shown.ring = Ref<RectTransform>(marker("Centre", pictures::kRing, 36.0f, theme::kTextMuted));
  shown.dot = Ref<RectTransform>(marker("Pose", pictures::kDisc, 24.0f, theme::kAccent));
  GameObject& words = face.create_child("Angles");
  pin(words, {0.0f, 0.5f}, {kMargin_px + 352.0f + kBox_px.x + kGap_px, 0.0f}, {260.0f, 120.0f},
      {0.0f, 0.5f});
  Text& text = desktop_ui::add_text(words, "", kLook.font_small_px, Alignment::MiddleLeft,
                                    theme::kTextMuted);
  text.raycast_target = false;
  shown.face = Ref<GameObject>(&face);
  shown.box = Ref<RectTransform>(&box_rect);
  shown.words = Ref<Text>(&text);
  face.set_active(false);
}

void add_controller(Runtime& runtime) {
  GameObject& canvas = add_phone_canvas(runtime, "ControllerCanvas");

  // The tutorial first: the screens' handlers are bound to it as they are made.
  GameObject& middle = canvas.create_child("Middle");
  fill(middle, 0.0f, 0.0f, kTopBar_px, kArcadePad_px);
  auto& tutorial = canvas.create_child("Tutorial").add_component<UITutorialGame>();
  auto& reload = canvas.create_child("ReloadTrigger").add_component<SpecialActionDo>();

  GameObject& top = canvas.create_child("TopBar");
  RectTransform& top_rect = place(top, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, kTopBar_px});
  top_rect.pivot = {0.5f, 1.0f};
  Toggle& menu_toggle = add_choice(top, "MenuToggle", "Menu", {320.0f, kTarget_px});
  RectTransform& toggle_rect = *menu_toggle.game_object().get_component<RectTransform>();
  toggle_rect.anchor_min = toggle_rect.anchor_max = {0.0f, 0.5f};
  toggle_rect.anchored_position = {kMargin_px + 160.0f, 0.0f};
  Animator& toggle_blink = add_animator(menu_toggle.game_object(), blink_controller());
  // Its state in words as well as colour: on, the menu shows and a tap closes it.
  auto& menu_words = menu_toggle.game_object().add_component<ToggleWords>();
  menu_words.text =
      Ref<Text>(menu_toggle.game_object().get_component_in_children<Text>(IncludeInactive::Yes));
  menu_words.toggle = Ref<Toggle>(&menu_toggle);
  menu_words.on_words = "Close menu";
  menu_words.off_words = "Menu";
  GameObject& title = top.create_child("Title");
  pin(title, {1.0f, 0.5f}, {-kMargin_px, 0.0f}, {400.0f, 100.0f}, {1.0f, 0.5f});
  desktop_ui::add_text(title, "tiltaim", kLook.font_heading_px, Alignment::MiddleRight,
                       theme::kTextMuted)
      .raycast_target = false;
  add_emulated_pose_indicator(top);

  GameObject& menu = middle.create_child("Menu");
  fill(menu);
  GameObject& option_menu = menu.create_child("OptionMenu");
  fill(option_menu, 0.0f, 0.0f, 0.0f, kIndicatorStrip_px);
  GameObject& strip = menu.create_child("Sliders");
  RectTransform& strip_rect = place(strip, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kIndicatorStrip_px});
  strip_rect.pivot = {0.5f, 0.0f};
  auto& strip_layout = strip.add_component<HorizontalLayoutGroup>();
  strip_layout.spacing_px = kGap_px;
  strip_layout.child_alignment = Alignment::MiddleCentre;
  for (const Colour look : {theme::kText, theme::kOutline}) {
    GameObject& indicator = strip.create_child("Template");
    place(indicator, {0.5f, 0.5f}, {0.5f, 0.5f}, {28.0f, 28.0f});
    auto& image = indicator.add_component<Image>();
    image.picture = pictures::kDisc;
    image.colour = look;
    image.raycast_target = false;
  }

  add_calibration_screen(option_menu, menu_toggle, tutorial);
  GameObject& monitor = add_monitor_screen(option_menu, menu_toggle, tutorial);
  add_special_action_screen(option_menu);
  add_review_screen(option_menu);
  add_advert_screen(option_menu);

  GameObject& game = middle.create_child("Game");
  fill(game);
  game.set_active(false);
  add_game_view(game, option_menu.child(0), reload, tutorial);

  GameObject& band = add_band(middle, "TutorialBand", 0.0f, kHintBand_px);
  add_tutorial_panels(band, tutorial, menu_toggle, Ref<GameObject>(&monitor));

  auto& carousel = canvas.create_child("Carousel").add_component<UIGameClientScreen>();
  carousel.OptionMenu = Ref<GameObject>(&option_menu);
  carousel.Sliders = Ref<GameObject>(&strip);
  carousel.NoMenu = Ref<GameObject>(&game);
  carousel.blinkMenu = Ref<Animator>(&toggle_blink);
  option_menu.add_component<CarouselSwipe>().carousel = Ref<UIGameClientScreen>(&carousel);

  auto& toggle_menu = menu_toggle.game_object().add_component<UIGameToggleMenu>();
  toggle_menu.Menu = Ref<GameObject>(&menu);
  toggle_menu.Game = Ref<GameObject>(&game);
  toggle_menu.blink = Ref<Animator>(&toggle_blink);
  menu_toggle.set_is_on_without_notify(true);
  menu_toggle.on_value_changed.subscribe(toggle_menu,
                                         [&toggle_menu](bool on) { toggle_menu.ToggleMenu(on); });

  add_arcade_pad(canvas, carousel);
  if (auto* stick = canvas.find_descendant("Stick"))
    toggle_menu.Stick = Ref<Button>(stick->get_component<Button>());
}

}  // namespace

void add_phone_ui_objects(Runtime& runtime, std::string_view scene) {
  if (scene == kSceneGame) add_controller(runtime);
}

}  // namespace tiltaim
