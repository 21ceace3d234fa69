/*
 * Builds the connection card's texts from the live state of the network, the connected phones and
 * the pointer. Every frame on_update first refreshes the address list if it is due, then shows
 * either the error or the guide, and then asks each text function for its words. Those functions
 * are const and work out their answer on each call; only the addresses are kept between frames. A
 * failed server start outranks the phones in the title and decides which panel shows, so both ask
 * server_failure().
 */
#include "pc_ui/ui_server_status.h"

#include <cstdint>

#include "connection/personal_network_manager.h"
#include "core/app_services.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/text.h"
#include "core/web_page.h"
#include "desktop/pointer_gate.h"
#include "desktop/server_cursor_select.h"
#include "pc_ui/desktop_phones.h"
#include "pc_ui/phone_label.h"

namespace tiltaim {
namespace {

// Taken by value so that a new text can be moved into the label; an equal one is dropped and the
// label stays untouched.
void set_text(const Ref<Text>& label, std::string text) {
  if (Text* t = label.get(); t && t->text != text) t->text = std::move(text);
}

void set_shown(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.get(); o && o->active_self() != shown) o->set_active(shown);
}

// The port phones connect to: the one the server listens on, else the one it will ask for.
std::uint16_t game_port(const NetworkLayer& network) {
  // Port 0 means that the server is not listening yet, so the configured port is shown instead.
  const std::uint16_t listening = network.server_port();
  return listening != 0 ? listening : network.config().port;
}

// Null when the server runs, even if an earlier start failed, and also when there is no networking
// at all; ServerStateText tells that last case apart itself.
const Error* server_failure() {
  const NetworkLayer* network = platform().network;
  if (!network || network->is_server()) return nullptr;
  const auto& failure = PersonalNetworkManager::last_server_start_failure();
  return failure ? &*failure : nullptr;
}

}  // namespace

void UIServerStatus::on_update() {
  const double now_s = game_object().runtime().time().unscaled_time_s;
  // The negative start value forces a listing on the first update. After one at 5.0 s, the next
  // comes with the first frame at 6.0 s or later.
  if (addresses_read_at_s_ < 0.0 || now_s - addresses_read_at_s_ >= kAddressRefresh_s) {
    const AppServices* app = platform().app;
    addresses_ = app ? app->local_addresses() : std::vector<std::string>();
    // Noted even when the list came back empty, so a computer without a network is not asked again
    // every frame.
    addresses_read_at_s_ = now_s;
  }
  // One answer decides all three switches below, so the error and the guide are not shown
  // together.
  const bool failed = server_failure() != nullptr;
  set_shown(_serverError, failed);
  set_shown(_guide, !failed);
  if (const Text* state = _textServerState.get())
    set_shown(Ref<GameObject>(&state->game_object()), !failed);
  set_text(_textTitle, TitleText());
  set_text(_textConnectTo, ConnectToText());
  set_text(_textServerState, ServerStateText());
  set_text(_textServerError, ServerErrorText());
  set_text(_textHint, HintText());
  set_text(_textPhones, PhonesText());
}

std::string UIServerStatus::TitleText() const {
  // Comes before any look at the phones, so a failure is named even if some are still listed.
  if (server_failure()) return "Phones cannot connect";
  Runtime& runtime = game_object().runtime();
  const DesktopPhones phones = DesktopPhones::of(runtime);
  const GameObject* driving = phones.driving.get();
  // No phone drives: the title then tells only whether any is connected, without a name.
  if (!driving) return phones.players.empty() ? "Connect a phone" : "Phone connected";
  const std::string name = phone_label(runtime, *driving);
  switch (phones.stage) {
    case DrivingStage::Aiming:
      return name + " is aiming";
    case DrivingStage::Paused:
      return name + " is paused";
    case DrivingStage::None:
    case DrivingStage::NotAiming:
      break;
  }
  // Reached when a phone drives but is not aiming yet.
  return name + " is connected";
}

std::string UIServerStatus::ConnectToText() const {
  const AppServices* app = platform().app;
  std::string text = "This computer: " + (app ? app->device_name() : std::string("?"));
  // The list is the one on_update last stored, so before the first update this reads as no
  // address.
  if (addresses_.empty()) {
    text += "\nAddress: none (not on a local network)";
  } else {
    text += addresses_.size() == 1 ? "\nAddress: " : "\nAddresses: ";
    for (size_t i = 0; i < addresses_.size(); ++i) text += (i ? ", " : "") + addresses_[i];
  }
  if (const NetworkLayer* network = platform().network)
    text += "\nPort: " + std::to_string(game_port(*network)) + " (UDP)";
  // Phones without the app open the page (the code beside this text holds the same address).
  if (const std::optional<WebPage> page = app ? app->web_page() : std::nullopt;
      page && !addresses_.empty()) {
    // Needs both a served page and an address; with several addresses, only the first is given
    // here.
    text += "\nIn a browser: ";
    text += web_page_address(addresses_.front(), page->port);
  }
  return text;
}

std::string UIServerStatus::ServerStateText() const {
  const NetworkLayer* network = platform().network;
  if (!network) return "Server not running: this build has no networking";
  // The order matters: a running server is reported before any failure, and "starting" is what
  // remains when nothing has failed so far.
  if (network->is_server()) return "Server running: phones can connect";
  if (const Error* failure = server_failure()) return "Server not running: " + failure->message;
  return "Server starting...";
}

std::string UIServerStatus::ServerErrorText() const {
  const Error* failure = server_failure();
  if (!failure) return {};
  std::string text = failure->message;
  // Makes the message start like a sentence. Only ASCII small letters change, by their fixed
  // distance of 32: 'p' (112) becomes 'P' (80).
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  // The cast drops any fraction of a second.
  const int every_s = static_cast<int>(PersonalNetworkManager::kCheckInterval_s);
  return text + ".\nThis computer tries again every " + std::to_string(every_s) + " s.";
}

std::string UIServerStatus::HintText() const {
  switch (DesktopPhones::of(game_object().runtime()).stage) {
    case DrivingStage::Aiming:
      return "The pointer follows the phone: tap it to click, aim past an edge of the screen to "
             "reload. Pause (top right) gives this computer its mouse back.";
    case DrivingStage::Paused:
      return "It does not move the pointer now: press play (top right) to give it back.";
    case DrivingStage::None:
    case DrivingStage::NotAiming:
      break;
  }
  // Also the answer when no phone is connected at all, since that stage shares this case.
  return "On the phone: point it at the middle of the screen and calibrate; the pointer then "
         "follows it.";
}

std::string UIServerStatus::PhonesText() const {
  Runtime& runtime = game_object().runtime();
  const DesktopPhones phones = DesktopPhones::of(runtime);
  std::string text;
  // What holds an unpaused driving phone's moves back.
  if (phones.driving && phones.stage != DrivingStage::Paused) {
    // Any other hold value adds no line, and the text stays empty so far.
    const PointerHold hold = ServerCursorSelect::state(runtime).pointerHold;
    if (hold == PointerHold::LocalMouse)
      text = "Your mouse has the pointer: the phone takes it back when it turns";
    else if (hold == PointerHold::PhoneAtRest)
      text = "The phone lies still: turn it to move the pointer";
  }
  // A single phone needs no list; what is returned is the hold line alone, or nothing.
  if (phones.players.size() < 2) return text;
  // The line break is added only when a hold line stands above.
  text += text.empty() ? "Also connected: " : "\nAlso connected: ";
  bool first = true;
  for (const Ref<GameObject>& player : phones.players) {
    // The driving phone is left out: if A drives while B and C are connected, the list reads "B,
    // C". If none drives, all of them are listed.
    if (player.get() == phones.driving.get()) continue;
    text += (first ? "" : ", ") + phone_label(runtime, *player);
    first = false;
  }
  return text;
}

}  // namespace tiltaim
