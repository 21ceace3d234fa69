#pragma once
// Restarts discovery and reconnects the phone to the remembered desktop when the scene that
// holds it starts (the lobby, where a phone returns whenever its client stops).
//
// With the phone preference "AutoRejoin" set to 1 it also rejoins by itself: while the phone
// waits in the lobby with a remembered desktop (the user did not leave on purpose, which clears
// it) and no connection, an announcement heard from that desktop's address starts a connection,
// but only when it carries the key of a desktop this phone paired with ("[paired]" in the list)
// and the key that desktop proved when the phone was last joined to it: a device that took the
// address, or one posing as the desktop, is not joined without the user.
// An attempt that fails restarts listening, so the next attempt waits for the desktop to announce
// itself again instead of retrying in a loop. The default 0 keeps the one reconnection at the
// scene's start.

#include "core/component.h"
#include "core/discovery.h"
#include "core/handle.h"

namespace tiltaim {

class NetworkReConnect : public Component {
  TILTAIM_COMPONENT(NetworkReConnect)

 public:
  // Phone preference (integer, default 0): 1 rejoins the remembered desktop when it announces
  // itself again.
  static constexpr const char* kAutoRejoinKey = "AutoRejoin";

 protected:
  void on_start() override;
  void on_update() override;

 private:
  // A connection this component started and has not yet seen end.
  bool attempting_ = false;
  // The announcements heard before a failed attempt; reads as absent once listening restarted.
  Ref<const AnnouncementTable> stale_table_;
};

}  // namespace tiltaim
