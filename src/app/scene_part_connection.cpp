// The connection's scene objects: the manager (kept across scenes), the reconnection and, in
// "Lobby", the phone's server browser: a header, the connection guide's panels in a card, the
// scrolling list of heard desktops and the connect button (phone reference canvas pixels).

#include <memory>

#include "app/desktop_widgets.h"
#include "app/dont_destroy_on_load.h"
#include "app/phone_widgets.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "connection/network_re_connect.h"
#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "connection/ui_reconnecting.h"
#include "core/object_template.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/mask.h"
#include "core/ui/rect_transform.h"
#include "core/ui/scroll_rect.h"
#include "core/ui/text.h"
#include "pc_ui/network_auto_hide.h"

namespace tiltaim {
namespace {

using namespace phone_widgets;
using desktop_ui::place;

constexpr float kMargin_px = 32.0f;

// "Tuto" makes the guide pop once to point at the help text.
std::shared_ptr<const AnimatorController> guide_controller() {
  static const auto controller = pop_controller("Tuto", 1.08f);
  return controller;
}

GameObject& add_guide_panel(GameObject& guide, const char* name, const char* text) {
  GameObject& panel = guide.create_child(name);
  fill(panel, kMargin_px, kMargin_px, kMargin_px, kMargin_px);
  desktop_ui::add_text(panel, text, kLook.font_heading_px, Alignment::MiddleCentre, theme::kText)
      .raycast_target = false;
  // The guide starts in None, which shows no panel.
  panel.set_active(false);
  return panel;
}

// One list entry: a raised panel that is the button, the desktop's name and address on it.
ObjectTemplate entry_template() {
  return ObjectTemplate("ServerEntry", [](GameObject& entry) {
    place(entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {1080.0f - 4.0f * kMargin_px, 200.0f});
    desktop_ui::add_rounded(entry, theme::kPanelRaised);
    auto& button = entry.add_component<UINetworkButton>();
    button._colorConnect = theme::kPositive;
    Text& label = add_label(entry, "Label", "", kLook.font_body_px, Alignment::MiddleLeft);
    label.game_object().get_component<RectTransform>()->size_delta = {-2.0f * kMargin_px, 0.0f};
    button._text = Ref<Text>(&label);
    entry.add_component<Button>().on_click.subscribe(button, [&button] { button.ButtonConnect(); });
  });
}

void add_server_browser(Runtime& runtime, NetworkReConnect& reconnect) {
  // NetworkAutoHide (the desktop's screens) shows it only in the phone role.
  GameObject& canvas = runtime.create_object("ConnectionCanvas");
  canvas.add_component<Canvas>();
  // Laid out for the phone's reference canvas in either role (hidden on a desktop anyway).
  canvas.add_component<CanvasScaler>().scaling = theme::kPhone.canvas;
  GameObject& background = canvas.create_child("Background");
  fill(background);
  background.add_component<Image>().colour = theme::kBackground;
  GameObject& browser = canvas.create_child("ServerBrowser");
  fill(browser);
  auto& view = browser.add_component<UINetworkScrollView>();

  GameObject& header = add_row(browser, "Header", 48.0f, 200.0f, kMargin_px);
  add_label(header, "Title", "tiltaim", kLook.font_title_px, Alignment::UpperLeft);
  add_label(header, "Subtitle", "Aim at your computer with this phone", kLook.font_body_px,
            Alignment::LowerLeft, theme::kTextMuted);

  GameObject& guide = add_row(browser, "Guide", 280.0f, 330.0f, kMargin_px);
  desktop_ui::add_rounded(guide, theme::kPanel);
  auto& animator = guide.add_component<Animator>();
  animator.set_controller(guide_controller());
  view._tutorialAnimator = Ref<Animator>(&animator);
  view._tutorialPanelNoNetwork = Ref<GameObject>(
      &add_guide_panel(guide, "NoNetwork", "Join the same Wi-Fi network as your computer"));
  view._tutorialPanelLookingForServer = Ref<GameObject>(&add_guide_panel(
      guide, "LookingForServer", "Looking for your computer...\nStart tiltaim desktop on it"));
  view._tutorialPanelServerFound =
      Ref<GameObject>(&add_guide_panel(guide, "ServerFound", "Computer found: tap it to connect"));
  view._tutorialPanelConnectionInProgress =
      Ref<GameObject>(&add_guide_panel(guide, "ConnectionInProgress", "Connecting..."));
  view._tutorialPanelConnected =
      Ref<GameObject>(&add_guide_panel(guide, "Connected", "A phone is connected"));
  GameObject& waiting =
      add_guide_panel(guide, "WaitingForAccept", "Waiting for the desktop to accept");
  view._tutorialPanelWaitingForAccept = Ref<GameObject>(&waiting);
  view._pairingCodeText = Ref<Text>(waiting.get_component_in_children<Text>(IncludeInactive::Yes));

  // The list runs from under the guide to above the connect button, whatever the height.
  GameObject& scroll = browser.create_child("ScrollView");
  fill(scroll, kMargin_px, kMargin_px, 640.0f, 560.0f);
  scroll.add_component<Image>().colour = theme::kBackground;
  scroll.add_component<Mask>();
  GameObject& content = scroll.create_child("Content");
  // As high as the viewport; entries past its bottom scroll into view.
  RectTransform& content_rect = place(content, {0.0f, 0.0f}, {1.0f, 1.0f});
  auto& layout = content.add_component<VerticalLayoutGroup>();
  layout.spacing_px = kLook.spacing_px;
  layout.child_alignment = Alignment::UpperCentre;
  scroll.add_component<ScrollRect>().content = Ref<RectTransform>(&content_rect);
  view._scrollViewContent = Ref<GameObject>(&content);
  view._singletonButtonList = entry_template();

  // Why the last connection ended and when the phone tries again, between the list and the
  // connect button; empty while there is nothing to say.
  GameObject& status = browser.create_child("LobbyStatus");
  RectTransform& status_rect =
      place(status, {0.0f, 0.0f}, {1.0f, 0.0f}, {-2.0f * kMargin_px, 210.0f});
  status_rect.pivot = {0.5f, 0.0f};
  status_rect.anchored_position = {0.0f, 340.0f};
  // Full contrast and running-text size: the one place that says why the phone is back here.
  Text& status_text =
      desktop_ui::add_text(status, "", kLook.font_body_px, Alignment::MiddleCentre, theme::kText);
  status_text.raycast_target = false;
  reconnect._statusText = Ref<Text>(&status_text);

  Button& connect = add_button(browser, "ConnectButton", "Connect",
                               {{0.5f, 0.0f}, {0.0f, 260.0f}, {720.0f, kLook.touch_target_px}},
                               theme::kAccent, view, [&view] { view.ButtonConnectToSelected(); });
  view._connectButtonImage = Ref<Image>(connect.game_object().get_component<Image>());
  view._connectButtonCaption =
      Ref<Text>(connect.game_object().get_component_in_children<Text>(IncludeInactive::Yes));
}

// The phone's "Reconnecting..." banner over the game view, on a canvas of its own drawn above
// the controls, at the top of the aiming pad (clear of the top bar and of the pad's ring); the
// banner takes no touches, so the controls under it keep working.
void add_reconnecting_banner(Runtime& runtime) {
  auto& visibility =
      runtime.create_object("ReconnectingVisibility").add_component<NetworkAutoHide>();
  GameObject& canvas = runtime.create_object("ReconnectingCanvas");
  canvas.add_component<Canvas>().sort_order = 10;
  canvas.add_component<CanvasScaler>().scaling = theme::kPhone.canvas;
  visibility._clientOnlyVisible.emplace_back(&canvas);
  GameObject& banner = canvas.create_child("Reconnecting");
  RectTransform& rect = place(banner, {0.5f, 1.0f}, {0.5f, 1.0f}, {640.0f, 110.0f});
  rect.pivot = {0.5f, 1.0f};
  rect.anchored_position = {0.0f, -540.0f};
  desktop_ui::add_rounded(banner, theme::kPanelRaised).raycast_target = false;
  desktop_ui::add_text(banner, "Reconnecting...", kLook.font_body_px, Alignment::MiddleCentre,
                       theme::kText)
      .raycast_target = false;
  banner.set_active(false);
  canvas.add_component<UIReconnecting>()._banner = Ref<GameObject>(&banner);
}

}  // namespace

void add_connection_objects(Runtime& runtime, std::string_view scene) {
  if (scene == kSceneGame) add_reconnecting_banner(runtime);
  if (scene != kSceneLobby) return;
  // Made before the manager, so on the process's first lobby its restart ends without effect and
  // discovery first starts with the manager's periodic check, about 1 s later.
  auto& reconnect = runtime.create_object("NetworkReConnect").add_component<NetworkReConnect>();
  // The manager outlives every scene: made once, at the first lobby, and kept.
  if (!runtime.find_first_active<PersonalNetworkManager>()) {
    GameObject& manager = runtime.create_object("NetworkManager");
    manager.add_component<DontDestroyOnLoad>();
    manager.add_component<PersonalNetworkManager>();
  }
  add_server_browser(runtime, reconnect);
}

}  // namespace tiltaim
