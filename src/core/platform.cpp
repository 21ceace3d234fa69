#include "core/platform.h"

namespace tiltaim {

Platform& platform() {
  static Platform services;
  return services;
}

ScopedPlatform::ScopedPlatform(const Platform& services) : previous_(platform()) {
  platform() = services;
}

ScopedPlatform::~ScopedPlatform() { platform() = previous_; }

}  // namespace tiltaim
