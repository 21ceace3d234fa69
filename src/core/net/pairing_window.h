#pragma once
// When the desktop listens to phones it does not know: only while its user has opened pairing
// ("Pair a phone", --pairing-window, a script), for a time, and then for a few requests at once,
// at most one from each address, so that one stranger cannot hold pairing for everybody and the
// person picks their own phone among the listed ones by its code. Outside that window an
// unknown phone is refused at once.
//
// Memory of refusals: a key the user refused may not ask again for a while (whatever the
// window), and an address whose request the user refused may not ask again until the window
// closes: an attacker makes a new key for every request, but not a new address, so refusing
// the strangers listed is what clears the list for the phone the person holds.
//
// Pure bookkeeping on monotonic seconds that the caller passes: admission
// (core/net/server_admission.h) sends the messages and owns the connections.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/net/transport.h"

namespace tiltaim {

class PairingWindow {
 public:
  // What becomes of a new request from a key nobody trusts.
  enum class Verdict {
    Listed,       // it joins the list of waiting requests
    Closed,       // pairing is not open
    RefusedKey,   // the user refused this key a short while ago
    RefusedHost,  // the user refused a request from this address since pairing opened
    HostListed,   // a request from this address already waits
    Full,         // as many requests wait as the list holds
  };

  // NOTE: `max_requests` below 1 lists none.
  explicit PairingWindow(int max_requests = 4) : max_requests_(max_requests) {}

  // Opens pairing until now_s + length_s (again: from now on), forgetting which addresses were
  // refused in an earlier window.
  void open(double now_s, double length_s);
  // Closes it; the requests listed are the caller's to end (pending() before, then clear()).
  void close();
  bool is_open(double now_s) const { return open_ && now_s < open_until_s_; }
  // Open, but its time has run out: the caller closes it.
  bool ran_out(double now_s) const { return open_ && now_s >= open_until_s_; }
  // Seconds left, 0 when closed.
  double left_s(double now_s) const { return is_open(now_s) ? open_until_s_ - now_s : 0.0; }

  // Decides a request of `fingerprint` from `host` ("192.168.1.20") and lists it when it may
  // wait.
  Verdict consider(PeerId peer, const std::string& fingerprint, const std::string& host,
                   double now_s);
  // The peers waiting, oldest first.
  const std::vector<PeerId>& pending() const { return pending_; }
  bool is_pending(PeerId peer) const;
  // A request ended (answered, timed out, its phone gone): it leaves the list.
  void remove(PeerId peer);
  void clear() {
    pending_.clear();
    hosts_.clear();
  }
  // The user refused this request: its key may ask again from `until_s`, its address once a
  // new window opens.
  void refused(PeerId peer, const std::string& fingerprint, double until_s);

  std::size_t max_requests() const { return max_requests_ < 1 ? 0 : std::size_t(max_requests_); }

 private:
  int max_requests_;
  bool open_ = false;
  double open_until_s_ = 0.0;
  std::vector<PeerId> pending_;
  std::unordered_map<PeerId, std::string> hosts_;  // of each peer pending
  std::unordered_set<std::string> refused_hosts_;
  std::unordered_map<std::string, double> refused_until_s_;  // by fingerprint
};

}  // namespace tiltaim
