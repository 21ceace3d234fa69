/*
 * Reads the current Runtime's clock, asking for it only after exists() confirms one.
 */
#include "platform/sensors/orientation_source.h"

#include "core/runtime.h"

namespace tiltaim {

double runtime_unscaled_time_s() {
  return Runtime::exists() ? Runtime::current().time().unscaled_time_s : 0.0;
}

}  // namespace tiltaim
