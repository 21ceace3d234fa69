#include "connection/network_re_connect.h"

#include <string>

#include "connection/personal_network_manager.h"

namespace tiltaim {

void NetworkReConnect::on_start() {
  // Before the manager has started (the first lobby of the process) this ends without effect.
  start_routine(PersonalNetworkManager::CheckBroadcast(true));
  // A copy: Connect writes the remembered address it is given.
  const std::string address = PersonalNetworkManager::lastConnectionIp;
  if (!address.empty()) PersonalNetworkManager::Connect(address);
}

}  // namespace tiltaim
