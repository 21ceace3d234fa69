/*
 * Builds two network namespaces joined by a veth pair and drops a chosen share of the packets
 * arriving in each, by running the ip and nft programs. create() checks the prerequisites and then
 * builds the link, set_loss() may follow at any time, and a process moves itself into one end with
 * enter_namespace(). The namespaces last as long as the LossyLink object.
 */
#include "lossy_link.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace tiltaim::test {
namespace {

// The command goes through a shell, which `command -v` and the quoted nft rules rely on; only exit
// status 0 counts as success.
bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) at a literal + string + literal.
std::string name_of(const char* head, const std::string& tag, const char* tail) {
  std::string name(head);
  name.append(tag).append(tail);
  return name;
}

}  // namespace

std::unique_ptr<LossyLink> LossyLink::create(const std::string& tag, std::string& why_not) {
  if (::geteuid() != 0) {
    why_not = "needs root to make network namespaces and nftables rules";
    return nullptr;
  }
  if (!run("command -v ip") || !run("command -v nft")) {
    why_not = "needs the ip (iproute2) and nft (nftables) programs";
    return nullptr;
  }
  // The process id keeps concurrent runs apart: tag "loss" in process 1234 gives
  // "tiltaim-loss1234-d". If build() fails, the destructor removes the namespaces already made.
  auto link = std::unique_ptr<LossyLink>(new LossyLink(tag + std::to_string(::getpid())));
  if (!link->build()) {
    why_not = "could not make the network namespaces (no CAP_SYS_ADMIN / CAP_NET_ADMIN?)";
    return nullptr;
  }
  return link;
}

// Interface names hold 15 characters at most.
LossyLink::LossyLink(const std::string& tag)
    : desktop_(name_of("tiltaim-", tag, "-d")),
      phone_(name_of("tiltaim-", tag, "-p")),
      veth_d_(name_of("t", tag.substr(0, 12), "d")),
      veth_p_(name_of("t", tag.substr(0, 12), "p")) {}

LossyLink::~LossyLink() {
  run("ip netns del " + desktop_);
  run("ip netns del " + phone_);
}

bool LossyLink::set_loss(int percent) {
  for (const std::string& ns : {desktop_, phone_}) {
    const std::string nft = "ip netns exec " + ns + " nft ";
    // Clears the previous rule so that losses don't add up; failure is ignored because the first
    // call finds no table.
    run(nft + "delete table inet loss");
    if (percent == 0) continue;
    // Filtering input on both sides makes each direction lossy: at 20, random values 0 to 19 of 0
    // to 99 drop the packet.
    if (!run(nft + "add table inet loss") ||
        !run(nft + "'add chain inet loss input { type filter hook input priority 0; }'") ||
        !run(nft + "'add rule inet loss input meta l4proto { udp, tcp } numgen random mod 100 < " +
             std::to_string(percent) + " drop'"))
      return false;
  }
  return true;
}

bool LossyLink::build() {
  return run("ip netns add " + desktop_) && run("ip netns add " + phone_) &&
         run("ip link add " + veth_d_ + " type veth peer name " + veth_p_) &&
         run("ip link set " + veth_d_ + " netns " + desktop_) &&
         run("ip link set " + veth_p_ + " netns " + phone_) &&
         run("ip -n " + desktop_ + " addr add " + kDesktopAddress + "/24 dev " + veth_d_) &&
         run("ip -n " + phone_ + " addr add " + kPhoneAddress + "/24 dev " + veth_p_) &&
         run("ip -n " + desktop_ + " link set " + veth_d_ + " up") &&
         run("ip -n " + phone_ + " link set " + veth_p_ + " up") &&
         run("ip -n " + desktop_ + " link set lo up") && run("ip -n " + phone_ + " link set lo up");
}

bool enter_namespace(const std::string& name) {
  const int fd = ::open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // setns moves only the calling thread, and sockets opened earlier stay in their old namespace,
  // so call this before any networking starts.
  const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return ok;
}

}  // namespace tiltaim::test
