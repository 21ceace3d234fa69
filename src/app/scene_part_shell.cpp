#include <iterator>
#include <memory>

#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "app/ui_confirmation_display.h"
#include "app/ui_version.h"
#include "app/web_site_text.h"
#include "core/build_role.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/image.h"
#include "core/ui/pictures.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"

namespace tiltaim {
namespace {

// The banner's labels, one per textType, at the index of its value.
constexpr const char* kBannerLabels[] = {"ExitLabel", "DiscoLabel", "LobbyLabel"};

// The banner fades in, stays about as long as its confirmation window, then fades out, its card
// and its words together (the label shown stays active: gone only once transparent).
std::shared_ptr<const AnimatorController> banner_controller() {
  static const auto controller = [] {
    auto show = std::make_shared<AnimationClip>("BannerShow");
    auto hidden = std::make_shared<AnimationClip>("BannerHidden");
    for (const char* target : {".", kBannerLabels[0], kBannerLabels[1], kBannerLabels[2]}) {
      show->track(target, AnimatedProperty::ColourAlpha)
          .key(0.0f, 0.0f)
          .key(0.15f, 1.0f)
          .key(1.8f, 1.0f)
          .key(2.0f, 0.0f);
      hidden->track(target, AnimatedProperty::ColourAlpha).key(0.0f, 0.0f);
    }
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Hidden", hidden);
    c->add_state("Show", show);
    c->add_any_state_transition("Start", "Show");
    c->add_exit_transition("Show", "Hidden");
    return c;
  }();
  return controller;
}

// The look of the role this build runs.
const theme::RoleTheme& look() {
  return theme::of(build_role());
}

// A label `width_px` wide and a touch target high (the web-site link is one), pinned by its
// pivot at `anchor` of the parent, `offset_px` from it.
GameObject& add_label(GameObject& parent, const char* name, const char* text, Vec2 anchor,
                      Vec2 pivot, Vec2 offset_px, float width_px, Alignment alignment) {
  GameObject& o = parent.create_child(name);
  auto& rect = o.add_component<RectTransform>();
  rect.anchor_min = rect.anchor_max = anchor;
  rect.pivot = pivot;
  rect.anchored_position = offset_px;
  rect.size_delta = {width_px, look().touch_target_px};
  auto& label = o.add_component<Text>();
  label.text = text;
  label.font_size_px = look().font_small_px;
  label.colour = theme::kTextMuted;
  label.alignment = alignment;
  return o;
}

void add_banner(GameObject& canvas) {
  GameObject& banner = canvas.create_child("ConfirmationBanner");
  auto& rect = banner.add_component<RectTransform>();
  // On a phone in the middle, where no control of the phone's screens is a banner's height
  // wide; on a desktop low over its screen.
  rect.anchor_min = rect.anchor_max = {0.5f, build_role() == BuildRole::Phone ? 0.5f : 0.15f};
  rect.size_delta = {960.0f, look().touch_target_px};
  // A card in the look of the other panels.
  auto& background = banner.add_component<Image>();
  background.colour = theme::kPanelRaised;
  background.colour.a = 0.0f;
  background.picture = pictures::kRounded;
  const float corner = pictures::kRoundedCornerPx;
  background.slice_border = {corner, corner, corner, corner};
  // A notice: while it shows, touches still reach the controls below it.
  background.raycast_target = false;
  auto& animator = banner.add_component<Animator>();
  // A leave asked for over the paused mini-game (its clock stands still) shows all the same.
  animator.unscaled_time = true;
  animator.set_controller(banner_controller());
  auto& display = banner.add_component<UIConfirmationDisplay>();
  // One label per textType, at the index of its value. The desktop has no back key: its leave
  // requests come from the options bar's Exit button.
  const bool desktop = build_role() == BuildRole::Desktop;
  const char* texts[] = {desktop ? "Press Exit again to quit" : "Press back again to quit",
                         "Press back again to disconnect", "Press Exit again to leave the game"};
  for (size_t i = 0; i < std::size(texts); ++i) {
    GameObject& label = add_label(banner, kBannerLabels[i], texts[i], {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {}, 900.0f, Alignment::MiddleCentre);
    Text& words = *label.get_component<Text>();
    words.font_size_px = look().font_body_px;
    words.colour = theme::kText;
    label.set_active(false);
    display._text.push_back(Ref<Text>(&words));
  }
  display._animator = Ref<Animator>(banner.get_component<Animator>());
}

}  // namespace

void add_shell_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneLobby && scene != kSceneGame && scene != kSceneCubezap) return;
  GameObject& canvas = runtime.create_object("ShellCanvas");
  // Above every screen, so the banner shows over them.
  canvas.add_component<Canvas>().sort_order = 100;
  add_banner(canvas);
  if (scene != kSceneLobby) return;
  const float margin_px = look().padding_px;
  add_label(canvas, "Version", "", {1.0f, 0.0f}, {1.0f, 0.0f}, {-margin_px, margin_px}, 180.0f,
            Alignment::MiddleRight)
      .add_component<UIVersion>();
  GameObject& site = add_label(canvas, "WebSite", "", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, margin_px},
                               640.0f, Alignment::MiddleCentre);
  auto& web = site.add_component<WebSiteText>();
  site.add_component<Button>().on_click.subscribe(web, [&web] { web.ButtonOpenUrl(); });
}

}  // namespace tiltaim
