/*
 * Builds and tears down the test LAN by running the `ip` tool, one child process per command.
 * create() checks for root and for the tool, clears leftovers, then adds the switch namespace and
 * the hosts one by one, noting each in namespaces_ once it exists. The destructor works from that
 * list, so a build that stops halfway is undone by dropping the unique_ptr. The member ip()
 * appends each command, its exit code and its output to one log file, from which create() takes
 * its failure text.
 */
#include "discovery/network_lab.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/process.h"

namespace tiltaim::test {

namespace {

// Namespace names carry the creating process's id so that parallel runs never meet and a lab
// whose process died can be recognised and removed.
constexpr const char* kNamePrefix = "tiltaim-disc-";

std::string find_ip_program() {
  for (const char* candidate : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

// A child that gives no exit code within 20 s counts as -1, which callers treat like any other
// failure.
int run_ip(const std::string& ip, const std::vector<std::string>& args,
           const std::filesystem::path& output) {
  ChildProcess child(ip, args, output);
  return child.wait_exit(std::chrono::seconds(20)).value_or(-1);
}

std::filesystem::path scratch_file(const std::string& name) {
  return std::filesystem::temp_directory_path() / name;
}

// Removes namespaces of earlier labs whose process no longer runs.
void remove_stale_labs(const std::string& ip) {
  const auto listing = scratch_file("tiltaim-disc-list-" + std::to_string(getpid()));
  if (run_ip(ip, {"netns", "list"}, listing) != 0) return;
  std::istringstream lines(read_file(listing));
  std::filesystem::remove(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    if (name.rfind(kNamePrefix, 0) != 0) continue;
    const std::string rest = name.substr(std::string(kNamePrefix).size());
    // atol stops at the dash: "tiltaim-disc-4321-h2" leaves "4321-h2" and gives 4321. Text with no
    // leading number gives 0 and is skipped, since kill() reads 0 and negative values as process
    // groups. Signal 0 delivers nothing and only tests whether the process exists.
    const pid_t owner = static_cast<pid_t>(std::atol(rest.c_str()));
    if (owner <= 0 || owner == getpid() || ::kill(owner, 0) == 0) continue;
    run_ip(ip, {"netns", "delete", name}, "/dev/null");
  }
}

}  // namespace

NetworkLab::NetworkLab(std::string ip, std::string prefix, std::filesystem::path log)
    : ip_(std::move(ip)), prefix_(std::move(prefix)), log_(std::move(log)) {}

std::unique_ptr<NetworkLab> NetworkLab::create(int hosts, std::string& why_not) {
  if (geteuid() != 0) {
    why_not = "needs root to create network namespaces; run the tests as root to include it";
    return nullptr;
  }
  const std::string ip = find_ip_program();
  if (ip.empty()) {
    why_not = "needs the `ip` program (Debian package iproute2)";
    return nullptr;
  }
  remove_stale_labs(ip);
  // The prefix depends on the pid alone, so a process can hold one lab at a time.
  const std::string prefix = kNamePrefix + std::to_string(getpid()) + "-";
  std::unique_ptr<NetworkLab> lab(new NetworkLab(ip, prefix, scratch_file(prefix + "ip.log")));

  // The lab deletes whatever it managed to create, so each step registers its namespace first.
  const std::string sw = lab->switch_namespace();
  if (!lab->ip({"netns", "add", sw})) {
    why_not = "cannot create a network namespace (" + lab->log() +
              "); the tests need CAP_SYS_ADMIN, e.g. a privileged container";
    return nullptr;
  }
  lab->namespaces_.push_back(sw);
  bool ok = lab->ip({"-n", sw, "link", "add", "br0", "type", "bridge"}) &&
            lab->ip({"-n", sw, "link", "set", "br0", "up"});
  for (int n = 1; ok && n <= hosts; ++n) {
    const std::string h = lab->host(n);
    const std::string port = std::string("p").append(std::to_string(n));
    ok = lab->ip({"netns", "add", h});
    if (!ok) break;
    lab->namespaces_.push_back(h);
    // The peer is created inside the host's namespace, so every host can call its end "eth0",
    // while the switch ends share one namespace and need the numbers p1, p2 and so on. The chain
    // stops at the first failure, which leaves the failing command last in the log.
    ok = lab->ip(
             {"-n", sw, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", h}) &&
         lab->ip({"-n", sw, "link", "set", port, "master", "br0"}) &&
         lab->ip({"-n", sw, "link", "set", port, "up"}) &&
         lab->ip({"-n", h, "addr", "add", lab->address(n) + "/24", "brd", "+", "dev", "eth0"}) &&
         lab->ip({"-n", h, "link", "set", "eth0", "up"}) &&
         lab->ip({"-n", h, "link", "set", "lo", "up"});
  }
  if (!ok) {
    why_not = "cannot build the namespace network: " + lab->log();
    return nullptr;
  }
  return lab;
}

NetworkLab::~NetworkLab() {
  // Hosts go before the switch, and the log goes last because ip() still writes to it here.
  for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it) {
    ip({"netns", "delete", *it});
  }
  std::filesystem::remove(log_);
}

std::string NetworkLab::host(int n) const {
  return prefix_ + "h" + std::to_string(n);
}

// n becomes the last octet unchecked, so hosts are limited to 1 to 254; 255 is the subnet's
// broadcast address.
std::string NetworkLab::address(int n) const {
  return "10.123.0." + std::to_string(n);
}

std::vector<std::string> NetworkLab::exec_args(int n, const std::string& program,
                                               const std::vector<std::string>& args) const {
  std::vector<std::string> all{"netns", "exec", host(n), program};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

bool NetworkLab::ip(const std::vector<std::string>& args) const {
  // Each command writes to its own step file, which is then copied into the log behind the command
  // line. The step name is the same for every call, so calls on one lab must not overlap.
  const auto step = std::filesystem::path(log_.string() + ".step");
  const int code = run_ip(ip_, args, step);
  std::ofstream out(log_, std::ios::app);
  out << "ip";
  for (const auto& a : args) out << ' ' << a;
  out << " -> " << code << '\n' << read_file(step);
  std::filesystem::remove(step);
  return code == 0;
}

std::string NetworkLab::log() const {
  return read_file(log_);
}

}  // namespace tiltaim::test
