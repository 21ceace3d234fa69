#pragma once

namespace tiltaim {

// Registers the phone screens' script operations: the handlers the phone's controls call
// ("UIGameClientScreen.ButtonAPress", "UIFire.ScreenClicDown", "UICalibration.ButtonCalibrate",
// "UITutorialGame.ButtonLetsPlay", ...), each run on the first active component of its type.
void register_phone_ui_operations();

}  // namespace tiltaim
