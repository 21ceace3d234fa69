// The desktop role's screens. In every scene the desktop shows, its canvas holds the options bar;
// "Lobby" adds the connection card alone (the desktop stays there while its server cannot
// start, and the card says why), "Game" the connection card beside the main menu with its
// full-screen question and the developer panel, "Cubezap" the full-screen scene check.
//
// Visibility by role: one NetworkAutoHide per scene shows the desktop canvas only in the desktop
// role and the phone's server browser (the lobby's other canvas with a UINetworkScrollView) only
// in the phone role. It is made before the canvas so it wakes, and hides, before anything on the
// canvas wakes.
//
// The connection card holds the desktop's own connection guide: the lobby's guide is gone by the
// time a phone connects (the desktop leaves "Lobby" as soon as its server runs), so this one is
// the guide that reaches Connected where the desktop user sees it; while a phone is connected
// its panel says what to do next with the driving phone (the card's status writes it).
//
// The developer panel (UIDebug: back to the lobby, erase every setting) opens with a long press
// (1.5 s) on the menu card, outside its button; it is a modal with a Close button.
//
// Layout, reference canvas 1920 x 1080 (y up): the bar across the top (96 px), two cards below it
// from y 240 to 944, the space under them left to the press-twice banner (y 117 to 207).

#include <functional>
#include <vector>

#include "app/desktop_widgets.h"
#include "app/pairing_dialog_part.h"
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
#include "core/ui/pictures.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "pc_ui/long_press.h"
#include "pc_ui/network_auto_hide.h"
#include "pc_ui/page_code_text.h"
#include "pc_ui/screen_size_check.h"
#include "pc_ui/ui_ask_full_screen.h"
#include "pc_ui/ui_server_menu.h"
#include "pc_ui/ui_server_status.h"
#include "pc_ui/ui_short_options_server.h"
#include "pc_ui/ui_web_page_code.h"

namespace tiltaim {
namespace {

using namespace desktop_ui;

// Picture names of the pause/play button: the play triangle is drawn by every backend, the
// pause bars are the program's own picture.
constexpr const char* kPicturePlay = pictures::kTriangleRight;
constexpr const char* kPicturePause = "pause";

// Reference canvas pixels.
constexpr float kBarHeight_px = 96.0f;
constexpr float kCardBottom = 240.0f / 1080.0f;  // fractions of the canvas
constexpr float kCardTop = 944.0f / 1080.0f;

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
  bar.add_component<Image>().colour = theme::kPanel;
  auto& options = bar.add_component<UIShortOptionsServer>();

  for (const bool connected : {true, false}) {
    GameObject& status = bar.create_child(connected ? "StatusConnected" : "StatusDisconnected");
    place(status, {0.0f, 0.0f}, {0.5f, 1.0f}, {-2.0f * kLook.padding_px, 0.0f});
    Text& text =
        add_text(status, connected ? "Phone connected" : "No phone connected", kLook.font_body_px,
                 Alignment::MiddleLeft, connected ? theme::kText : theme::kTextMuted);
    (connected ? options._textPlayerStatusConnected : options._textPlayerStatusDisconnected) =
        Ref<Text>(&text);
  }

  GameObject& buttons = bar.create_child("Buttons");
  place(buttons, {0.5f, 0.0f}, {1.0f, 1.0f});
  auto& row = buttons.add_component<HorizontalLayoutGroup>();
  row.child_alignment = Alignment::MiddleRight;
  row.padding.right_px = kLook.padding_px;
  row.spacing_px = kLook.spacing_px;
  // The picture says pause or play; the word says what: the phone's pointer (the mini-game's
  // own "Pause game" button pauses the game).
  Button& pause = add_button(buttons, {.name = "PausePlay", .size_px = {240.0f, 64.0f}}, options,
                             [&options] { options.ButtonPause(); });
  GameObject& icon = pause.game_object().create_child("Icon");
  place(icon, {0.0f, 0.0f}, {0.0f, 1.0f}, {40.0f, -24.0f}).anchored_position = {44.0f, 0.0f};
  GameObject& what = pause.game_object().create_child("Caption");
  place(what, {0.0f, 0.0f}, {1.0f, 1.0f}, {-88.0f, 0.0f}).anchored_position = {32.0f, 0.0f};
  add_text(what, "Pointer", kLook.font_body_px, Alignment::MiddleLeft);
  auto& picture = icon.add_component<Image>();
  picture.picture = kPicturePause;
  picture.preserve_aspect = true;
  options._imagePausePlay = Ref<Image>(&picture);
  options._imagePlay = kPicturePlay;
  options._imagePause = kPicturePause;
  options._buttonUnavailableWhenServerOffline.emplace_back(&pause);
  Button& full_screen =
      add_button(buttons, {.name = "FullScreen", .caption = "Full screen", .size_px = {240, 64}},
                 options, [&options] { options.ButtonFullScreen(); });
  options._buttonFullScreen = Ref<GameObject>(&full_screen.game_object());
  add_button(buttons,
             {.name = "Exit", .caption = "Exit", .size_px = {160, 64}, .colour = theme::kDanger},
             options, [&options] { options.ButtonExit(); });
}

Text& add_text_row(GameObject& parent, const char* name, const char* text, float top_px,
                   float height_px, float font_size_px = kLook.font_body_px,
                   Colour colour = theme::kText) {
  return add_text(add_row(parent, name, top_px, height_px), text, font_size_px,
                  Alignment::MiddleLeft, colour);
}

GameObject& add_guide_panel(GameObject& guide, const char* name, const char* text) {
  GameObject& panel = guide.create_child(name);
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  add_text(panel, text, kLook.font_body_px, Alignment::UpperLeft, theme::kText);
  panel.set_active(false);  // the guide starts in None, which shows no panel
  return panel;
}

// The page for phones in a browser: its QR code at the right end of the guide's row, which gives
// that column up, and the certificate's short fingerprint under the code, above the addresses'
// row (448 px down). As large as that room allows: a camera reads bigger modules from further.
UIWebPageCode& add_web_page_code(GameObject& card, GameObject& guide_row) {
  constexpr float kColumnPx = 184.0f;
  constexpr float kCaptionPx = 56.0f;  // two small lines
  if (auto* rect = guide_row.get_component<RectTransform>()) {
    rect->size_delta.x -= kColumnPx + kLook.padding_px;
    rect->anchored_position.x -= (kColumnPx + kLook.padding_px) * 0.5f;
  }
  GameObject& code = card.create_child("WebPageCode");
  RectTransform& code_rect = place(code, {1.0f, 1.0f}, {1.0f, 1.0f}, {kColumnPx, kColumnPx});
  code_rect.pivot = {1.0f, 1.0f};
  code_rect.anchored_position = {-kLook.padding_px, -144.0f};
  auto& web_page = code.add_component<UIWebPageCode>();
  GameObject& certificate = card.create_child("WebPageCertificate");
  RectTransform& certificate_rect =
      place(certificate, {1.0f, 1.0f}, {1.0f, 1.0f}, {kColumnPx + kLook.padding_px, kCaptionPx});
  certificate_rect.pivot = {1.0f, 1.0f};
  certificate_rect.anchored_position = {-kLook.padding_px * 0.5f, -144.0f - kColumnPx};
  web_page._textCertificate = Ref<Text>(
      &add_text(certificate, "", kLook.font_small_px, Alignment::UpperCentre, theme::kTextMuted));
  return web_page;
}

// Words for a newcomer that fit what the card shows: scanning its code, or the installed program.
void say_by_page_code(GameObject& object, UIWebPageCode& code, const char* with_code,
                      const char* without_code) {
  auto& words = object.add_component<PageCodeText>();
  words._code = Ref<UIWebPageCode>(&code);
  words._text = Ref<Text>(object.get_component<Text>());
  words._withCode = with_code;
  words._withoutCode = without_code;
}

// Rows from the card's top edge, canvas pixels: the card is 704 high. First what the user does
// now (the stage, on up to two lines since it names the driving phone, and the guide or the
// hint), then how to reach this computer. The error box takes the place of the guide while the
// server cannot start.
void add_connection_card(GameObject& canvas, Vec2 anchor_min, Vec2 anchor_max) {
  GameObject& card = add_card(canvas, "ConnectionCard", anchor_min, anchor_max);
  auto& status = card.add_component<UIServerStatus>();
  Text& title =
      add_text_row(card, "Title", "Connect a phone", 24.0f, 112.0f, kLook.font_heading_px);
  title.alignment = Alignment::UpperLeft;
  status._textTitle = Ref<Text>(&title);

  GameObject& guide = add_row(card, "DesktopGuide", 144.0f, 184.0f);
  status._guide = Ref<GameObject>(&guide);
  auto& view = guide.add_component<UINetworkScrollView>();
  view._tutorialPanelNoNetwork = Ref<GameObject>(
      &add_guide_panel(guide, "NoNetwork",
                       "This computer is on no local network: join the Wi-Fi network your "
                       "phone uses."));
  constexpr const char* kWaitingInstalled =
      "Waiting for a phone: open tiltaim on it, on the same Wi-Fi network, and tap this "
      "computer's name.";
  GameObject& waiting = add_guide_panel(guide, "LookingForServer", kWaitingInstalled);
  view._tutorialPanelLookingForServer = Ref<GameObject>(&waiting);
  GameObject& connected = add_guide_panel(guide, "Connected", "");
  view._tutorialPanelConnected = Ref<GameObject>(&connected);
  status._textHint = Ref<Text>(connected.get_component<Text>());
  status._textPhones = Ref<Text>(&add_text_row(card, "Phones", "", 336.0f, 104.0f));

  GameObject& error = add_row(card, "ServerError", 144.0f, 288.0f);
  add_rounded(error, theme::kDanger);
  GameObject& error_text = error.create_child("Text");
  place(error_text, {0.0f, 0.0f}, {1.0f, 1.0f},
        {-2.0f * kLook.padding_px, -2.0f * kLook.padding_px});
  status._serverError = Ref<GameObject>(&error);
  status._textServerError =
      Ref<Text>(&add_text(error_text, "", kLook.font_body_px, Alignment::UpperLeft, theme::kText));
  error.set_active(false);

  // Room for a computer on several networks (a docker bridge, a VPN): the addresses wrap.
  Text& connect_to = add_text_row(card, "ConnectTo", "", 448.0f, 156.0f);
  status._textConnectTo = Ref<Text>(&connect_to);
  UIWebPageCode& code = add_web_page_code(card, guide);
  say_by_page_code(waiting, code,
                   "Waiting for a phone: on the same Wi-Fi network, scan this code with its "
                   "camera and tap this computer's name on the page.",
                   kWaitingInstalled);
  status._textServerState = Ref<Text>(&add_text_row(card, "ServerState", "", 612.0f, 64.0f,
                                                    kLook.font_small_px, theme::kTextMuted));
  add_pair_a_phone_button(status._textServerState->game_object(), status);
}

// A menu panel filling the menu card: a title, a text and one button at the bottom. Hidden: the
// menu shows one of its panels when it starts.
GameObject& add_menu_panel(GameObject& card, const char* name, const char* title, const char* text,
                           const char* caption, const Trackable& owner,
                           std::function<void()> on_click) {
  GameObject& panel = card.create_child(name);
  place(panel, {0.0f, 0.0f}, {1.0f, 1.0f});
  add_text_row(panel, "Title", title, 24.0f, 80.0f, kLook.font_title_px);
  add_text(add_row(panel, "Text", 120.0f, 400.0f), text, kLook.font_body_px, Alignment::UpperLeft);
  add_button(panel,
             {.name = "Button",
              .caption = caption,
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 80.0f},
              .size_px = {400.0f, 80.0f},
              .colour = theme::kAccent},
             owner, std::move(on_click));
  panel.set_active(false);
  return panel;
}

// A modal's card with its text at the top; its buttons go below the text.
GameObject& modal_card(GameObject& modal, const char* text) {
  GameObject& card = *modal.find_descendant("Card");
  add_text(add_row(card, "Text", 40.0f, 200.0f), text, kLook.font_body_px, Alignment::MiddleCentre);
  return card;
}

void add_full_screen_question(GameObject& canvas, UIServerMenu& menu) {
  GameObject& modal = add_modal(canvas, "FullScreenQuestion", {960.0f, 420.0f});
  auto& ask = modal.add_component<UIAskFullScreen>();
  GameObject& card = modal_card(modal,
                                "Play Cubezap in full screen? Aim with the phone and tap to "
                                "shoot; Exit twice brings you back here.");
  add_button(card,
             {.name = "Yes",
              .caption = "Yes",
              .anchor = {0.3f, 0.0f},
              .offset_px = {0.0f, 88.0f},
              .size_px = {300.0f, 80.0f},
              .colour = theme::kAccent},
             ask, [&ask] { ask.ButtonYes(); });
  add_button(card,
             {.name = "No",
              .caption = "No",
              .anchor = {0.7f, 0.0f},
              .offset_px = {0.0f, 88.0f},
              .size_px = {300.0f, 80.0f}},
             ask, [&ask] { ask.ButtonNo(); })
      .cancels_dialog = true;
  menu._uiAskFullScreen = Ref<GameObject>(&modal);
}

GameObject& add_developer_panel(GameObject& canvas) {
  GameObject& modal = add_modal(canvas, "DeveloperPanel", {960.0f, 560.0f});
  auto& debug = modal.add_component<UIDebug>();
  GameObject& card = modal_card(modal,
                                "Developer tools. Erasing the settings also forgets the "
                                "first-start panel and the scores.");
  const ButtonLayout lobby{.name = "Lobby",
                           .caption = "Back to the lobby",
                           .anchor = {0.5f, 0.0f},
                           .offset_px = {0.0f, 248.0f},
                           .size_px = {480.0f, 72.0f}};
  add_button(card, lobby, debug, [&debug] { debug.ButtonDebug(); });
  ButtonLayout erase = lobby;
  erase.name = "EraseSettings";
  erase.caption = "Erase all settings";
  erase.offset_px.y = 160.0f;
  erase.colour = theme::kDanger;
  add_button(card, erase, debug, [&debug] { debug.ButtonDebugRAZ(); });
  ButtonLayout close = lobby;
  close.name = "Close";
  close.caption = "Close";
  close.offset_px.y = 72.0f;
  close.size_px.x = 240.0f;
  add_button(card, close, modal, [&modal] { modal.set_active(false); }).cancels_dialog = true;
  return modal;
}

void add_main_menu(GameObject& canvas) {
  GameObject& card = add_card(canvas, "MenuCard", {0.5125f, kCardBottom}, {0.975f, kCardTop});
  auto& menu = card.add_component<UIServerMenu>();
  constexpr const char* kStepsInstalled =
      "Your phone becomes this computer's pointer.\n"
      "1. Install tiltaim on your phone.\n"
      "2. Join the Wi-Fi network this computer is on.\n"
      "3. Open tiltaim there and tap this computer.\n"
      "4. Point at the screen and calibrate.";
  GameObject& first_start =
      add_menu_panel(card, "FirstStartPanel", "Welcome to tiltaim", kStepsInstalled, "Got it", menu,
                     [&menu] { menu.ButtonPlayPro(); });
  menu._firstStartPanel = Ref<GameObject>(&first_start);
  // The connection card, built first, holds the page's code.
  if (GameObject* code = canvas.find_descendant("WebPageCode"))
    if (auto* drawn = code->get_component<UIWebPageCode>())
      say_by_page_code(*first_start.find_descendant("Text"), *drawn,
                       "Your phone becomes this computer's pointer.\n"
                       "1. Join the Wi-Fi network this computer is on.\n"
                       "2. Scan the code on this screen with your phone.\n"
                       "3. On the page that opens, tap this computer.\n"
                       "4. Point at the screen and calibrate.",
                       kStepsInstalled);
  menu._normalPanel = Ref<GameObject>(
      &add_menu_panel(card, "NormalPanel", "tiltaim",
                      "Aim with your phone: the pointer follows it and a tap clicks.\n"
                      "Practise in Cubezap: shoot the falling blocks before they stack up.",
                      "Play Cubezap", menu, [&menu] { menu.ButtonStartCubezap(); }));
  add_full_screen_question(canvas, menu);
  GameObject& developer = add_developer_panel(canvas);
  auto& door = card.add_component<LongPress>();
  door.on_long_press.subscribe(door, [&developer] { developer.set_active(true); });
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
    add_connection_card(canvas, {0.25f, kCardBottom}, {0.75f, kCardTop});
  } else if (scene == kSceneGame) {
    add_connection_card(canvas, {0.025f, kCardBottom}, {0.4875f, kCardTop});
    add_main_menu(canvas);
  } else {
    canvas.create_child("ScreenSizeCheck").add_component<ScreenSizeCheck>();
  }
  add_pairing_dialog(canvas);
}

}  // namespace tiltaim
