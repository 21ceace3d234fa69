/*
 * Takes a fresh reading on each call and stores nothing between calls. It first gathers the
 * players not yet marked for removal, then sorts the current cursor into a stage by its flag and
 * the age of its last position.
 */
#include "pc_ui/desktop_phones.h"

#include "connection/network_player_manager.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "desktop/server_cursor_select.h"
#include "link/client_cursor.h"

namespace tiltaim {

DesktopPhones DesktopPhones::of(Runtime& runtime) {
  DesktopPhones phones;
  for (const Ref<GameObject>& player : NetworkPlayerManager::GetAllPlayerGameObject(runtime))
    if (player && !player->destroy_requested()) phones.players.push_back(player);
  ClientCursor* cursor = ServerCursorSelect::state(runtime)._currentCursor.get();
  // The players found so far are still returned, with driving empty and the stage None.
  if (!cursor) return phones;
  phones.driving = Ref<GameObject>(&cursor->game_object());
  const float now_s = static_cast<float>(runtime.time().unscaled_time_s);
  // Tested before freshness, so a phone that still sends new positions while paused reads as
  // Paused, not Aiming.
  if (!cursor->GyroCalibrated)
    phones.stage = DrivingStage::Paused;
  else if (cursor->HasMousePosition() &&
           cursor->_lastTimeUpdateMousePos > now_s - ServerCursorSelect::kFreshness_s)
    phones.stage = DrivingStage::Aiming;
  else
    phones.stage = DrivingStage::NotAiming;
  return phones;
}

}  // namespace tiltaim
