/*
 * Holds the process's one set of services and its build role as global state; each ScopedPlatform
 * restores the set it replaced, so nested scopes must end in reverse order.
 */
#include "core/platform.h"

namespace tiltaim {

Platform& platform() {
  static Platform services;
  return services;
}

ScopedPlatform::ScopedPlatform(const Platform& services) : previous_(platform()) {
  platform() = services;
}

ScopedPlatform::~ScopedPlatform() {
  platform() = previous_;
}

}  // namespace tiltaim

#include "core/build_role.h"

namespace tiltaim {
namespace {
BuildRole g_build_role = BuildRole::Desktop;
}
BuildRole build_role() {
  return g_build_role;
}
void set_build_role(BuildRole role) {
  g_build_role = role;
}
}  // namespace tiltaim
