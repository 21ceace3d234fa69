/*
 * Keeps the fill share in range, catching NaN first because std::clamp would return it unchanged.
 */
#include "core/ui/image.h"

#include <algorithm>
#include <cmath>

namespace tiltaim {

void Image::set_fill_amount(float amount) {
  fill_amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace tiltaim
