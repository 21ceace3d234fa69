#pragma once
// Test and benchmark support: two network namespaces joined by a veth pair, the desktop at
// 10.77.0.1 and the phone at 10.77.0.2, with a share of the packets dropped on the way in
// (nftables), so that loss can be had without a packet leaving the machine. Removed when the link
// goes. Needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN) and the ip and nft programs.

#include <memory>
#include <string>

namespace tiltaim::test {

class LossyLink {
 public:
  static constexpr const char* kDesktopAddress = "10.77.0.1";
  static constexpr const char* kPhoneAddress = "10.77.0.2";

  // `tag`: a few letters naming the user in the namespaces' and interfaces' names, so that
  // programs running at once do not meet. On failure returns nullptr and says why in `why_not`.
  static std::unique_ptr<LossyLink> create(const std::string& tag, std::string& why_not);
  ~LossyLink();
  LossyLink(const LossyLink&) = delete;
  LossyLink& operator=(const LossyLink&) = delete;

  const std::string& desktop() const { return desktop_; }
  const std::string& phone() const { return phone_; }

  // Every UDP and TCP packet entering either namespace is dropped with this probability
  // (percent): that share is lost each way. 0 drops nothing.
  bool set_loss(int percent);

 private:
  explicit LossyLink(const std::string& tag);
  bool build();

  std::string desktop_, phone_, veth_d_, veth_p_;
};

// Moves the calling thread (in a forked child: the process) into the named namespace.
bool enter_namespace(const std::string& name);

}  // namespace tiltaim::test
