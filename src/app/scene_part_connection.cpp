/*
 * Builds the lobby's connection objects and does nothing for other scenes. The server browser is a
 * canvas with a guide, a list and a connect button, and its UINetworkScrollView is given
 * references to the parts as they are made. Taps run the other way, from a Button's on_click to a
 * method of the view or of a list entry. The browser is built anew with each lobby, while the
 * manager object is created only if none is found.
 */
#include <memory>

#include "app/dont_destroy_on_load.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "connection/network_re_connect.h"
#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "connection/ui_network_scroll_view.h"
#include "core/object_template.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

// "Tuto" makes the guide pop once (scale up and back over 0.6 s) to point at the help text.
std::shared_ptr<const AnimatorController> guide_controller() {
  // Built on the first call and then shared by every guide that asks, so the controller must stay
  // unchanged afterwards.
  static const auto controller = [] {
    auto pop = std::make_shared<AnimationClip>("GuidePop");
    // Scale reaches 1.15 at 0.15 s and again at 0.45 s, and is back at 1 at 0.3 s and 0.6 s.
    // Ending on 1 leaves the guide at its normal size when the state exits.
    pop->track(".", AnimatedProperty::LocalScale)
        .key(0.0f, Vec3{1.0f, 1.0f, 1.0f})
        .key(0.15f, Vec3{1.15f, 1.15f, 1.0f})
        .key(0.3f, Vec3{1.0f, 1.0f, 1.0f})
        .key(0.45f, Vec3{1.15f, 1.15f, 1.0f})
        .key(0.6f, Vec3{1.0f, 1.0f, 1.0f});
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle");
    c->add_state("Tuto", pop);
    // The first argument is the trigger and the second the state; here both carry the same name.
    c->add_any_state_transition("Tuto", "Tuto");
    c->add_exit_transition("Tuto", "Idle");
    return c;
  }();
  return controller;
}

// Adds the RectTransform, so call it once per object. With equal anchors the size in pixels is the
// whole size; with anchors apart it is added to the span between them, so a negative value makes a
// margin.
RectTransform& place(GameObject& o, Vec2 anchor_min, Vec2 anchor_max, Vec2 size_delta_px = {}) {
  auto& rect = o.add_component<RectTransform>();
  rect.anchor_min = anchor_min;
  rect.anchor_max = anchor_max;
  rect.size_delta = size_delta_px;
  return rect;
}

Text& add_text(GameObject& o, const char* text, float font_size_px) {
  auto& label = o.add_component<Text>();
  label.text = text;
  label.font_size_px = font_size_px;
  label.alignment = Alignment::MiddleCentre;
  return label;
}

// Adds one guide message that fills the guide and starts switched off. The reference returned is
// stored in the view, which needs it to reach the panel later.
GameObject& add_panel(GameObject& guide, const char* name, const char* text) {
  GameObject& panel = guide.create_child(name);
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  add_text(panel, text, 40.0f);
  // The guide starts in None, which shows no panel.
  panel.set_active(false);
  return panel;
}

// One list entry: a tinted background that is the button, the label on top of it.
ObjectTemplate entry_template() {
  // The template carries this builder, which captures nothing, so an entry depends on no object of
  // the scene that made the template.
  return ObjectTemplate("ServerEntry", [](GameObject& entry) {
    place(entry, {0.5f, 0.5f}, {0.5f, 0.5f}, {900.0f, 150.0f});
    entry.add_component<Image>().colour = {0.15f, 0.15f, 0.2f, 1.0f};
    auto& button = entry.add_component<UINetworkButton>();
    GameObject& label = entry.create_child("Label");
    // The label stretches over the entry less 40 by 20 pixels: 900 by 150 leaves 860 by 130 for
    // the text.
    place(label, {0.0f, 0.0f}, {1.0f, 1.0f}, {-40.0f, -20.0f});
    // The text starts empty, and this reference is how the entry's component gets at it.
    button._text = Ref<Text>(&add_text(label, "", 40.0f));
    // The handler keeps a plain reference to the component, so it must not run once that component
    // is gone. Both sit on the same entry object.
    entry.add_component<Button>().on_click.subscribe(button, [&button] { button.ButtonConnect(); });
  });
}

void add_server_browser(Runtime& runtime) {
  GameObject& canvas = runtime.create_object("ConnectionCanvas");
  canvas.add_component<Canvas>();
  GameObject& browser = canvas.create_child("ServerBrowser");
  place(browser, {0.0f, 0.0f}, {1.0f, 1.0f});
  // Added before the parts below so that each can be stored in it as soon as it exists. A new part
  // needs its own assignment here, as nothing in this function looks parts up by name.
  auto& view = browser.add_component<UINetworkScrollView>();

  GameObject& guide = browser.create_child("Guide");
  place(guide, {0.05f, 0.75f}, {0.95f, 0.95f});
  auto& animator = guide.add_component<Animator>();
  animator.set_controller(guide_controller());
  view._tutorialAnimator = Ref<Animator>(&animator);
  view._tutorialPanelNoNetwork = Ref<GameObject>(
      &add_panel(guide, "NoNetwork", "Join the same Wi-Fi network as your computer"));
  view._tutorialPanelLookingForServer = Ref<GameObject>(&add_panel(
      guide, "LookingForServer", "Looking for your computer...\nStart tiltaim desktop on it"));
  view._tutorialPanelServerFound =
      Ref<GameObject>(&add_panel(guide, "ServerFound", "Computer found: tap it to connect"));
  view._tutorialPanelConnectionInProgress =
      Ref<GameObject>(&add_panel(guide, "ConnectionInProgress", "Connecting..."));
  view._tutorialPanelConnected =
      Ref<GameObject>(&add_panel(guide, "Connected", "A phone is connected"));

  GameObject& scroll = browser.create_child("ScrollView");
  // The list spans 0.2 to 0.72 of the browser's height and the guide 0.75 to 0.95, so the two stay
  // apart at any window size.
  place(scroll, {0.05f, 0.2f}, {0.95f, 0.72f});
  GameObject& content = scroll.create_child("Content");
  place(content, {0.0f, 0.0f}, {1.0f, 1.0f});
  auto& layout = content.add_component<VerticalLayoutGroup>();
  layout.spacing_px = 16.0f;
  layout.child_alignment = Alignment::UpperCentre;
  view._scrollViewContent = Ref<GameObject>(&content);
  // The view gets a recipe for entries, not a live entry placed under the content object.
  view._singletonButtonList = entry_template();

  GameObject& connect = browser.create_child("ConnectButton");
  place(connect, {0.5f, 0.08f}, {0.5f, 0.08f}, {600.0f, 120.0f});
  connect.add_component<Image>().colour = {0.1f, 0.45f, 0.9f, 1.0f};
  // This handler belongs to the view, not to a list entry: it acts on the current selection, while
  // tapping an entry calls that entry's own ButtonConnect.
  connect.add_component<Button>().on_click.subscribe(view,
                                                     [&view] { view.ButtonConnectToSelected(); });
  add_text(connect.create_child("Label"), "Connect", 44.0f);
}

}  // namespace

void add_connection_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneLobby) return;
  // Made before the manager, so on the process's first lobby its restart ends without effect and
  // discovery first starts with the manager's periodic check, about 1 s later.
  runtime.create_object("NetworkReConnect").add_component<NetworkReConnect>();
  // The manager outlives every scene: made once, at the first lobby, and kept.
  if (!runtime.find_first_active<PersonalNetworkManager>()) {
    GameObject& manager = runtime.create_object("NetworkManager");
    // _target is left empty, so the component keeps the object it sits on, which is the manager's.
    manager.add_component<DontDestroyOnLoad>();
    manager.add_component<PersonalNetworkManager>();
  }
  add_server_browser(runtime);
}

}  // namespace tiltaim
