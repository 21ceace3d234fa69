/*
 * Keeps two records of the waiting requests, pending_ for their order and hosts_ for lookup by
 * peer, which consider() fills and remove() empties together. Refusals have two lifetimes: those
 * by address go with the window, those by key lapse by time.
 */
#include "core/net/pairing_window.h"

#include <algorithm>

namespace tiltaim {

void PairingWindow::open(double now_s, double length_s) {
  // Opening again while open_ is set only moves the end, so the addresses refused so far stay
  // refused.
  if (!open_) refused_hosts_.clear();
  open_ = true;
  open_until_s_ = now_s + std::max(0.0, length_s);
}

void PairingWindow::close() {
  open_ = false;
  refused_hosts_.clear();
}

PairingWindow::Verdict PairingWindow::consider(PeerId peer, const std::string& fingerprint,
                                               const std::string& host, double now_s) {
  if (!is_open(now_s)) return Verdict::Closed;
  if (auto it = refused_until_s_.find(fingerprint); it != refused_until_s_.end()) {
    if (now_s < it->second) return Verdict::RefusedKey;
    // A lapsed refusal is erased only when its key asks again.
    refused_until_s_.erase(it);
  }
  if (refused_hosts_.contains(host)) return Verdict::RefusedHost;
  for (const auto& [other, other_host] : hosts_)
    if (other_host == host) return Verdict::HostListed;
  if (pending_.size() >= max_requests()) return Verdict::Full;
  pending_.push_back(peer);
  hosts_[peer] = host;
  return Verdict::Listed;
}

bool PairingWindow::is_pending(PeerId peer) const {
  return hosts_.contains(peer);
}

void PairingWindow::remove(PeerId peer) {
  std::erase(pending_, peer);
  hosts_.erase(peer);
}

void PairingWindow::refused(PeerId peer, const std::string& fingerprint, double until_s) {
  refused_until_s_[fingerprint] = until_s;
  // The address must be read before remove() erases it.
  if (auto it = hosts_.find(peer); it != hosts_.end() && open_) refused_hosts_.insert(it->second);
  remove(peer);
}

}  // namespace tiltaim
