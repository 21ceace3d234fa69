// The desktop role's screens. In every scene the desktop shows, its canvas holds the options bar;
// "Lobby" adds the connection card alone (the desktop stays there while its server cannot
// start, and the card says why), "Game" the connection card beside the main menu with its
// full-screen question and the hidden developer panel, "Cubezap" the full-screen scene check.
//
// Visibility by role: one NetworkAutoHide per scene shows the desktop canvas only in the desktop
// role and the phone's server browser (the lobby's other canvas with a UINetworkScrollView) only
// in the phone role. It is made before the canvas so it wakes, and hides, before anything on the
// canvas wakes.
//
// The connection card holds the desktop's own connection guide: the lobby's guide is gone by the
// time a phone connects (the desktop leaves "Lobby" as soon as its server runs), so this one is
// the guide that reaches Connected where the desktop user sees it.

#include <vector>

#include "app/desktop_widgets.h"
#include "app/scene_names.h"
#include "app/scene_parts.h"
#include "app/ui_debug.h"
#include "connection/ui_network_scroll_view.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "pc_ui/network_auto_hide.h"
#include "pc_ui/screen_size_check.h"
#include "pc_ui/ui_ask_full_screen.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_server_status.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim {
namespace {

using namespace desktop_ui;

// Picture names of the pause/play button.
constexpr const char* kPicturePlay = "icon_play";
constexpr const char* kPicturePause = "icon_pause";

// Reference canvas pixels.
constexpr float kBarHeight_px = 72.0f;

// The objects of this scene that show only in the phone role: the lobby's server browser.
std::vector<Ref<GameObject>> phone_browsers(const Runtime& runtime) {
  std::vector<Ref<GameObject>> found;
  for (const auto& root : runtime.roots())
    if (!root->destroy_requested() &&
        root->get_component_in_children<UINetworkScrollView>(IncludeInactive::Yes))
      found.emplace_back(root.get());
  return found;
}

void add_options_bar(GameObject& canvas) {
  GameObject& bar = canvas.create_child("OptionsBar");
  RectTransform& rect = place(bar, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, kBarHeight_px});
  rect.pivot = {0.5f, 1.0f};
  bar.add_component<Image>().colour = kBarColour;
  auto& options = bar.add_component<UIShortOptionsServer>();

  for (const bool connected : {true, false}) {
    GameObject& status = bar.create_child(connected ? "StatusConnected" : "StatusDisconnected");
    place(status, {0.0f, 0.0f}, {0.5f, 1.0f}, {-48.0f, 0.0f});
    Text& text = add_text(status, connected ? "Phone connected" : "No phone connected", kBodyPx);
    (connected ? options._textPlayerStatusConnected : options._textPlayerStatusDisconnected) =
        Ref<Text>(&text);
  }

  GameObject& buttons = bar.create_child("Buttons");
  place(buttons, {0.5f, 0.0f}, {1.0f, 1.0f});
  auto& row = buttons.add_component<HorizontalLayoutGroup>();
  row.child_alignment = Alignment::MiddleRight;
  row.padding.right_px = 16.0f;
  row.spacing_px = 12.0f;
  Button& pause = add_button(buttons, {.name = "PausePlay", .size_px = {64.0f, 56.0f}}, options,
                             [&options] { options.ButtonPause(); });
  GameObject& icon = pause.game_object().create_child("Icon");
  place(icon, {0.0f, 0.0f}, {1.0f, 1.0f}, {-20.0f, -20.0f});
  auto& picture = icon.add_component<Image>();
  picture.picture = kPicturePause;
  picture.preserve_aspect = true;
  options._imagePausePlay = Ref<Image>(&picture);
  options._imagePlay = kPicturePlay;
  options._imagePause = kPicturePause;
  options._buttonUnavailableWhenServerOffline.emplace_back(&pause);
  Button& full_screen =
      add_button(buttons, {.name = "FullScreen", .caption = "Full screen", .size_px = {190, 56}},
                 options, [&options] { options.ButtonFullScreen(); });
  options._buttonFullScreen = Ref<GameObject>(&full_screen.game_object());
  add_button(buttons,
             {.name = "Exit", .caption = "Exit", .size_px = {130, 56}, .colour = kDangerColour},
             options, [&options] { options.ButtonExit(); });
}

GameObject& add_card(GameObject& canvas, const char* name, Vec2 anchor_min, Vec2 anchor_max) {
  GameObject& card = canvas.create_child(name);
  place(card, anchor_min, anchor_max);
  card.add_component<Image>().colour = kCardColour;
  return card;
}

Text& add_text_row(GameObject& parent, const char* name, const char* text, float top_px,
                   float height_px, float font_size_px = kBodyPx, Colour colour = kTextColour) {
  return add_text(add_row(parent, name, top_px, height_px), text, font_size_px,
                  Alignment::MiddleLeft, colour);
}

GameObject& add_guide_panel(GameObject& guide, const char* name, const char* text) {
  GameObject& panel = guide.create_child(name);
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  add_text(panel, text, kBodyPx, Alignment::MiddleLeft, kMutedTextColour);
  panel.set_active(false);  // the guide starts in None, which shows no panel
  return panel;
}

void add_connection_card(GameObject& canvas, Vec2 anchor_min, Vec2 anchor_max) {
  GameObject& card = add_card(canvas, "ConnectionCard", anchor_min, anchor_max);
  add_text_row(card, "Title", "Connect a phone", 20.0f, 44.0f, kTitlePx);
  auto& status = card.add_component<UIServerStatus>();
  status._textConnectTo = Ref<Text>(&add_text_row(card, "ConnectTo", "", 76.0f, 96.0f));
  status._textServerState =
      Ref<Text>(&add_text_row(card, "ServerState", "", 184.0f, 60.0f, kBodyPx, kMutedTextColour));
  status._textPhones = Ref<Text>(&add_text_row(card, "Phones", "", 256.0f, 90.0f));

  GameObject& guide = add_row(card, "DesktopGuide", 358.0f, 80.0f);
  auto& view = guide.add_component<UINetworkScrollView>();
  view._tutorialPanelNoNetwork = Ref<GameObject>(
      &add_guide_panel(guide, "NoNetwork",
                       "This computer is on no local network:\njoin the Wi-Fi your phone uses."));
  view._tutorialPanelLookingForServer = Ref<GameObject>(
      &add_guide_panel(guide, "LookingForServer",
                       "Waiting for a phone: open tiltaim on it, on\nthe same Wi-Fi, and tap "
                       "this computer's name."));
  view._tutorialPanelConnected = Ref<GameObject>(
      &add_guide_panel(guide, "Connected",
                       "A phone is connected: point it at the\nscreen, calibrate, tap to click."));
}

// A menu panel filling the menu card: a title, a text and one button at the bottom. Hidden: the
// menu shows one of its panels when it starts.
GameObject& add_menu_panel(GameObject& card, const char* name, const char* title, const char* text,
                           const char* caption, const Trackable& owner,
                           std::function<void()> on_click) {
  GameObject& panel = card.create_child(name);
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  add_text_row(panel, "Title", title, 20.0f, 44.0f, kTitlePx);
  add_text(add_row(panel, "Text", 80.0f, 260.0f), text, kBodyPx, Alignment::UpperLeft);
  add_button(panel,
             {.name = "Button",
              .caption = caption,
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 56.0f},
              .size_px = {320.0f, 64.0f},
              .colour = kPrimaryColour},
             owner, std::move(on_click));
  panel.set_active(false);
  return panel;
}

// A modal's card with its text at the top; buttons go below it.
GameObject& modal_card(GameObject& modal, const char* text) {
  GameObject& card = *modal.find_descendant("Card");
  add_text(add_row(card, "Text", 28.0f, 150.0f), text, kBodyPx, Alignment::MiddleCentre);
  return card;
}

void add_full_screen_question(GameObject& canvas, UIServerMenu& menu) {
  GameObject& modal = add_modal(canvas, "FullScreenQuestion", {640.0f, 300.0f});
  auto& ask = modal.add_component<UIAskFullScreen>();
  GameObject& card = modal_card(modal,
                                "Play Cubezap in full screen?\nAim with the phone, tap to shoot; "
                                "Exit twice\nbrings you back here.");
  add_button(card,
             {.name = "Yes",
              .caption = "Yes",
              .anchor = {0.3f, 0.0f},
              .offset_px = {0.0f, 60.0f},
              .size_px = {220.0f, 64.0f},
              .colour = kPrimaryColour},
             ask, [&ask] { ask.ButtonYes(); });
  add_button(card,
             {.name = "No",
              .caption = "No",
              .anchor = {0.7f, 0.0f},
              .offset_px = {0.0f, 60.0f},
              .size_px = {220.0f, 64.0f}},
             ask, [&ask] { ask.ButtonNo(); });
  menu._uiAskFullScreen = Ref<GameObject>(&modal);
}

// The development buttons: back to the lobby and erase every preference.
void add_developer_panel(GameObject& canvas) {
  GameObject& modal = add_modal(canvas, "DeveloperPanel", {640.0f, 360.0f});
  auto& debug = modal.add_component<UIDebug>();
  GameObject& card = modal_card(modal, "Developer tools");
  add_button(card,
             {.name = "Lobby",
              .caption = "Back to the lobby",
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 170.0f},
              .size_px = {360.0f, 56.0f}},
             debug, [&debug] { debug.ButtonDebug(); });
  add_button(card,
             {.name = "EraseSettings",
              .caption = "Erase all settings",
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 98.0f},
              .size_px = {360.0f, 56.0f},
              .colour = kDangerColour},
             debug, [&debug] { debug.ButtonDebugRAZ(); });
  add_button(card,
             {.name = "Close",
              .caption = "Close",
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 30.0f},
              .size_px = {160.0f, 48.0f}},
             modal, [&modal] { modal.set_active(false); });
}

void add_main_menu(GameObject& canvas) {
  GameObject& card = add_card(canvas, "MenuCard", {0.515f, 0.24f}, {0.97f, 0.87f});
  auto& menu = card.add_component<UIServerMenu>();
  menu._firstStartPanel =
      Ref<GameObject>(&add_menu_panel(card, "FirstStartPanel", "Welcome to tiltaim",
                                      "Your phone becomes this computer's pointer.\n"
                                      "1. Install tiltaim on your phone.\n"
                                      "2. Join the Wi-Fi this computer is on.\n"
                                      "3. Open tiltaim there and tap this computer.\n"
                                      "4. Point at the screen and calibrate.",
                                      "Got it", menu, [&menu] { menu.ButtonPlayPro(); }));
  menu._normalPanel = Ref<GameObject>(&add_menu_panel(card, "NormalPanel", "tiltaim",
                                                      "Aim with your phone: the pointer follows,\n"
                                                      "a tap clicks. Practise in Cubezap: shoot\n"
                                                      "the falling blocks before they stack up.",
                                                      "Play Cubezap", menu,
                                                      [&menu] { menu.ButtonStartCubezap(); }));
  add_full_screen_question(canvas, menu);
  add_developer_panel(canvas);
}

}  // namespace

void add_pc_ui_objects(Runtime& runtime, std::string_view scene) {
  if (scene != kSceneLobby && scene != kSceneGame && scene != kSceneCubezap) return;
  auto& visibility = runtime.create_object("DesktopVisibility").add_component<NetworkAutoHide>();
  visibility._clientOnlyVisible = phone_browsers(runtime);

  GameObject& canvas = runtime.create_object("DesktopCanvas");
  canvas.add_component<Canvas>();
  visibility._serverOnlyVisible.emplace_back(&canvas);
  add_options_bar(canvas);
  if (scene == kSceneLobby) {
    add_connection_card(canvas, {0.25f, 0.24f}, {0.75f, 0.87f});
  } else if (scene == kSceneGame) {
    add_connection_card(canvas, {0.03f, 0.24f}, {0.485f, 0.87f});
    add_main_menu(canvas);
  } else {
    canvas.create_child("ScreenSizeCheck").add_component<ScreenSizeCheck>();
  }
}

}  // namespace tiltaim
