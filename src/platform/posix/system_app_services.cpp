#include "platform/posix/system_app_services.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "core/log.h"

extern char** environ;

namespace tiltaim {

void SystemAppServices::open_url(std::string_view url) {
  reap_openers();
  // Only web addresses: anything else (a file path, an option-looking text) is not passed on.
  const std::string u(url);
  if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) {
    log_error("cannot open \"" + u + "\": only http and https addresses are opened");
    return;
  }
  std::vector<char*> argv{opener_.data(), const_cast<char*>(u.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    log_error("cannot open " + u + ": " + opener_ + " could not be started (" + std::strerror(rc) +
              "); install xdg-utils to open web addresses");
    return;
  }
  openers_.push_back(pid);
  reap_openers();
}

void SystemAppServices::reap_openers() {
  // Never blocks the frame: an opener that is still running is reaped on a later call.
  std::erase_if(openers_, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

SystemAppServices::~SystemAppServices() {
  reap_openers();
}

std::string SystemAppServices::device_name() const {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "desktop";
  return name;
}

}  // namespace tiltaim
