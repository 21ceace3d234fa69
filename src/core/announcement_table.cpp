#include "core/announcement_table.h"

#include <algorithm>
#include <tuple>

namespace tiltaim {
namespace {

// Process-wide, so that revisions never repeat across tables (main thread only).
std::uint64_t next_revision() {
  static std::uint64_t last = 0;
  return ++last;
}

// Lower ranks give way first: heard once before heard again, then heard longest ago.
auto rank(const ReceivedAnnouncement& sender) {
  return std::make_tuple(sender.times_heard > 1, sender.last_heard_s);
}

}  // namespace

AnnouncementTable::AnnouncementTable(AnnouncementTableConfig config)
    : config_(std::move(config)), revision_(next_revision()) {}

AnnouncementTable::AnnouncementTable(std::size_t capacity)
    : AnnouncementTable(AnnouncementTableConfig{.capacity = capacity}) {}

void AnnouncementTable::changed() {
  revision_ = next_revision();
}

DesktopPairing AnnouncementTable::pairing_of(const ReceivedAnnouncement& sender) const {
  return config_.pairing_check ? config_.pairing_check(sender) : DesktopPairing::Unpaired;
}

bool AnnouncementTable::grouped(const ReceivedAnnouncement& sender) {
  return sender.pairing == DesktopPairing::Paired && !sender.identity_fingerprint.empty();
}

AnnouncementTable::Record AnnouncementTable::record(std::string_view address,
                                                    std::span<const std::uint8_t> data,
                                                    std::string_view identity_fingerprint,
                                                    double now_s) {
  const auto known =
      std::find_if(senders_.begin(), senders_.end(),
                   [&](const ReceivedAnnouncement& e) { return e.address == address; });
  if (known != senders_.end()) {
    ReceivedAnnouncement& sender = *known;
    bool shown_change = false;
    if (!std::equal(sender.data.begin(), sender.data.end(), data.begin(), data.end())) {
      sender.data.assign(data.begin(), data.end());
      shown_change = true;
    }
    if (sender.identity_fingerprint != identity_fingerprint) {
      sender.identity_fingerprint = std::string(identity_fingerprint);
      shown_change = true;
    }
    // Announcements closer together than the count interval count once, so a sender cannot
    // gain standing by announcing faster than a desktop does.
    if (now_s - sender.counted_at_s >= config_.count_interval_s) {
      ++sender.times_heard;
      sender.counted_at_s = now_s;
    }
    sender.last_heard_s = now_s;
    const DesktopPairing pairing = pairing_of(sender);
    if (pairing != sender.pairing) {
      sender.pairing = pairing;
      shown_change = true;
    }
    if (shown_change) {
      // A new key, or a pairing made or forgotten since, moves the sender into or out of a
      // key's entry.
      enforce_limits({});
      rebuild();
      return Record::Updated;
    }
    // Nothing a list shows changed: only the standing of the entry it leads (if any).
    for (ReceivedAnnouncement& entry : entries_) {
      if (entry.address != address) continue;
      entry.last_heard_s = sender.last_heard_s;
      entry.counted_at_s = sender.counted_at_s;
      entry.times_heard = sender.times_heard;
      break;
    }
    return Record::Updated;
  }

  ReceivedAnnouncement sender;
  sender.address = std::string(address);
  sender.data.assign(data.begin(), data.end());
  sender.identity_fingerprint = std::string(identity_fingerprint);
  sender.last_heard_s = now_s;
  sender.counted_at_s = now_s;
  sender.times_heard = 1;
  sender.pairing = pairing_of(sender);
  // Appended, so the newcomer goes last and first-heard order holds.
  senders_.push_back(std::move(sender));
  const Dropped dropped = enforce_limits(address);
  rebuild();
  if (dropped.newcomer) return Record::Full;
  return dropped.any ? Record::Replaced : Record::Added;
}

std::size_t AnnouncementTable::entry_count() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < senders_.size(); ++i) {
    const ReceivedAnnouncement& sender = senders_[i];
    if (!grouped(sender)) {
      ++count;
      continue;
    }
    // A key's entry counts at its first sender.
    const bool first = std::none_of(senders_.begin(), senders_.begin() + i, [&](const auto& e) {
      return grouped(e) && e.identity_fingerprint == sender.identity_fingerprint;
    });
    if (first) ++count;
  }
  return count;
}

AnnouncementTable::Dropped AnnouncementTable::enforce_limits(std::string_view newcomer) {
  Dropped dropped;
  const auto drop = [&](std::size_t index) {
    dropped.any = true;
    if (senders_[index].address == newcomer) dropped.newcomer = true;
    senders_.erase(senders_.begin() + static_cast<std::ptrdiff_t>(index));
  };
  // The lowest-ranked sender that `eligible` allows, preferring anyone to the newcomer.
  const auto lowest = [&](auto eligible) {
    std::size_t chosen = senders_.size();
    for (std::size_t i = 0; i < senders_.size(); ++i) {
      if (!eligible(i) || senders_[i].address == newcomer) continue;
      if (chosen == senders_.size() || rank(senders_[i]) < rank(senders_[chosen])) chosen = i;
    }
    if (chosen == senders_.size()) {
      for (std::size_t i = 0; i < senders_.size(); ++i)
        if (eligible(i) && senders_[i].address == newcomer) return i;
    }
    return chosen;
  };

  // Each paired key's entry: its first-heard address leads and stays; the others give way.
  const std::size_t per_key = std::max<std::size_t>(config_.max_addresses_per_key, 1);
  for (std::size_t i = 0; i < senders_.size(); ++i) {
    if (!grouped(senders_[i])) continue;
    const std::string key = senders_[i].identity_fingerprint;
    const auto member = [&](std::size_t j) {
      return grouped(senders_[j]) && senders_[j].identity_fingerprint == key;
    };
    for (;;) {
      std::size_t members = 0;
      for (std::size_t j = 0; j < senders_.size(); ++j) members += member(j) ? 1 : 0;
      if (members <= per_key) break;
      // `i` is the key's first-heard sender: everything before it belongs to other entries.
      const std::size_t victim = lowest([&](std::size_t j) { return j > i && member(j); });
      if (victim >= senders_.size()) break;
      drop(victim);
    }
  }

  // The table: only entries of unpaired senders give way.
  while (entry_count() > config_.capacity) {
    const std::size_t victim = lowest([&](std::size_t j) { return !grouped(senders_[j]); });
    if (victim >= senders_.size()) {
      // Every entry is a paired key's: a newcomer that would be one more goes.
      const auto at = std::find_if(senders_.begin(), senders_.end(),
                                   [&](const auto& e) { return e.address == newcomer; });
      if (at == senders_.end()) break;
      drop(static_cast<std::size_t>(at - senders_.begin()));
      break;
    }
    drop(victim);
  }
  return dropped;
}

void AnnouncementTable::rebuild() {
  // Which entry each sender belongs to, and the sender leading each: senders_ is in first-heard
  // order, so the first with a key leads its entry. Written over entries_ in place, which keeps
  // their buffers: a flood replaces an entry with every announcement.
  leaders_.clear();
  entry_of_.assign(senders_.size(), 0);
  for (std::size_t i = 0; i < senders_.size(); ++i) {
    const ReceivedAnnouncement& sender = senders_[i];
    std::size_t entry = leaders_.size();
    if (grouped(sender)) {
      for (std::size_t k = 0; k < leaders_.size(); ++k) {
        const ReceivedAnnouncement& leader = senders_[leaders_[k]];
        if (grouped(leader) && leader.identity_fingerprint == sender.identity_fingerprint) {
          entry = k;
          break;
        }
      }
    }
    entry_of_[i] = entry;
    if (entry == leaders_.size()) leaders_.push_back(i);
  }
  bool differs = leaders_.size() != entries_.size();
  entries_.resize(leaders_.size());
  for (std::size_t k = 0; k < leaders_.size(); ++k) {
    const ReceivedAnnouncement& leader = senders_[leaders_[k]];
    ReceivedAnnouncement& entry = entries_[k];
    others_.clear();
    if (grouped(leader))
      for (std::size_t i = leaders_[k] + 1; i < senders_.size(); ++i)
        if (entry_of_[i] == k) others_.push_back(&senders_[i].address);
    const bool same_others = std::equal(
        entry.other_addresses.begin(), entry.other_addresses.end(), others_.begin(), others_.end(),
        [](const std::string& a, const std::string* b) { return a == *b; });
    if (entry.address != leader.address || entry.data != leader.data ||
        entry.identity_fingerprint != leader.identity_fingerprint ||
        entry.pairing != leader.pairing || !same_others) {
      differs = true;
      entry.address = leader.address;
      entry.data = leader.data;
      entry.identity_fingerprint = leader.identity_fingerprint;
      entry.pairing = leader.pairing;
      entry.other_addresses.resize(others_.size());
      for (std::size_t j = 0; j < others_.size(); ++j) entry.other_addresses[j] = *others_[j];
    }
    entry.last_heard_s = leader.last_heard_s;
    entry.counted_at_s = leader.counted_at_s;
    entry.times_heard = leader.times_heard;
  }
  if (differs) changed();
}

std::size_t AnnouncementTable::expire(double now_s) {
  const auto stale = [&](const ReceivedAnnouncement& e) {
    return now_s - e.last_heard_s > config_.lifetime_s;
  };
  const std::size_t removed = std::erase_if(senders_, stale);
  if (removed > 0) rebuild();
  return removed;
}

const ReceivedAnnouncement* AnnouncementTable::find(std::string_view address) const {
  const auto it = std::find_if(senders_.begin(), senders_.end(),
                               [&](const ReceivedAnnouncement& e) { return e.address == address; });
  return it == senders_.end() ? nullptr : &*it;
}

const ReceivedAnnouncement* AnnouncementTable::find_paired(
    std::string_view identity_fingerprint) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
    return grouped(e) && e.identity_fingerprint == identity_fingerprint;
  });
  return it == entries_.end() ? nullptr : &*it;
}

}  // namespace tiltaim
