#pragma once
// The connection guide's states, in declaration order; each but None has its own help panel.

#include <string_view>

namespace tiltaim {

enum class TutorialState {
  NoNetwork,             // nothing heard and no local-area network (mobile data at most)
  LookingForServer,      // discovery not ready, or on a local-area network with nothing heard
  ServerFound,           // at least one desktop heard and no connection running
  ConnectionInProgress,  // phone: the client has been started
  Connected,             // desktop: at least one phone holds a connection slot
  WaitingForAccept,      // phone: the desktop asks its user to pair with this phone (code shown)
  None                   // at creation, before the first evaluation; shows no panel
};

// The state's name as written above, for the log.
constexpr std::string_view tutorial_state_name(TutorialState state) {
  switch (state) {
    case TutorialState::NoNetwork:
      return "NoNetwork";
    case TutorialState::LookingForServer:
      return "LookingForServer";
    case TutorialState::ServerFound:
      return "ServerFound";
    case TutorialState::ConnectionInProgress:
      return "ConnectionInProgress";
    case TutorialState::Connected:
      return "Connected";
    case TutorialState::WaitingForAccept:
      return "WaitingForAccept";
    case TutorialState::None:
      return "None";
  }
  return "None";
}

}  // namespace tiltaim
