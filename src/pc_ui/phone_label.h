#pragma once
// How the desktop names a connected phone to its user, in its window and on its terminal alike:
// "Phone N (HOST)", N its place among the connected phones in connection order (so two phones
// behind one address are still told apart) and HOST the address it connects from. Every text
// that names a phone asks here, so that one name is shown everywhere.

#include <string>

namespace tiltaim {

class GameObject;
class Runtime;

// `player` is a registered player object of `runtime`; another object is named "Phone".
std::string phone_label(Runtime& runtime, const GameObject& player);

}  // namespace tiltaim
