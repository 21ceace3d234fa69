/*
 * Counts consecutive frames with the pointer outside the band and raises its events as the count
 * reaches the limit and as the pointer returns.
 */
#include "phone_ui/special_action_do.h"

#include "link/client_cursor.h"

namespace tiltaim {

void SpecialActionDo::on_update() {
  ClientCursor* local = ClientCursor::InstanceLocal();
  if (!local) return;
  if (!local->GyroCalibrated) {
    currentCountToHaveReload = 0;
    return;
  }
  const float x = local->_currentMousePosPercentX;
  const float y = local->_currentMousePosPercentY;
  const bool outside = x > kBandHigh || y > kBandHigh || x < kBandLow || y < kBandLow;
  if (!outside) {
    const bool reloaded = currentCountToHaveReload >= countToHaveReload;
    currentCountToHaveReload = 0;
    if (reloaded) on_back_on_screen.raise();
    return;
  }
  // Frames outside count 1, 2, 3 (reload sent), 4, and then the count stays at 4, so the equality
  // test below succeeds once per excursion.
  if (currentCountToHaveReload > countToHaveReload) return;
  ++currentCountToHaveReload;
  if (currentCountToHaveReload == countToHaveReload) {
    local->CmdReload();
    on_reload.raise();
  }
}

}  // namespace tiltaim
