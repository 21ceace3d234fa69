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

}  // namespace

AnnouncementTable::AnnouncementTable(AnnouncementTableConfig config)
    : config_(std::move(config)), revision_(next_revision()) {}

AnnouncementTable::AnnouncementTable(std::size_t capacity)
    : AnnouncementTable(AnnouncementTableConfig{.capacity = capacity}) {}

void AnnouncementTable::changed() {
  revision_ = next_revision();
}

DesktopPairing AnnouncementTable::pairing_of(const ReceivedAnnouncement& entry) const {
  return config_.pairing_check ? config_.pairing_check(entry) : DesktopPairing::Unpaired;
}

AnnouncementTable::Record AnnouncementTable::record(std::string_view address,
                                                    std::span<const std::uint8_t> data,
                                                    std::string_view identity_fingerprint,
                                                    double now_s) {
  const auto known =
      std::find_if(entries_.begin(), entries_.end(),
                   [&](const ReceivedAnnouncement& e) { return e.address == address; });
  if (known != entries_.end()) {
    ReceivedAnnouncement& entry = *known;
    const bool same = std::equal(entry.data.begin(), entry.data.end(), data.begin(), data.end()) &&
                      entry.identity_fingerprint == identity_fingerprint;
    if (!same) {
      entry.data.assign(data.begin(), data.end());
      entry.identity_fingerprint = std::string(identity_fingerprint);
    }
    // Announcements closer together than the count interval count once, so a sender cannot
    // gain standing by announcing faster than a desktop does.
    if (now_s - entry.counted_at_s >= config_.count_interval_s) {
      ++entry.times_heard;
      entry.counted_at_s = now_s;
    }
    entry.last_heard_s = now_s;
    const DesktopPairing pairing = pairing_of(entry);
    if (!same || pairing != entry.pairing) {
      entry.pairing = pairing;
      changed();
    }
    return Record::Updated;
  }

  ReceivedAnnouncement entry{
      std::string(address), {data.begin(), data.end()}, std::string(identity_fingerprint)};
  entry.last_heard_s = now_s;
  entry.counted_at_s = now_s;
  entry.times_heard = 1;
  entry.pairing = pairing_of(entry);
  Record result = Record::Added;
  if (entries_.size() >= config_.capacity) {
    const std::size_t index = victim();
    if (index >= entries_.size()) return Record::Full;
    // Erased rather than overwritten: the newcomer goes last, keeping first-heard order.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    result = Record::Replaced;
  }
  entries_.push_back(std::move(entry));
  changed();
  return result;
}

std::size_t AnnouncementTable::expire(double now_s) {
  const auto stale = [&](const ReceivedAnnouncement& e) {
    return now_s - e.last_heard_s > config_.lifetime_s;
  };
  const std::size_t before = entries_.size();
  std::erase_if(entries_, stale);
  const std::size_t removed = before - entries_.size();
  if (removed > 0) changed();
  return removed;
}

const ReceivedAnnouncement* AnnouncementTable::find(std::string_view address) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const ReceivedAnnouncement& e) { return e.address == address; });
  return it == entries_.end() ? nullptr : &*it;
}

bool AnnouncementTable::protected_entry(std::size_t index) const {
  const ReceivedAnnouncement& entry = entries_[index];
  if (entry.pairing != DesktopPairing::Paired) return false;
  const auto standing = [](const ReceivedAnnouncement& e) {
    return std::make_tuple(e.times_heard, e.last_heard_s);
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ReceivedAnnouncement& other = entries_[i];
    if (i == index || other.pairing != DesktopPairing::Paired ||
        other.identity_fingerprint != entry.identity_fingerprint)
      continue;
    // Another address claims the same key: only the one that has announced it longest (then
    // the one heard last, then the earlier entry) keeps its place.
    if (standing(other) > standing(entry) || (standing(other) == standing(entry) && i < index))
      return false;
  }
  return true;
}

std::size_t AnnouncementTable::victim() const {
  std::size_t chosen = entries_.size();
  // Lower ranks go first: heard once before heard again, then heard longest ago.
  auto rank = [&](std::size_t i) {
    return std::make_tuple(entries_[i].times_heard > 1, entries_[i].last_heard_s);
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (protected_entry(i)) continue;
    if (chosen == entries_.size() || rank(i) < rank(chosen)) chosen = i;
  }
  return chosen;
}

}  // namespace tiltaim
