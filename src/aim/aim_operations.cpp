/*
 * Ties two operation names to the aim code: DoCalibrate is added by class name and runs without an
 * instance, while ChooseDesktopRatio receives the panel it acts on.
 */
#include "aim/aim_operations.h"

#include "aim/gyro_to_mouse_convertor.h"
#include "aim/ui_monitor_settings.h"
#include "core/operations.h"

namespace tiltaim {

void register_aim_operations() {
  Operations::instance().add_class(GyroToMouseConvertor::kTypeName, "DoCalibrate",
                                   [] { GyroToMouseConvertor::DoCalibrate(); });
  Operations::instance().add<UIMonitorSettings>(
      "ChooseDesktopRatio", [](UIMonitorSettings& panel) { panel.ChooseDesktopRatio(); });
}

}  // namespace tiltaim
