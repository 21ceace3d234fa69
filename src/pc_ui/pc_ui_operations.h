#pragma once

namespace tiltaim {

// The desktop screens' button handlers, callable by name from scripts
// ("UIServerMenu.ButtonPlayPro").
void register_pc_ui_operations();

}  // namespace tiltaim
