#pragma once
// LAN discovery, installed as `platform().discovery`: a desktop announces itself by broadcast
// and a phone listens, keeping a table of the desktops it has heard. Everything happens on the
// main thread: poll(), called once per frame, reads every pending announcement without blocking
// and sends this side's announcement when its interval has passed. No call blocks.
//
// Life cycle: initialise() starts a new, empty table; start_as_broadcaster() or
// start_as_listener() then runs in one mode; stop() ends it and removes the table. While stopped
// or before the first initialise() there is no table at all (table() reads as absent).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/handle.h"
#include "core/result.h"

namespace tiltaim {

// What the table keeps of one sender.
struct ReceivedAnnouncement {
  // The sender's IPv4 address as text ("192.168.1.20"): shown to users and given to connect
  // unchanged.
  std::string address;
  // The data bytes of the latest announcement heard from that address (the device name as
  // UTF-16LE, see core/utf16.h). Never longer than the backend's data limit.
  std::vector<std::uint8_t> data;
};

// The received-announcements table: one entry per sender address, in the order the senders were
// first heard since the table was made. A later announcement from a known address replaces its
// data in place and keeps its position.
// NOTE: a table lives from initialise() to the next initialise() or stop(); hold it through the
// Ref that Discovery::table() returns, which then reads as absent instead of dangling.
class AnnouncementTable : public Trackable {
 public:
  // At most `capacity` senders are kept, so a flood of forged source addresses cannot grow the
  // table without bound; further new senders are refused while known ones still update.
  explicit AnnouncementTable(std::size_t capacity) : capacity_(capacity) {}

  enum class Record { Added, Updated, Full };

  Record record(std::string_view address, std::span<const std::uint8_t> data) {
    for (auto& entry : entries_) {
      if (entry.address == address) {
        entry.data.assign(data.begin(), data.end());
        return Record::Updated;
      }
    }
    if (entries_.size() >= capacity_) return Record::Full;
    entries_.push_back({std::string(address), {data.begin(), data.end()}});
    return Record::Added;
  }

  const ReceivedAnnouncement* find(std::string_view address) const {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(),
                     [&](const ReceivedAnnouncement& e) { return e.address == address; });
    return it == entries_.end() ? nullptr : &*it;
  }

  // NOTE: references into the entries stay valid only until the next poll() of the discovery.
  const std::vector<ReceivedAnnouncement>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<ReceivedAnnouncement> entries_;
};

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
