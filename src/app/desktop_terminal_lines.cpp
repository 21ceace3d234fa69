#include "app/desktop_terminal_lines.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/app_services.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/qr_code.h"
#include "core/web_page.h"
#include "pc_ui/phone_label.h"

namespace tiltaim {

std::string DesktopTerminalLines::StartLine() {
  const AppServices* app = platform().app;
  const NetworkLayer* network = platform().network;
  const std::string name = app ? app->device_name() : std::string("this computer");
  const std::vector<std::string> addresses =
      app ? app->local_addresses() : std::vector<std::string>();
  const std::string port =
      "port " + std::to_string(network ? network->server_port() : 0) + " (UDP)";
  std::string line = "Desktop \"" + name + "\" ready on ";
  if (addresses.empty())
    return line + port +
           ", but this computer is on no local network: join the Wi-Fi network your phone uses";
  for (size_t i = 0; i < addresses.size(); ++i) line += (i ? ", " : "") + addresses[i];
  line += ", " + port + ": on the phone, open tiltaim on the same Wi-Fi network and tap \"" + name +
          "\"";
  return line + WebPageLines(addresses);
}

std::string DesktopTerminalLines::WebPageLines(const std::vector<std::string>& addresses) {
  const AppServices* app = platform().app;
  const std::optional<WebPage> page = app ? app->web_page() : std::nullopt;
  if (!page || addresses.empty()) return {};
  const std::string address = web_page_address(addresses.front(), page->port);
  std::string lines = "\nWithout the app: open " + address + " in the phone's browser";
  for (size_t i = 1; i < addresses.size(); ++i) {
    lines += i == 1 ? " (or " : ", ";
    lines += web_page_address(addresses[i], page->port);
    if (i + 1 == addresses.size()) lines += ')';
  }
  // A build without a QR encoder (Windows has no libqrencode) shows the addresses alone.
  std::optional<QrCode> code;
  if (const QrEncoder* encoder = platform().qr_encoder)
    if (Result<QrCode> made = encoder->encode(address)) code = std::move(*made);
  if (code) lines += ", or scan the code below";
  lines +=
      ". The browser warns once about this computer's own certificate; it is the one whose "
      "fingerprint starts " +
      short_fingerprint(page->certificate_fingerprint);
  if (code) {
    lines += '\n';
    lines += qr_terminal_text(*code);
  }
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return lines;
}

void DesktopTerminalLines::update(Runtime& runtime) {
  const NetworkLayer* network = platform().network;
  if (!network) return;
  const bool serving = network->is_server();
  if (serving && !serving_) log_notice(StartLine());
  serving_ = serving;
  follow_pairing(*network);
  follow_phones(runtime);
}

void DesktopTerminalLines::follow_pairing(const NetworkLayer& network) {
  const std::optional<PairingRequest> request = network.pairing_request();
  const std::uint64_t timeouts = network.stats().pairing_timed_out;
  if (pairing_ && (!request || request->connection != pairing_->connection)) {
    const std::string phone =
        "phone \"" + pairing_->name + "\" (" + short_fingerprint(pairing_->fingerprint) + ")";
    const auto& slots = network.connection_slots();
    const bool admitted = std::any_of(slots.begin(), slots.end(), [&](const auto& slot) {
      return slot && slot->id == pairing_->connection;
    });
    if (admitted)
      log_notice("Paired with " + phone + ": it connects without asking from now on");
    else if (timeouts > pairing_timeouts_)
      log_notice("The pairing request of " + phone + " timed out: nobody answered it");
    else
      log_notice("The pairing request of " + phone + " ended: refused, or the phone went away");
  }
  pairing_ = request;
  pairing_timeouts_ = timeouts;
}

void DesktopTerminalLines::follow_phones(Runtime& runtime) {
  const DesktopPhones now = DesktopPhones::of(runtime);
  const GameObject* driving = now.driving.get();
  const auto was_known = [&](const GameObject* player) {
    return std::any_of(phones_.begin(), phones_.end(),
                       [&](const Known& k) { return k.player && k.key == player; });
  };
  const auto is_connected = [&](const Known& known) {
    return known.player &&
           std::any_of(now.players.begin(), now.players.end(),
                       [&](const Ref<GameObject>& p) { return p.get() == known.key; });
  };
  for (const Known& known : phones_)
    if (!is_connected(known))
      log_notice(known.label + " left" + (now.players.empty() ? "; no phone connected" : ""));

  const std::string driver = driving ? phone_label(runtime, *driving) : std::string();
  for (const Ref<GameObject>& player : now.players)
    if (!was_known(player.get()))
      log_notice(phone_label(runtime, *player) + " connected" +
                 (player.get() == driving ? " and drives the pointer" : ""));
  // A phone already connected that takes the pointer (the driving one left, or it was handed
  // over); a new phone that drives said so above. A known phone never shares its address with
  // the last driver unless it is that driver.
  const bool new_driver = driving != driving_ || !was_known(driving);
  if (driving && new_driver && was_known(driving)) log_notice(driver + " drives the pointer now");

  if (new_driver) aiming_said_ = false;
  if (driving && !new_driver && now.stage != stage_) {
    if (now.stage == DrivingStage::Paused)
      log_notice(driver + " paused: it does not move the pointer until play is pressed");
    else if (stage_ == DrivingStage::Paused)
      log_notice(driver + " resumed: it moves the pointer again");
  }
  if (now.stage == DrivingStage::Aiming && !aiming_said_) {
    log_notice(driver + " is aiming: the pointer follows it");
    aiming_said_ = true;
  }

  phones_.clear();
  for (const Ref<GameObject>& player : now.players)
    phones_.push_back({player, player.get(), phone_label(runtime, *player)});
  driving_ = driving;
  stage_ = now.stage;
}

}  // namespace tiltaim
