// The mini-game's scene objects in "Cubezap": the play field with its camera (cubezap_field.cpp),
// the shooter, and the display: the heads-up display (score, multiplier ring, magazine, pause
// button, reload signs) and the menu (title, six best scores, start button). The scene opens
// paused, so the menu starts shown and the heads-up display hidden.

#include <memory>

#include "app/cubezap_scene.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "minigame/shoot_and_reload.h"
#include "minigame/ui_ammo.h"
#include "minigame/ui_cubezap_menu.h"
#include "minigame/ui_scoring.h"

namespace tiltaim {
namespace {

constexpr Colour kInk{0.95f, 0.96f, 1.0f, 1.0f};
constexpr Colour kMutedInk{0.65f, 0.70f, 0.80f, 1.0f};
constexpr Colour kAccent{1.0f, 0.72f, 0.20f, 1.0f};
constexpr Colour kPanel{0.08f, 0.10f, 0.15f, 0.92f};

RectTransform& place(GameObject& o, Vec2 anchor_min, Vec2 anchor_max, Vec2 size_delta_px = {}) {
  auto& rect = o.add_component<RectTransform>();
  rect.anchor_min = anchor_min;
  rect.anchor_max = anchor_max;
  rect.size_delta = size_delta_px;
  return rect;
}

Text& label(GameObject& parent, const char* name, const char* text, float font_px, Vec2 anchor,
            Vec2 size_px, Alignment alignment = Alignment::MiddleCentre, Colour ink = kInk) {
  GameObject& o = parent.create_child(name);
  place(o, anchor, anchor, size_px);
  auto& t = o.add_component<Text>();
  t.text = text;
  t.font_size_px = font_px;
  t.alignment = alignment;
  t.colour = ink;
  return t;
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

// The reload sign pops up, holds and fades in 0.8 s.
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

GameObject& button(GameObject& parent, const char* name, const char* text, Vec2 anchor,
                   Vec2 size_px, Colour fill) {
  GameObject& o = parent.create_child(name);
  place(o, anchor, anchor, size_px);
  o.add_component<Image>().colour = fill;
  o.add_component<Button>();
  label(o, "Label", text, size_px.y * 0.5f, {0.5f, 0.5f}, size_px);
  return o;
}

ObjectTemplate reload_sign_template() {
  return ObjectTemplate("ReloadSign", [](GameObject& sign) {
    auto& rect = sign.add_component<RectTransform>();
    rect.size_delta = {240.0f, 64.0f};
    sign.add_component<Image>().colour = {0.85f, 0.2f, 0.22f, 0.9f};
    sign.add_component<Animator>().set_controller(reload_sign_controller());
    label(sign, "Label", "RELOAD", 36.0f, {0.5f, 0.5f}, {240.0f, 64.0f});
  });
}

ObjectTemplate ammo_icon_template() {
  return ObjectTemplate("AmmoIcon", [](GameObject& icon) {
    icon.add_component<RectTransform>().size_delta = {22.0f, 58.0f};
    icon.add_component<Image>().colour = kAccent;
  });
}

ObjectTemplate score_line_template() {
  return ObjectTemplate("ScoreLine", [](GameObject& line) {
    line.add_component<RectTransform>().size_delta = {420.0f, 54.0f};
    auto& t = line.add_component<Text>();
    t.font_size_px = 40.0f;
    t.alignment = Alignment::MiddleCentre;
    t.colour = kInk;
  });
}

// The display's components sit on `controls`, which stays active: they work whatever the
// status, while the objects they show and hide come and go.
void add_hud(GameObject& controls, GameObject& hud, ShootAndReload& shooter) {
  hud.set_active(false);  // the scene opens paused, with the menu
  place(hud, {0, 0}, {1, 1});
  auto& scoring = controls.add_component<UIScoring>();

  label(hud, "ScoreCaption", "SCORE", 24.0f, {0.12f, 0.95f}, {360, 40}, Alignment::MiddleLeft,
        kMutedInk);
  Text& score = label(hud, "Score", "0", 72.0f, {0.12f, 0.89f}, {360, 90}, Alignment::MiddleLeft);
  scoring._textScore = Ref<Text>(&score);
  auto& score_anim = score.game_object().add_component<Animator>();
  score_anim.set_controller(pop_controller());
  scoring._animScore = Ref<Animator>(&score_anim);

  GameObject& multiplier = hud.create_child("Multiplier");
  place(multiplier, {0.92f, 0.9f}, {0.92f, 0.9f}, {130, 130});
  auto& multi_anim = multiplier.add_component<Animator>();
  multi_anim.set_controller(pop_controller());
  scoring._animMulti = Ref<Animator>(&multi_anim);
  GameObject& track = multiplier.create_child("RingTrack");
  place(track, {0, 0}, {1, 1});
  auto& track_image = track.add_component<Image>();
  track_image.picture = "ring";
  track_image.colour = {1.0f, 1.0f, 1.0f, 0.15f};
  GameObject& ring = multiplier.create_child("Ring");
  place(ring, {0, 0}, {1, 1});
  auto& ring_image = ring.add_component<Image>();
  ring_image.picture = "ring";
  ring_image.fill = ImageFill::Radial;
  ring_image.set_fill_amount(0.0f);
  ring_image.colour = kAccent;
  scoring._multiplicatorRound = Ref<Image>(&ring_image);
  scoring._textMultiplicator =
      Ref<Text>(&label(multiplier, "Level", "1", 52.0f, {0.5f, 0.5f}, {130, 130}));
  label(multiplier, "Times", "x", 30.0f, {-0.2f, 0.5f}, {40, 40}, Alignment::MiddleCentre,
        kMutedInk);

  GameObject& ammo = hud.create_child("Ammo");
  auto& ammo_view = controls.add_component<UIAmmo>();
  place(ammo, {0.5f, 0.06f}, {0.5f, 0.06f}, {300, 60});
  GameObject& icons = ammo.create_child("Icons");
  place(icons, {0, 0}, {1, 1});
  auto& row = icons.add_component<HorizontalLayoutGroup>();
  row.spacing_px = 16.0f;
  row.child_alignment = Alignment::MiddleCentre;
  ammo_view._transfromAmmo = Ref<GameObject>(&icons);
  ammo_view.ammunition_icon = ammo_icon_template();
  Text& reload = label(ammo, "Reload", "RELOAD  (right button)", 34.0f, {0.5f, 1.6f}, {600, 50},
                       Alignment::MiddleCentre, {1.0f, 0.45f, 0.4f, 1.0f});
  reload.game_object().set_active(false);
  ammo_view._reload = Ref<GameObject>(&reload.game_object());

  GameObject& signs = hud.create_child("ReloadSigns");
  place(signs, {0, 0}, {1, 1});
  shooter._ui = Ref<GameObject>(&signs);
  shooter.reload_sign = reload_sign_template();
}

UICubezapMenu& add_menu(GameObject& controls, GameObject& menu, GameObject& hud) {
  place(menu, {0, 0}, {1, 1});
  menu.add_component<Image>().colour = {0.0f, 0.0f, 0.0f, 0.45f};
  auto& view = controls.add_component<UICubezapMenu>();
  view._uiMenu = Ref<GameObject>(&menu);
  view._hud = Ref<GameObject>(&hud);

  GameObject& panel = menu.create_child("Panel");
  place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 860});
  panel.add_component<Image>().colour = kPanel;
  label(panel, "Title", "CUBEZAP", 96.0f, {0.5f, 0.9f}, {700, 110}, Alignment::MiddleCentre,
        kAccent);
  label(panel, "Subtitle", "Shoot the falling blocks before they turn to stone", 26.0f,
        {0.5f, 0.815f}, {700, 40}, Alignment::MiddleCentre, kMutedInk);
  label(panel, "BestScores", "BEST SCORES", 30.0f, {0.5f, 0.73f}, {700, 44},
        Alignment::MiddleCentre, kMutedInk);

  GameObject& lines = panel.create_child("Leaderboard");
  place(lines, {0.5f, 0.5f}, {0.5f, 0.5f}, {440, 340}).anchored_position = {0, 20};
  auto& column = lines.add_component<VerticalLayoutGroup>();
  column.spacing_px = 2.0f;
  column.child_alignment = Alignment::UpperCentre;
  view._leaderboard = Ref<GameObject>(&lines);
  view._scoreText = score_line_template();

  GameObject& start = button(panel, "Start", "PLAY", {0.5f, 0.18f}, {360, 96}, kAccent);
  start.get_component<Button>()->on_click.subscribe(view, [&view] { view.ButtonStart(); });
  label(panel, "Hint",
        "Fire: left button or the phone's trigger   Reload: right button   Pause: Esc", 22.0f,
        {0.5f, 0.06f}, {740, 36}, Alignment::MiddleCentre, kMutedInk);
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
  canvas.add_component<Canvas>();
  GameObject& controls = canvas.create_child("DisplayControls");
  GameObject& hud = canvas.create_child("Hud");
  add_hud(controls, hud, shooter);
  GameObject& menu = canvas.create_child("Menu");
  UICubezapMenu& view = add_menu(controls, menu, hud);
  GameObject& pause = button(hud, "Pause", "II", {0.5f, 0.94f}, {90, 70}, kPanel);
  pause.get_component<Button>()->on_click.subscribe(view, [&view] { view.ButtonPause(); });
}

}  // namespace tiltaim
