#pragma once
// Restarts discovery and reconnects the phone to the remembered desktop when the scene that
// holds it starts (the lobby, where a phone returns whenever its client stops), and tries again
// by itself when a connection to it ends for a passing reason.
//
// Trying again: a connection attempt or connection that ends while the phone still remembers
// its desktop (the user did not leave on purpose, which forgets it) is looked at for why it
// ended (NetworkLayer::last_client_stop). A passing reason (no answer, the connection lost or
// closed during its handshake, the desktop full or busy with another pairing) schedules another
// try after a pause that grows with each failure in a row (connection/rejoin_backoff.h); any
// other reason (the desktop's user refused, another version, a desktop showing another key, the
// desktop closing the connection) is not tried again by itself. The lobby's status line says
// why the connection ended and, while a try is scheduled, when it comes; it keeps saying it
// until the user connects again.
//
// With the phone preference "AutoRejoin" at 1 (its default; 0 turns it off) the phone also
// rejoins by itself: while it waits in the lobby with a remembered desktop and no connection,
// an announcement heard from that desktop's address starts a connection at once (taking a
// scheduled try early, or after a reason that is not retried, such as the desktop closing the
// connection as it quit), but only when it carries the key of a desktop this phone paired with
// ("[paired]" in the list) and the key that desktop proved when the phone was last joined to
// it: a device that took the address, or one posing as the desktop, is not joined without the
// user. Every failed attempt restarts listening, so only announcements heard after it count.
// A desktop that quit and starts again, or that stopped answering for a while, so gets its
// phone back by itself.

#include <string>

#include "connection/rejoin_backoff.h"
#include "core/component.h"
#include "core/discovery.h"
#include "core/handle.h"
#include "core/net/client_stop_reason.h"

namespace tiltaim {

class Text;

class NetworkReConnect : public Component {
  TILTAIM_COMPONENT(NetworkReConnect)

 public:
  // Phone preference (integer, default 1): 1 rejoins the remembered desktop when it announces
  // itself again with the key it proved; 0 leaves that to the user. Rejoining is safe by
  // default because only that key is rejoined.
  static constexpr const char* kAutoRejoinKey = "AutoRejoin";

  // The lobby's status line; empty while there is nothing to say. May be unset.
  Ref<Text> _statusText;

  // Whether a try is scheduled, and in how many seconds (real time) it comes.
  bool retry_scheduled() const { return backoff_.scheduled(); }
  double retry_in_s() const;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  // The phone's client was running at the previous update and is not any more.
  void client_stopped(ClientStopReason reason);
  void connect(const std::string& address);
  void show(std::string text);
  // The seconds until the scheduled try, rounded up, as text for the user.
  std::string whole_seconds_left() const;
  double now_s() const;

  // The client was running (connecting or connected) at the last update.
  bool was_client_ = false;
  // The announcements heard before a failed attempt; reads as absent once listening restarted.
  Ref<const AnnouncementTable> stale_table_;
  RejoinBackoff backoff_;
  // The address the scheduled try goes to.
  std::string retry_address_;
  // Why the status line says the phone is back in the lobby: why the last connection or attempt
  // ended, or, while tries after a desktop went away find nobody, that it went away. None once
  // the user acted since.
  ClientStopReason shown_reason_ = ClientStopReason::None;
};

}  // namespace tiltaim
