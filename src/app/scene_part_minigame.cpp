// The mini-game's scene objects in "Cubezap": the play field with its camera (cubezap_field.cpp),
// the shooter, and the display in the desktop's look: the heads-up display (score, magazine and
// multiplier cards, the game's pause button, reload signs), the menu (title, six best scores,
// play button) and the game-over card shown first when a game is lost. The scene opens paused,
// so the menu starts shown and the heads-up display hidden. The display's components sit on an
// object that stays active, so they work whatever the status while the objects they show and
// hide come and go.
//
// Layout, reference canvas 1920 x 1080 (y up): the desktop's options bar holds the top 96 px; the
// heads-up display's cards sit in one row below it, and the field's area (UIFieldArea: the camera
// draws only there) is everything below that row, so no block is ever drawn behind a panel. The
// menu's cards sit over the field's area. This canvas draws under the desktop's (sort order -1).
//
// Two pause controls, told apart by their labels: the options bar's stops the phone's pointer
// (it flips the phone's calibrated flag on the desktop); this scene's "Pause game" pauses the
// game (as Escape does).

#include <memory>
#include <string>

#include "app/cubezap_scene.h"
#include "app/desktop_widgets.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "core/game_object.h"
#include "core/render/camera.h"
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
#include "minigame/ui_cubezap_game_over.h"
#include "minigame/ui_cubezap_menu.h"
#include "minigame/ui_field_area.h"
#include "minigame/ui_scoring.h"

namespace tiltaim {
namespace {

using namespace desktop_ui;

constexpr float kBelowBar_px = 108.0f;  // from the canvas's top edge to the cards' top edge
constexpr float kCardHeight_px = 120.0f;
constexpr float kFieldTop_px = cubezap::kFieldAreaTop_px;  // to the field's area, from the top
constexpr float kMargin_px = 24.0f;                        // from the canvas's sides
constexpr float kScoreCardWidth_px = 340.0f;
constexpr float kAmmoCardWidth_px = 440.0f;
// The menu's cards, in the middle of the field's area.
constexpr Vec2 kMenuCard_px{820.0f, 780.0f};
constexpr float kMenuCardY_px = -kFieldTop_px * 0.5f;  // from the canvas's centre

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

// The leaderboard's two columns: places on the left, scores lined up on the right edge.
constexpr float kLineHeight_px = 46.0f;
constexpr float kPlaceColumnLeft_px = 250.0f;  // from the card's left edge
constexpr float kPlaceColumnWidth_px = 120.0f;
constexpr float kScoreColumnLeft_px = 390.0f;
constexpr float kScoreColumnWidth_px = 180.0f;

ObjectTemplate score_line_template() {
  return ObjectTemplate("ScoreLine", [](GameObject& line) {
    line.add_component<RectTransform>().size_delta = {kScoreColumnWidth_px, kLineHeight_px};
    add_text(line, "", kLook.font_body_px, Alignment::MiddleRight);
  });
}

// A column of the menu's card, `left_px` from its left edge and `top_px` below its top edge,
// `width_px` wide and six lines high, whose children line up from the top.
GameObject& add_column(GameObject& card, std::string_view name, float left_px, float top_px,
                       float width_px) {
  GameObject& column = card.create_child(std::string(name));
  RectTransform& at = place(column, {0, 1}, {0, 1}, {width_px, 6 * kLineHeight_px});
  at.pivot = {0, 1};
  at.anchored_position = {left_px, -top_px};
  column.add_component<VerticalLayoutGroup>().child_alignment = Alignment::UpperLeft;
  return column;
}

void add_score_card(GameObject& hud, UIScoring& scoring) {
  GameObject& card = add_fixed_card(hud, "ScoreCard", {0, 1}, {0, 1}, {kMargin_px, -kBelowBar_px},
                                    {kScoreCardWidth_px, kCardHeight_px}, theme::kPanel);
  add_row_text(card, "Caption", 10, 30, "SCORE", kLook.font_small_px, Alignment::MiddleLeft,
               theme::kTextMuted);
  // Pinned by its bottom-left corner, so its pop grows up and to the right and stays inside the
  // card, clear of the caption.
  GameObject& number = card.create_child("Score");
  RectTransform& at = place(number, {0, 0}, {0, 0}, {240, 56});
  at.pivot = {0, 0};
  at.anchored_position = {kLook.padding_px, 12};
  Text& score = add_text(number, "0", kLook.font_heading_px);
  scoring._textScore = Ref<Text>(&score);
  auto& pop = number.add_component<Animator>();
  pop.set_controller(pop_controller());
  scoring._animScore = Ref<Animator>(&pop);
}

void add_multiplier_card(GameObject& hud, UIScoring& scoring) {
  GameObject& card =
      add_fixed_card(hud, "MultiplierCard", {1, 1}, {1, 1}, {-kMargin_px, -kBelowBar_px},
                     {kScoreCardWidth_px, kCardHeight_px}, theme::kPanel);
  GameObject& caption = card.create_child("Caption");
  place(caption, {0, 0}, {0, 1}, {200, -2 * kLook.padding_px}).anchored_position = {124, 0};
  add_text(caption, "MULTIPLIER", kLook.font_small_px, Alignment::MiddleLeft, theme::kTextMuted);

  // The ring's track, with the filling ring and the level over it as layers of the same size;
  // pinned by its right edge, so its pop grows into the card.
  GameObject& ring = card.create_child("Ring");
  RectTransform& at = place(ring, {1, 0.5f}, {1, 0.5f}, {96, 96});
  at.pivot = {1, 0.5f};
  at.anchored_position = {-kLook.padding_px * 0.5f, 0};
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
  // Beside the multiplier card, right of the middle of the row.
  GameObject& card =
      add_fixed_card(hud, "AmmoCard", {1, 1}, {1, 1},
                     {-kMargin_px - kScoreCardWidth_px - kLook.spacing_px, -kBelowBar_px},
                     {kAmmoCardWidth_px, kCardHeight_px}, theme::kPanel);
  add_row_text(card, "Caption", 10, 30, "AMMO", kLook.font_small_px, Alignment::MiddleLeft,
               theme::kTextMuted);
  GameObject& icons = add_row(card, "Icons", 48, 60);
  auto& row = icons.add_component<HorizontalLayoutGroup>();
  row.spacing_px = 16.0f;
  row.child_alignment = Alignment::MiddleLeft;
  ammo._transfromAmmo = Ref<GameObject>(&icons);
  ammo.ammunition_icon = ammo_icon_template();
  Text& reload = add_row_text(card, "Reload", 48, 60, "Reload: right button", kLook.font_small_px,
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

GameObject& add_menu_card(GameObject& menu, std::string_view name) {
  return add_fixed_card(menu, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, kMenuCardY_px}, kMenuCard_px,
                        theme::kPanel);
}

UICubezapMenu& add_menu(GameObject& controls, GameObject& menu, GameObject& hud) {
  place(menu, {0, 0}, {1, 1});
  menu.add_component<Image>().colour = {0.0f, 0.0f, 0.0f, 0.5f};  // the field stays visible
  auto& view = controls.add_component<UICubezapMenu>();
  view._uiMenu = Ref<GameObject>(&menu);
  view._hud = Ref<GameObject>(&hud);

  GameObject& card = add_menu_card(menu, "Card");
  add_row_text(card, "Title", 20, 130, "CUBEZAP", 1.6f * kLook.font_title_px,
               Alignment::MiddleCentre, theme::kWarning);
  add_row_text(card, "Tagline", 150, 44, "Shoot falling blocks before they turn to stone",
               kLook.font_small_px, Alignment::MiddleCentre, theme::kTextMuted);
  add_row_text(card, "BestScores", 214, 44, "BEST SCORES", kLook.font_small_px,
               Alignment::MiddleCentre, theme::kTextMuted);
  // Places 1st to 6th beside the six lines the menu makes; an empty place shows a dash.
  GameObject& places = add_column(card, "Places", kPlaceColumnLeft_px, 262, kPlaceColumnWidth_px);
  for (const char* place_name : {"1st", "2nd", "3rd", "4th", "5th", "6th"}) {
    GameObject& line = places.create_child(place_name);
    line.add_component<RectTransform>().size_delta = {kPlaceColumnWidth_px, kLineHeight_px};
    add_text(line, place_name, kLook.font_body_px, Alignment::MiddleLeft, theme::kTextMuted);
  }
  GameObject& lines =
      add_column(card, "Leaderboard", kScoreColumnLeft_px, 262, kScoreColumnWidth_px);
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
  add_row_text(card, "HintPause", 710, 40, "Pause the game: Esc   Leave: Exit, above",
               kLook.font_small_px, Alignment::MiddleCentre, theme::kTextMuted);
  return view;
}

// The card shown first when a game is lost, in the menu's place; hidden until then.
void add_game_over_card(GameObject& controls, GameObject& canvas, GameObject& menu,
                        UICubezapMenu& view) {
  auto& over = controls.add_component<UICubezapGameOver>();
  GameObject& card = add_menu_card(menu, "GameOverCard");
  card.set_active(false);
  over._gameOverCard = Ref<GameObject>(&card);
  over._menuCard = Ref<GameObject>(menu.find_descendant("Card"));
  over._canvas = Ref<Canvas>(canvas.get_component<Canvas>());
  add_row_text(card, "Title", 40, 130, "GAME OVER", 1.6f * kLook.font_title_px,
               Alignment::MiddleCentre, theme::kDanger);
  add_row_text(card, "Caption", 200, 44, "YOUR SCORE", kLook.font_small_px, Alignment::MiddleCentre,
               theme::kTextMuted);
  over._textScore = Ref<Text>(&add_row_text(card, "Score", 244, 150, "0",
                                            1.6f * kLook.font_title_px, Alignment::MiddleCentre));
  over._textPlace = Ref<Text>(&add_row_text(card, "Place", 404, 56, "", kLook.font_body_px,
                                            Alignment::MiddleCentre, theme::kWarning));

  ButtonLayout again;
  again.name = "PlayAgain";
  again.caption = "Play again";
  again.anchor = {0.5f, 0.0f};
  again.offset_px = {-170.0f, 178.0f};
  again.size_px = {300.0f, 80.0f};
  again.colour = theme::kAccent;
  add_button(card, again, view, [&view] { view.ButtonStart(); });
  ButtonLayout to_menu = again;
  to_menu.name = "Menu";
  to_menu.caption = "Menu";
  to_menu.offset_px = {170.0f, 178.0f};
  to_menu.colour = theme::kPanelRaised;
  add_button(card, to_menu, over, [&over] { over.ButtonMenu(); });
  over._textCountdown = Ref<Text>(&add_row_text(card, "Countdown", 690, 40, "", kLook.font_small_px,
                                                Alignment::MiddleCentre, theme::kTextMuted));
}

// The field's area: the canvas below the heads-up display's row of cards.
void add_field_area(GameObject& controls, GameObject& canvas, Camera& camera) {
  GameObject& area = canvas.create_child("FieldArea");
  RectTransform& rect = place(area, {0, 0}, {1, 1}, {0, -kFieldTop_px});
  rect.pivot = {0.5f, 0.0f};
  auto& field = controls.add_component<UIFieldArea>();
  field._area = Ref<RectTransform>(&rect);
  field._canvas = Ref<Canvas>(canvas.get_component<Canvas>());
  field._camera = Ref<Camera>(&camera);
}

}  // namespace

void add_minigame_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneCubezap) return;
  cubezap::build_field(runtime);
  Camera& camera = *cubezap::build_camera(runtime).get_component<Camera>();

  GameObject& shooter_object = runtime.create_object("Shooter");
  auto& shooter = shooter_object.add_component<ShootAndReload>();
  shooter.impact_effect = cubezap::impact_effect_template();

  GameObject& canvas = runtime.create_object("CubezapCanvas");
  canvas.add_component<Canvas>().sort_order = -1;
  GameObject& controls = canvas.create_child("DisplayControls");
  GameObject& hud = canvas.create_child("Hud");
  add_hud(controls, hud, shooter);
  add_field_area(controls, canvas, camera);
  GameObject& menu = canvas.create_child("Menu");
  UICubezapMenu& view = add_menu(controls, menu, hud);
  add_game_over_card(controls, canvas, menu, view);

  // Beside the score card, in the cards' row. "Pause game", not "Pause": the options bar's
  // pause button stops the phone's pointer, this one pauses the game.
  ButtonLayout pause;
  pause.name = "Pause";
  pause.caption = "Pause game";
  pause.anchor = {0.0f, 1.0f};
  pause.size_px = {240.0f, kLook.touch_target_px};
  pause.offset_px = {kMargin_px + kScoreCardWidth_px + kLook.spacing_px + pause.size_px.x * 0.5f,
                     -kBelowBar_px - kCardHeight_px * 0.5f};
  add_button(hud, pause, view, [&view] { view.ButtonPause(); });
}

}  // namespace tiltaim
