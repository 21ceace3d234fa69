/*
 * Takes a destroyed networked object out of its layer's tables.
 */
#include "core/net/network_identity.h"

#include "core/net/network.h"

namespace tiltaim {

void NetworkIdentity::on_destroy() {
  if (layer_) layer_->forget_identity(*this);
}

}  // namespace tiltaim
