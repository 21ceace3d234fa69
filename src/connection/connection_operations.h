#pragma once

namespace tiltaim {

// Registers the connection subsystem's script operations:
//   "PersonalNetworkManager.Connect ADDRESS", ".ManualDisconnect", ".StopBroadcast" (class-level);
//   "UINetworkScrollView.ButtonConnectToSelected", "UINetworkScrollView.RefreshNetworkList",
//   "UINetworkButton.ButtonConnect" (on the first active instance);
//   "Pairing.Accept [CODE|FINGERPRINT]", "Pairing.Refuse [CODE|FINGERPRINT]" (the waiting
//   pairing request; with an argument, only when it has that code or fingerprint).
void register_connection_operations();

}  // namespace tiltaim
