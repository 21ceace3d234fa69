#pragma once
// Test support: a small LAN made of network namespaces, so discovery can broadcast between real
// hosts without a packet leaving the machine. One namespace holds a bridge; each host namespace
// is joined to it by a veth pair and has 10.123.0.<n>/24 on its "eth0". Everything is removed
// when the lab goes, and namespaces left by an earlier run that was killed are removed first.
// Needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN) and the `ip` program.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tiltaim::test {

class NetworkLab {
 public:
  // Builds the lab with `hosts` host namespaces; on failure returns nullptr and says why in
  // `why_not` (for GTEST_SKIP when the machine cannot make namespaces).
  static std::unique_ptr<NetworkLab> create(int hosts, std::string& why_not);
  ~NetworkLab();
  NetworkLab(const NetworkLab&) = delete;
  NetworkLab& operator=(const NetworkLab&) = delete;

  // Host n, counted from 1: its namespace name and its address.
  std::string host(int n) const;
  std::string address(int n) const;
  // The directed broadcast address of the lab's subnet.
  std::string broadcast_address() const { return "10.123.0.255"; }

  // The argument list that runs `program args...` inside host n's namespace via `ip netns exec`;
  // give it to ChildProcess together with ip_program().
  std::vector<std::string> exec_args(int n, const std::string& program,
                                     const std::vector<std::string>& args) const;
  // Runs `ip args...` and returns true when it exits with 0; its output goes to the lab's log.
  bool ip(const std::vector<std::string>& args) const;
  const std::string& ip_program() const { return ip_; }
  // Everything `ip` said so far, for failure messages.
  std::string log() const;

 private:
  NetworkLab(std::string ip, std::string prefix, std::filesystem::path log);
  std::string switch_namespace() const { return prefix_ + "sw"; }

  std::string ip_;
  std::string prefix_;
  std::filesystem::path log_;
  std::vector<std::string> namespaces_;
};

}  // namespace tiltaim::test
