#pragma once
// The phone's received-announcements table: one entry per sender address, in the order the
// senders were first heard since the table was made, except that every address announcing the
// key of a desktop this phone paired with shares that desktop's one entry. A later announcement
// from a known address replaces its data in place and keeps its position.
//
// Anyone on the LAN can announce, from any forged source address, so the table must not be
// something a flood can fill for good:
// - an entry expires `lifetime_s` after its last announcement, so a sender that stopped is gone
//   a few announcement intervals later;
// - when the table is full a new sender still gets in, in the place of the entry that matters
//   least: first one heard only once, then the one heard longest ago. A desktop that keeps
//   announcing is heard again and again and outlasts a flood of one-shot forgeries;
// - a desktop this phone paired with is never pushed out by a newcomer, and copies of its key
//   cannot take more than its one entry: since the key in an announcement is only a claim (the
//   handshake is what proves it), the entry lists up to `max_addresses_per_key` addresses that
//   announce that key, to be tried in turn. The one heard first of them (announcing longest
//   without a pause) leads the entry and is never pushed out by another address with the key;
//   the others give way to newcomers as entries do.
// Under a sustained flood of forgers that each keep announcing, an unpaired desktop may still be
// pushed out between its announcements, and so may a paired desktop's address that does not
// lead its entry: pairing, and the handshake that proves the key, are what hold then.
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
  // unchanged. In an entry of a paired key: the address that leads it, to be tried first.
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
  // In an entry of a paired key: the other addresses announcing that key, heard first first, to
  // be tried after `address` (their own announcements are what find() gives). Empty otherwise.
  std::vector<std::string> other_addresses;
};

// Says how an announcement stands with the phone's pairings; asked on every announcement, so a
// pairing made or forgotten shows with the desktop's next one.
using PairingCheck = std::function<DesktopPairing(const ReceivedAnnouncement&)>;

struct AnnouncementTableConfig {
  std::size_t capacity = 64;  // entries kept at once
  // Addresses kept at once in the entry of one paired key (at least 1). A desktop with several
  // network interfaces may be heard from a few; forgeries that copy its key fill the rest.
  std::size_t max_addresses_per_key = 4;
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
    Replaced,  // a new sender in the place of another (the table, or its key's entry, was full)
    Updated,   // a known sender
    Full,      // a new sender refused: every entry is a paired desktop's (or its key's entry
               // holds only the address that leads it)
  };

  // One announcement from `address` heard at `now_s` (monotonic seconds).
  Record record(std::string_view address, std::span<const std::uint8_t> data,
                std::string_view identity_fingerprint = {}, double now_s = 0);
  // Removes the senders not heard for longer than the lifetime; returns how many went.
  std::size_t expire(double now_s);

  void set_pairing_check(PairingCheck check) { config_.pairing_check = std::move(check); }

  // What `address` announced last (its own name, key and standing, whether or not it leads an
  // entry), or nullptr when it is not in the table.
  const ReceivedAnnouncement* find(std::string_view address) const;
  // The entry of a paired key, or nullptr.
  const ReceivedAnnouncement* find_paired(std::string_view identity_fingerprint) const;

  // What a list shows: one per unpaired sender address, one per paired key.
  // NOTE: references into the entries stay valid only until the next poll() of the discovery.
  const std::vector<ReceivedAnnouncement>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return config_.capacity; }
  double lifetime_s() const { return config_.lifetime_s; }

  // Changes whenever what a list of the entries would show changes (an entry added, removed,
  // renamed, with another key, pairing or list of addresses), not when a known sender merely
  // announces again. Unique across tables, so a new table never reads as one already shown.
  std::uint64_t revision() const { return revision_; }

 private:
  DesktopPairing pairing_of(const ReceivedAnnouncement& sender) const;
  // Whether a sender shares the one entry of its paired key.
  static bool grouped(const ReceivedAnnouncement& sender);
  std::size_t entry_count() const;
  // Drops senders until every paired key's entry and the table are within their limits, never
  // the address that leads a key's entry, and `newcomer` (an address) only when nothing else
  // may go. Returns whether anyone was dropped, and whether that was the newcomer.
  struct Dropped {
    bool any = false;
    bool newcomer = false;
  };
  Dropped enforce_limits(std::string_view newcomer);
  // Rebuilds entries_ from senders_ and moves the revision on when what they show changed.
  void rebuild();
  void changed();

  AnnouncementTableConfig config_;
  std::vector<ReceivedAnnouncement> senders_;  // one per address, in first-heard order
  std::vector<ReceivedAnnouncement> entries_;  // what a list shows, made from senders_
  // rebuild()'s scratch, kept for its buffers: the sender leading each entry, the entry of
  // each sender, the other addresses of the entry being written.
  std::vector<std::size_t> leaders_;
  std::vector<std::size_t> entry_of_;
  std::vector<const std::string*> others_;
  std::uint64_t revision_ = 0;
};

}  // namespace tiltaim
