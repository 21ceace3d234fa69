#pragma once

namespace tiltaim {

// Registers the aim pointer's script operations: "GyroToMouseConvertor.DoCalibrate"
// (class-level, no instance needed).
void register_aim_operations();

}  // namespace tiltaim
