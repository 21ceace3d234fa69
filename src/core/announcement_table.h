#pragma once
// The phone's received-announcements table: one entry per sender address, in the order the
// senders were first heard since the table was made. A later announcement from a known address
// replaces its data in place and keeps its position.
//
// Anyone on the LAN can announce, from any forged source address, so the table must not be
// something a flood can fill for good:
// - an entry expires `lifetime_s` after its last announcement, so a sender that stopped is gone
//   a few announcement intervals later;
// - when the table is full a new sender still gets in, in the place of the entry that matters
//   least: first one heard only once, then the one heard longest ago. A desktop that keeps
//   announcing is heard again and again and outlasts a flood of one-shot forgeries;
// - a desktop this phone paired with is never pushed out by a newcomer. Since the key in an
//   announcement is only a claim (the handshake is what proves it), only one entry per paired
//   key is protected: the one that has been announcing it longest (announcements count at most
//   once per count interval), so forgeries that copy a paired key can neither pin the table nor,
//   in a burst, take the place of the desktop that has been announcing all along.
// Under a sustained flood of forgers that each keep announcing, an unpaired desktop may still be
// pushed out between its announcements: pairing is what holds then.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/handle.h"

namespace tiltaim {

// How a heard desktop stands with this phone's pairings.
enum class DesktopPairing {
  Unpaired,     // not a desktop this phone paired with
  Paired,       // announces the key of a desktop this phone paired with
  NotVerified,  // has the name of a paired desktop but announces another key, or none
};

// What the table keeps of one sender.
struct ReceivedAnnouncement {
  // The sender's IPv4 address as text ("192.168.1.20"): shown to users and given to connect
  // unchanged.
  std::string address;
  // The data bytes of the latest announcement heard from that address (the device name as
  // UTF-16LE, see core/utf16.h). Never longer than the backend's data limit.
  std::vector<std::uint8_t> data;
  // The fingerprint of the identity key the sender announced (core/net/fingerprint.h: 64 lowercase
  // hex digits); empty when it announced none.
  std::string identity_fingerprint;
  DesktopPairing pairing = DesktopPairing::Unpaired;
  // Monotonic seconds of the latest announcement, and how many were heard from this address
  // since its entry was made (at most one per count interval, from counted_at_s on).
  double last_heard_s = 0;
  double counted_at_s = 0;
  std::uint64_t times_heard = 0;
};

// Says how an announcement stands with the phone's pairings; asked on every announcement, so a
// pairing made or forgotten shows with the desktop's next one.
using PairingCheck = std::function<DesktopPairing(const ReceivedAnnouncement&)>;

struct AnnouncementTableConfig {
  std::size_t capacity = 64;  // senders kept at once
  // Seconds after its last announcement at which an entry is removed. Default: never (a table
  // fed by hand in tests).
  double lifetime_s = std::numeric_limits<double>::infinity();
  // Empty: every sender is Unpaired.
  PairingCheck pairing_check = nullptr;
  // Announcements from one sender closer together than this (seconds) count as one towards its
  // standing. Default 0: each counts.
  double count_interval_s = 0;
};

// NOTE: a table lives from initialise() to the next initialise() or stop() of its discovery;
// hold it through the Ref that Discovery::table() returns, which then reads as absent instead of
// dangling.
class AnnouncementTable : public Trackable {
 public:
  explicit AnnouncementTable(AnnouncementTableConfig config = {});
  explicit AnnouncementTable(std::size_t capacity);

  enum class Record {
    Added,     // a new sender, with room for it
    Replaced,  // a new sender in the place of another (the table was full)
    Updated,   // a known sender
    Full,      // a new sender refused: every entry is a protected paired desktop
  };

  // One announcement from `address` heard at `now_s` (monotonic seconds).
  Record record(std::string_view address, std::span<const std::uint8_t> data,
                std::string_view identity_fingerprint = {}, double now_s = 0);
  // Removes the entries not heard for longer than the lifetime; returns how many went.
  std::size_t expire(double now_s);

  void set_pairing_check(PairingCheck check) { config_.pairing_check = std::move(check); }

  const ReceivedAnnouncement* find(std::string_view address) const;

  // NOTE: references into the entries stay valid only until the next poll() of the discovery.
  const std::vector<ReceivedAnnouncement>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return config_.capacity; }
  double lifetime_s() const { return config_.lifetime_s; }

  // Changes whenever what a list of the entries would show changes (an entry added, removed,
  // renamed, with another key or pairing), not when a known sender merely announces again.
  // Unique across tables, so a new table never reads as one already shown.
  std::uint64_t revision() const { return revision_; }

 private:
  void changed();
  DesktopPairing pairing_of(const ReceivedAnnouncement& entry) const;
  // The index of the entry a new sender takes the place of, or size() when every entry is
  // protected.
  std::size_t victim() const;
  bool protected_entry(std::size_t index) const;

  AnnouncementTableConfig config_;
  std::vector<ReceivedAnnouncement> entries_;
  std::uint64_t revision_ = 0;
};

}  // namespace tiltaim
