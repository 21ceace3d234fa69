#pragma once

namespace tiltaim {

// Registers the connection subsystem's script operations:
//   "PersonalNetworkManager.Connect ADDRESS", ".ManualDisconnect", ".StopBroadcast" (class-level);
//   "UINetworkScrollView.ButtonConnectToSelected", "UINetworkScrollView.RefreshNetworkList",
//   "UINetworkButton.ButtonConnect" (on the first active instance).
void register_connection_operations();

}  // namespace tiltaim
