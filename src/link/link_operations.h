#pragma once

namespace tiltaim {

// Registers the script operations of the cursor link: "ClientCursor.CmdFire", CmdReload,
// CmdLeftClic, CmdLeftRelease, CmdRightClic, CmdRightRelease, CmdSpecialActionClic,
// CmdSpecialActionRelease, "ClientCursor.SetSpecialActionClic N" (0 Nothing, 1 RightClic,
// 2 MiddleClic) and "ClientCursor.SetGyroCalibrated 0|1" (the position stream on or off). They act
// on this device's own cursor (ClientCursor::InstanceLocal), and skip with a warning when there is
// none (not connected yet).
void register_link_operations();

}  // namespace tiltaim
