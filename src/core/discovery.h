#pragma once
// LAN discovery, installed as `platform().discovery`: a desktop announces itself by broadcast
// and a phone listens, keeping a table of the desktops it has heard. Everything happens on the
// main thread: poll(), called once per frame, reads every pending announcement without blocking
// and sends this side's announcement when its interval has passed. No call blocks.
//
// Life cycle: initialise() starts a new, empty table; start_as_broadcaster() or
// start_as_listener() then runs in one mode; stop() ends it and removes the table. While stopped
// or before the first initialise() there is no table at all (table() reads as absent). A
// listener's entries expire a few announcement intervals after the sender's last announcement.

#include <cstdint>
#include <string>
#include <vector>

#include "core/announcement_table.h"
#include "core/handle.h"
#include "core/result.h"

namespace tiltaim {

enum class DiscoveryMode { Stopped, Broadcaster, Listener };

class Discovery {
 public:
  virtual ~Discovery() = default;

  // The key placed in every announcement; listeners ignore announcements with another key.
  virtual void set_key(std::int32_t key) = 0;
  virtual std::int32_t key() const = 0;
  // The bytes announced (callers set the device name with encode_utf16le). A change while
  // broadcasting goes out with the next announcement.
  virtual void set_data(std::vector<std::uint8_t> data) = 0;
  virtual const std::vector<std::uint8_t>& data() const = 0;
  // The fingerprint of this device's long-term key (core/net/fingerprint.h), announced beside
  // the data so that a phone can tell a desktop it paired with; empty (default): none. Not a
  // secret: the key cannot be found from it, and the handshake still proves the key itself.
  // Text that is not a fingerprint (64 hexadecimal digits) is an error, and none is announced.
  virtual VoidResult set_identity_fingerprint(std::string fingerprint) = 0;
  virtual const std::string& identity_fingerprint() const = 0;
  // How a listener's table marks and protects desktops this phone paired with (see
  // core/announcement_table.h); takes effect at once, on the current table too.
  virtual void set_pairing_check(PairingCheck check) = 0;

  // Starts a new, empty table; the previous one (if any) is gone. Fails while running: stop()
  // first.
  virtual VoidResult initialise() = 0;
  // Start announcing, or listening. Both need initialise() first and fail while running; a
  // failure (port in use, no socket, bad settings) says what to do and leaves the discovery
  // stopped, its table intact. The caller decides where to say it.
  virtual VoidResult start_as_broadcaster() = 0;
  virtual VoidResult start_as_listener() = 0;
  // Closes the socket and removes the table. Harmless when already stopped.
  virtual void stop() = 0;

  virtual DiscoveryMode mode() const = 0;
  bool running() const { return mode() != DiscoveryMode::Stopped; }

  // The received-announcements table, absent while stopped or never initialised. A broadcaster
  // has one too; it stays empty.
  virtual Ref<const AnnouncementTable> table() const = 0;

  // Once per frame, main thread: receive what is pending, announce when due. Does nothing while
  // stopped.
  virtual void poll() = 0;
};

}  // namespace tiltaim
