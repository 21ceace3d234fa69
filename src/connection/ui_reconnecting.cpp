/*
 * Shows the banner while the network layer reports a resuming client and hides it otherwise, also
 * when there is no layer.
 */
#include "connection/ui_reconnecting.h"

#include "core/net/network.h"
#include "core/platform.h"

namespace tiltaim {

void UIReconnecting::on_update() {
  GameObject* banner = _banner.get();
  if (!banner) return;
  const NetworkLayer* network = platform().network;
  const bool reconnecting = network && network->is_client_resuming();
  if (banner->active_self() != reconnecting) banner->set_active(reconnecting);
}

}  // namespace tiltaim
