#include "connection/network_re_connect.h"

#include <string>

#include "connection/personal_network_manager.h"
#include "core/discovery.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/preferences.h"

namespace tiltaim {
namespace {

bool auto_rejoin() {
  const Preferences* prefs = platform().prefs;
  return prefs && prefs->get_int(NetworkReConnect::kAutoRejoinKey, 0) == 1;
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

void NetworkReConnect::on_start() {
  // Before the manager has started (the first lobby of the process) this ends without effect.
  start_routine(PersonalNetworkManager::CheckBroadcast(PersonalNetworkManager::Reset::Force));
  // A copy: Connect writes the remembered address it is given.
  const std::string address =
      PersonalNetworkManager::state(game_object().runtime()).lastConnectionIp;
  if (address.empty()) return;
  PersonalNetworkManager::Connect(address);
  attempting_ = true;
}

void NetworkReConnect::on_update() {
  const PersonalNetworkManager::State& manager =
      PersonalNetworkManager::state(game_object().runtime());
  if (manager.ServerDesign || !auto_rejoin()) return;
  const NetworkLayer* network = platform().network;
  if (!network || network->active()) return;
  const Discovery* discovery = manager.discovery;
  if (attempting_) {
    // The attempt failed (a success leaves the lobby): forget what was heard before it. The
    // restart replaces the table a frame later; until then the old one must not count.
    attempting_ = false;
    stale_table_ = discovery ? discovery->table() : Ref<const AnnouncementTable>();
    start_routine(PersonalNetworkManager::CheckBroadcast(PersonalNetworkManager::Reset::Force));
    return;
  }
  if (stale_table_) return;
  const std::string address = manager.lastConnectionIp;
  if (address.empty() || !heard_paired(discovery, address, manager.lastConnectionKey)) return;
  PersonalNetworkManager::Connect(address);
  attempting_ = true;
}

}  // namespace tiltaim
