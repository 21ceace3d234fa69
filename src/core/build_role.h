#pragma once
// Which build this process is: `tiltaim desktop` is the desktop build, `tiltaim phone` the phone
// build. Set once by main before the first frame. Components that belong to one role test the
// connection manager's role flag instead; this only tells the phone build's connection manager to
// clear that flag when it wakes.

namespace tiltaim {

enum class BuildRole { Desktop, Phone };

BuildRole build_role();
void set_build_role(BuildRole role);

}  // namespace tiltaim
