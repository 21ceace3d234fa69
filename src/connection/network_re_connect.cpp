#include "connection/network_re_connect.h"

#include <cmath>
#include <string>

#include "connection/personal_network_manager.h"
#include "connection/stop_reason_sentence.h"
#include "core/discovery.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

bool auto_rejoin() {
  // On by default: the phone only rejoins a desktop that proves the key it paired with.
  const Preferences* prefs = platform().prefs;
  return !prefs || prefs->get_int(NetworkReConnect::kAutoRejoinKey, 1) == 1;
}

// Whether the listener has heard the desktop at `address` ("host" or "host:port") since its
// table was last emptied, announcing the key of a desktop this phone paired with, and the very
// key that desktop proved when last joined (`key`; empty when none was proved yet). Anything
// else at that address (another desktop since, or a device posing as it) is not rejoined by
// itself. Announcements carry the sender's IPv4 address without a port.
bool heard_paired(const Discovery* discovery, const std::string& address, const std::string& key) {
  if (!discovery) return false;
  const Ref<const AnnouncementTable> table = discovery->table();
  if (!table) return false;
  const ReceivedAnnouncement* heard = table->find(address.substr(0, address.find(':')));
  return heard && heard->pairing == DesktopPairing::Paired &&
         (key.empty() || heard->identity_fingerprint == key);
}

}  // namespace

double NetworkReConnect::now_s() const {
  return game_object().runtime().time().unscaled_time_s;
}

double NetworkReConnect::retry_in_s() const {
  return backoff_.seconds_left(now_s()).value_or(0.0);
}

void NetworkReConnect::on_start() {
  // Before the manager has started (the first lobby of the process) this ends without effect.
  start_routine(PersonalNetworkManager::CheckBroadcast(PersonalNetworkManager::Reset::Force));
  // A copy: Connect writes the remembered address it is given.
  const std::string address =
      PersonalNetworkManager::state(game_object().runtime()).lastConnectionIp;
  if (address.empty()) return;
  // Back from a connection that ended without the user: say why while it connects again.
  if (const NetworkLayer* network = platform().network) {
    shown_reason_ = network->last_client_stop();
    show(stop_reason_sentence(shown_reason_));
  }
  connect(address);
}

void NetworkReConnect::connect(const std::string& address) {
  PersonalNetworkManager::Connect(address);
  const NetworkLayer* network = platform().network;
  was_client_ = network && network->is_client();
}

void NetworkReConnect::show(std::string text) {
  if (Text* status = _statusText.get()) status->text = std::move(text);
}

std::string NetworkReConnect::whole_seconds_left() const {
  return std::to_string(static_cast<int>(std::ceil(retry_in_s())));
}

void NetworkReConnect::client_stopped(ClientStopReason reason) {
  const PersonalNetworkManager::State& manager =
      PersonalNetworkManager::state(game_object().runtime());
  // A confirmed disconnect forgets the desktop: the user left, nothing is tried again.
  if (manager.lastConnectionIp.empty() || reason == ClientStopReason::Stopped) {
    shown_reason_ = ClientStopReason::None;
    backoff_.cancel();
    show({});
    return;
  }
  // Nobody answering a try made after the desktop went away is the same news: the line keeps
  // saying that it went away rather than only that it does not answer.
  const bool gone = shown_reason_ == ClientStopReason::ServerClosed ||
                    shown_reason_ == ClientStopReason::ConnectionLost;
  if (!(gone && reason == ClientStopReason::ConnectFailed)) shown_reason_ = reason;
  const std::string sentence = stop_reason_sentence(shown_reason_);
  if (!is_passing(reason)) {
    backoff_.cancel();
    show(sentence);
    return;
  }
  if (retry_address_ != manager.lastConnectionIp) backoff_.cancel();
  retry_address_ = manager.lastConnectionIp;
  backoff_.failed(now_s());
  log_warning("could not join the desktop at " + retry_address_ + " (" +
              std::string(client_stop_reason_text(reason)) + "): trying again in " +
              whole_seconds_left() + " s");
}

void NetworkReConnect::on_update() {
  const PersonalNetworkManager::State& manager =
      PersonalNetworkManager::state(game_object().runtime());
  if (manager.ServerDesign) return;
  const NetworkLayer* network = platform().network;
  if (!network) return;
  if (network->is_client()) {
    // A connection this component did not start is the user's next action (a tap on a
    // desktop): why the one before failed is old news.
    if (!was_client_) {
      shown_reason_ = ClientStopReason::None;
      show({});
    }
    was_client_ = true;
    return;
  }
  if (was_client_) {
    was_client_ = false;
    client_stopped(network->last_client_stop());
    if (auto_rejoin()) {
      // Only announcements heard after the failure count: the restart replaces the table a
      // frame later, and until then the old one must not.
      stale_table_ =
          manager.discovery ? manager.discovery->table() : Ref<const AnnouncementTable>();
      start_routine(PersonalNetworkManager::CheckBroadcast(PersonalNetworkManager::Reset::Force));
    }
  }

  const std::string address = manager.lastConnectionIp;
  // AutoRejoin: the remembered desktop announced itself again, with the key it proved.
  const bool heard = auto_rejoin() && !stale_table_ && !address.empty() &&
                     heard_paired(manager.discovery, address, manager.lastConnectionKey);
  if (backoff_.scheduled()) {
    // The user left on purpose, or picked another desktop, since the try was scheduled.
    if (address.empty() || address != retry_address_) {
      backoff_.cancel();
      show({});
      return;
    }
    if (backoff_.due(now_s()) || heard) {
      backoff_.take();
      show(stop_reason_sentence(shown_reason_) + "\nTrying again now...");
      connect(address);
      return;
    }
    show(stop_reason_sentence(shown_reason_) + "\nTrying again in " + whole_seconds_left() +
         " s...");
    return;
  }
  if (heard) connect(address);
}

}  // namespace tiltaim
