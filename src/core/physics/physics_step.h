#pragma once
// One fixed step of the installed physics (the 2D play field and the 3D effects), with the
// objects they move. Install it once per runtime: runtime.set_physics_step(step_physics). The
// runtime calls it after each fixed step's on_fixed_update, as many times as the scaled time
// owes, so the physics stands still while the time scale is 0.
//
// Order: objects moved by anything else since the last step are moved in the physics, colliders
// whose object changed scale are rebuilt, the worlds step, then every moving body writes its pose
// into its object.

namespace tiltaim {

void step_physics(float dt_s);

}  // namespace tiltaim
