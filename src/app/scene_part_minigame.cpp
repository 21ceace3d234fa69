// The mini-game's scene objects in "Cubezap": the play field with its camera (cubezap_field.cpp),
// the shooter, and the display in the desktop's look: the heads-up display (score and
// multiplier cards, the magazine card, a pause button, reload signs) and the menu (title, six
// best scores, play button). The scene opens paused, so the menu starts shown and the heads-up
// display hidden. The display's components sit on an object that stays active, so they work
// whatever the status while the objects they show and hide come and go.
//
// Layout, reference canvas 1920 x 1080 (y up): the desktop's options bar holds the top 96 px and
// its press-twice banner the middle of y 117 to 207, so the cards sit below the bar and in the
// corners. This canvas draws under the desktop's (sort order -1).

#include <memory>
#include <string>

#include "app/cubezap_scene.h"
#include "app/desktop_widgets.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/pictures.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"
#include "minigame/shoot_and_reload.h"
#include "minigame/ui_ammo.h"
#include "minigame/ui_cubezap_menu.h"
#include "minigame/ui_scoring.h"

namespace tiltaim {
namespace {

using namespace desktop_ui;

constexpr float kBelowBar_px = 120.0f;  // from the canvas's top edge to the top cards
constexpr float kMargin_px = 24.0f;     // from the canvas's sides and bottom
// The heads-up display's cards let the blocks behind them show through.
constexpr Colour kHudPanel{theme::kPanel.r, theme::kPanel.g, theme::kPanel.b, 0.7f};

// A rounded card of a fixed size whose `pivot` corner is `offset_px` from `anchor`.
GameObject& add_fixed_card(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pivot,
                           Vec2 offset_px, Vec2 size_px, Colour colour) {
  GameObject& card = parent.create_child(std::string(name));
  RectTransform& rect = place(card, anchor, anchor, size_px);
  rect.pivot = pivot;
  rect.anchored_position = offset_px;
  add_rounded(card, colour);
  return card;
}

// A text on its own row of `parent` (see add_row).
Text& add_row_text(GameObject& parent, std::string_view name, float top_px, float height_px,
                   std::string_view text, float font_px,
                   Alignment alignment = Alignment::MiddleLeft, Colour colour = theme::kText) {
  return add_text(add_row(parent, name, top_px, height_px), text, font_px, alignment, colour);
}

// "Start" plays a short pop: the object grows by a quarter and settles back in 0.2 s.
std::shared_ptr<const AnimatorController> pop_controller() {
  static const auto controller = [] {
    auto pop = std::make_shared<AnimationClip>("Pop");
    pop->track(".", AnimatedProperty::LocalScale)
        .key(0.0f, Vec3{1.0f, 1.0f, 1.0f})
        .key(0.07f, Vec3{1.25f, 1.25f, 1.0f})
        .key(0.2f, Vec3{1.0f, 1.0f, 1.0f});
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle");
    c->add_state("Pop", pop);
    c->add_any_state_transition("Start", "Pop");
    c->add_exit_transition("Pop", "Idle");
    return c;
  }();
  return controller;
}

// The reload sign pops up, holds and fades out in 0.8 s.
std::shared_ptr<const AnimatorController> reload_sign_controller() {
  static const auto controller = [] {
    auto show = std::make_shared<AnimationClip>("ReloadSign");
    show->track(".", AnimatedProperty::LocalScale)
        .key(0.0f, Vec3{0.2f, 0.2f, 1.0f})
        .key(0.1f, Vec3{1.15f, 1.15f, 1.0f})
        .key(0.2f, Vec3{1.0f, 1.0f, 1.0f});
    show->track(".", AnimatedProperty::ColourAlpha)
        .key(0.0f, 1.0f)
        .key(0.55f, 1.0f)
        .key(0.8f, 0.0f);
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Show", show);
    return c;
  }();
  return controller;
}

ObjectTemplate reload_sign_template() {
  return ObjectTemplate("ReloadSign", [](GameObject& sign) {
    sign.add_component<RectTransform>().size_delta = {240.0f, kLook.touch_target_px};
    add_rounded(sign, theme::kDanger);
    sign.add_component<Animator>().set_controller(reload_sign_controller());
    GameObject& caption = sign.create_child("Caption");
    place(caption, {0, 0}, {1, 1});
    add_text(caption, "RELOAD", kLook.font_body_px, Alignment::MiddleCentre);
  });
}

ObjectTemplate ammo_icon_template() {
  return ObjectTemplate("AmmoIcon", [](GameObject& icon) {
    icon.add_component<RectTransform>().size_delta = {24.0f, 56.0f};
    add_rounded(icon, theme::kWarning).slice_border = {8, 8, 8, 8};
  });
}

ObjectTemplate score_line_template() {
  return ObjectTemplate("ScoreLine", [](GameObject& line) {
    line.add_component<RectTransform>().size_delta = {420.0f, 46.0f};
    add_text(line, "", kLook.font_body_px, Alignment::MiddleCentre);
  });
}

void add_score_card(GameObject& hud, UIScoring& scoring) {
  GameObject& card = add_fixed_card(hud, "ScoreCard", {0, 1}, {0, 1}, {kMargin_px, -kBelowBar_px},
                                    {380, 160}, kHudPanel);
  add_row_text(card, "Caption", 14, 34, "SCORE", kLook.font_small_px, Alignment::MiddleLeft,
               theme::kTextMuted);
  // Pinned by its left edge, so its pop grows to the right and stays inside the card.
  GameObject& number = card.create_child("Score");
  RectTransform& at = place(number, {0, 0.35f}, {0, 0.35f}, {240, 80});
  at.pivot = {0, 0.5f};
  at.anchored_position = {kLook.padding_px, 0};
  Text& score = add_text(number, "0", kLook.font_title_px);
  scoring._textScore = Ref<Text>(&score);
  auto& pop = number.add_component<Animator>();
  pop.set_controller(pop_controller());
  scoring._animScore = Ref<Animator>(&pop);
}

void add_multiplier_card(GameObject& hud, UIScoring& scoring) {
  GameObject& card = add_fixed_card(hud, "MultiplierCard", {1, 1}, {1, 1},
                                    {-kMargin_px, -kBelowBar_px}, {380, 160}, kHudPanel);
  GameObject& caption = card.create_child("Caption");
  place(caption, {0, 0}, {0, 1}, {200, -2 * kLook.padding_px}).anchored_position = {124, 0};
  add_text(caption, "MULTIPLIER", kLook.font_small_px, Alignment::MiddleLeft, theme::kTextMuted);

  // The ring's track, with the filling ring and the level over it as layers of the same size;
  // pinned by its right edge, so its pop grows into the card.
  GameObject& ring = card.create_child("Ring");
  RectTransform& at = place(ring, {1, 0.5f}, {1, 0.5f}, {110, 110});
  at.pivot = {1, 0.5f};
  at.anchored_position = {-kLook.padding_px, 0};
  auto& track = ring.add_component<Image>();
  track.picture = pictures::kRing;
  track.colour = theme::kOutline;
  auto& pop = ring.add_component<Animator>();
  pop.set_controller(pop_controller());
  scoring._animMulti = Ref<Animator>(&pop);
  GameObject& fill = ring.create_child("Fill");
  place(fill, {0, 0}, {1, 1});
  auto& fill_image = fill.add_component<Image>();
  fill_image.picture = pictures::kRing;
  fill_image.fill = ImageFill::Radial;
  fill_image.set_fill_amount(0.0f);
  fill_image.colour = theme::kWarning;
  scoring._multiplicatorRound = Ref<Image>(&fill_image);
  GameObject& level = ring.create_child("Level");
  place(level, {0, 0}, {1, 1});
  scoring._textMultiplicator =
      Ref<Text>(&add_text(level, "1", kLook.font_heading_px, Alignment::MiddleCentre));
}

void add_ammo_card(GameObject& hud, UIAmmo& ammo) {
  GameObject& card = add_fixed_card(hud, "AmmoCard", {0, 0}, {0, 0}, {kMargin_px, kMargin_px},
                                    {440, 140}, kHudPanel);
  add_row_text(card, "Caption", 14, 36, "AMMO", kLook.font_small_px, Alignment::MiddleLeft,
               theme::kTextMuted);
  GameObject& icons = add_row(card, "Icons", 58, 64);
  auto& row = icons.add_component<HorizontalLayoutGroup>();
  row.spacing_px = 16.0f;
  row.child_alignment = Alignment::MiddleLeft;
  ammo._transfromAmmo = Ref<GameObject>(&icons);
  ammo.ammunition_icon = ammo_icon_template();
  Text& reload = add_row_text(card, "Reload", 58, 64, "Reload: right button", kLook.font_small_px,
                              Alignment::MiddleLeft, theme::kWarning);
  reload.game_object().set_active(false);
  ammo._reload = Ref<GameObject>(&reload.game_object());
}

void add_hud(GameObject& controls, GameObject& hud, ShootAndReload& shooter) {
  place(hud, {0, 0}, {1, 1});
  hud.set_active(false);  // the scene opens paused, with the menu
  add_score_card(hud, controls.add_component<UIScoring>());
  add_multiplier_card(hud, *controls.get_component<UIScoring>());
  add_ammo_card(hud, controls.add_component<UIAmmo>());
  GameObject& signs = hud.create_child("ReloadSigns");
  place(signs, {0, 0}, {1, 1});
  shooter._ui = Ref<GameObject>(&signs);
  shooter.reload_sign = reload_sign_template();
}

UICubezapMenu& add_menu(GameObject& controls, GameObject& menu, GameObject& hud) {
  place(menu, {0, 0}, {1, 1});
  menu.add_component<Image>().colour = {0.0f, 0.0f, 0.0f, 0.5f};  // the field stays visible
  auto& view = controls.add_component<UICubezapMenu>();
  view._uiMenu = Ref<GameObject>(&menu);
  view._hud = Ref<GameObject>(&hud);

  GameObject& card = add_fixed_card(menu, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 20.0f},
                                    {820, 780}, theme::kPanel);
  add_row_text(card, "Title", 20, 130, "CUBEZAP", 1.6f * kLook.font_title_px,
               Alignment::MiddleCentre, theme::kWarning);
  add_row_text(card, "Tagline", 150, 44, "Shoot falling blocks before they turn to stone",
               kLook.font_small_px, Alignment::MiddleCentre, theme::kTextMuted);
  add_row_text(card, "BestScores", 214, 44, "BEST SCORES", kLook.font_small_px,
               Alignment::MiddleCentre, theme::kTextMuted);
  GameObject& lines = add_row(card, "Leaderboard", 262, 6 * 46);
  auto& column = lines.add_component<VerticalLayoutGroup>();
  column.child_alignment = Alignment::UpperCentre;
  view._leaderboard = Ref<GameObject>(&lines);
  view._scoreText = score_line_template();

  ButtonLayout play;
  play.name = "Start";
  play.caption = "Play";
  play.anchor = {0.5f, 0.0f};
  play.offset_px = {0.0f, 178.0f};
  play.size_px = {320.0f, 80.0f};
  play.colour = theme::kAccent;
  add_button(card, play, view, [&view] { view.ButtonStart(); });
  add_row_text(card, "HintAim", 666, 40, "Fire: left button   Reload: right button",
               kLook.font_small_px, Alignment::MiddleCentre, theme::kTextMuted);
  add_row_text(card, "HintPause", 710, 40, "Pause: Esc   Leave: the exit button above",
               kLook.font_small_px, Alignment::MiddleCentre, theme::kTextMuted);
  return view;
}

}  // namespace

void add_minigame_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneCubezap) return;
  cubezap::build_field(runtime);
  cubezap::build_camera(runtime);

  GameObject& shooter_object = runtime.create_object("Shooter");
  auto& shooter = shooter_object.add_component<ShootAndReload>();
  shooter.impact_effect = cubezap::impact_effect_template();

  GameObject& canvas = runtime.create_object("CubezapCanvas");
  canvas.add_component<Canvas>().sort_order = -1;
  GameObject& controls = canvas.create_child("DisplayControls");
  GameObject& hud = canvas.create_child("Hud");
  add_hud(controls, hud, shooter);
  GameObject& menu = canvas.create_child("Menu");
  UICubezapMenu& view = add_menu(controls, menu, hud);

  // Beside the score card, so the middle of the field's top stays clear.
  ButtonLayout pause;
  pause.name = "Pause";
  pause.caption = "Pause";
  pause.anchor = {0.0f, 1.0f};
  pause.size_px = {200.0f, kLook.touch_target_px};
  pause.offset_px = {kMargin_px + 380.0f + kLook.spacing_px + pause.size_px.x * 0.5f,
                     -kBelowBar_px - pause.size_px.y * 0.5f};
  add_button(hud, pause, view, [&view] { view.ButtonPause(); });
}

}  // namespace tiltaim
