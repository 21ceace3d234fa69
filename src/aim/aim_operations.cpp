#include "aim/aim_operations.h"

#include "aim/gyro_to_mouse_convertor.h"
#include "core/operations.h"

namespace tiltaim {

void register_aim_operations() {
  Operations::instance().add_class(GyroToMouseConvertor::kTypeName, "DoCalibrate",
                                   [] { GyroToMouseConvertor::DoCalibrate(); });
}

}  // namespace tiltaim
