/*
 * Each update reads the computer's name and the driving and paused flags of this phone's own
 * cursor. Two setters compare them with what is already shown, so widgets and log are touched only
 * on a change. ButtonTakeOver works the other way: it sends a request and changes no widget, and
 * the badge follows once the cursor's DrivesPointer does.
 */
#include "phone_ui/ui_phone_status.h"

#include "connection/personal_network_manager.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

// The computer's name as it introduced itself in the handshake, else its address.
std::string desktop_name(Runtime& runtime) {
  // An identity with an empty name falls through to the last address; when that is empty too,
  // show_name writes "Not connected".
  if (const NetworkLayer* network = platform().network)
    if (const auto& identity = network->server_identity(); identity && !identity->name.empty())
      return identity->name;
  return PersonalNetworkManager::state(runtime).lastConnectionIp;
}

}  // namespace

void UIPhoneStatus::on_update() {
  Runtime& runtime = game_object().runtime();
  const ClientCursor* own = ClientCursor::InstanceLocal();
  show_name(desktop_name(runtime));
  if (!own) {
    show(Driving::NotConnected, false);
    return;
  }
  show(own->DrivesPointer ? Driving::Drives : Driving::AnotherDrives, own->PausedFromDesktop);
}

void UIPhoneStatus::show_name(const std::string& name) {
  // named_ lets the first call through: name_ starts empty, so an empty first name would otherwise
  // count as shown and its text would never be set.
  if (named_ && name == name_) return;
  named_ = true;
  name_ = name;
  if (Text* text = _desktopName.get())
    text->text = name.empty() ? "Not connected" : "Connected to " + name;
}

void UIPhoneStatus::show(Driving driving, bool paused) {
  // As in show_name, the first call must pass, since NotConnected without a pause equals the
  // fields' initial values.
  if (shown_ && driving == driving_ && paused == paused_) return;
  shown_ = true;
  driving_ = driving;
  paused_ = paused;
  const char* caption = "Connecting...";
  Colour colour = _colourAnotherDrives;
  switch (driving) {
    case Driving::NotConnected:
      break;
    case Driving::Drives:
      // Paused, the pointer is this phone's but does not move: the badge says so quietly, the
      // sign says why.
      caption = paused ? "This phone has the pointer, paused" : "This phone drives the pointer";
      colour = paused ? _colourPaused : _colourDrives;
      break;
    case Driving::AnotherDrives:
      caption = "Another phone drives: tap to take over";
      break;
  }
  if (Text* text = _drivingText.get()) text->text = caption;
  if (Image* badge = _drivingBadge.get()) badge->colour = colour;
  if (GameObject* sign = _pausedSign.get()) sign->set_active(paused);
  // Logged as it changes, from the first word the desktop gave on it.
  if (driving != Driving::NotConnected && driving != logged_driving_) {
    // NotConnected never gets here, so Drives, NotConnected, Drives logs a single line.
    logged_driving_ = driving;
    log_info(driving == Driving::Drives ? "this phone drives the pointer"
                                        : "another phone drives the pointer");
  }
  if (paused != logged_paused_) {
    logged_paused_ = paused;
    log_info(paused ? "paused from the computer" : "the computer no longer pauses this phone");
  }
}

void UIPhoneStatus::ButtonTakeOver() {
  ClientCursor* own = ClientCursor::InstanceLocal();
  if (!own || own->DrivesPointer) return;
  own->CmdRequestDrive();
  log_info("asked the computer for the pointer");
}

}  // namespace tiltaim
