#pragma once
// How the desktop names a connected phone to its user, in its window and on its terminal alike:
// the name the phone gave itself, as the pairing dialog shows it, with its fingerprint's first
// digits where another connected phone has the same name (core/net/phone_label.h); a phone that
// gave no name is "Phone N (HOST)", N its place among the connected phones in connection order
// and HOST the address it connects from. Every text that names a phone asks here, so that one
// name is shown everywhere.

#include <string>

namespace tiltaim {

class GameObject;
class Runtime;

// `player` is a registered player object of `runtime`; another object is named "Phone".
std::string phone_label(Runtime& runtime, const GameObject& player);

}  // namespace tiltaim
