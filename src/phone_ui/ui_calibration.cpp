/*
 * Takes the centre between its two events; the menu toggle and the second child change only when a
 * local cursor exists, while both events are raised either way.
 */
#include "phone_ui/ui_calibration.h"

#include "aim/gyro_to_mouse_convertor.h"
#include "core/game_object.h"
#include "core/ui/toggle.h"
#include "link/client_cursor.h"

namespace tiltaim {

void UICalibration::ButtonCalibrate() {
  on_calibrating.raise();
  GyroToMouseConvertor::DoCalibrate();
  if (ClientCursor::InstanceLocal()) {
    if (Toggle* toggle = menuToggle.get()) toggle->set_is_on(false);
    if (game_object().child_count() > 1) game_object().child(1).set_active(true);
  }
  on_calibrated.raise();
}

}  // namespace tiltaim
