#pragma once
// The desktop's phones as its screens and its terminal tell them: who is connected, which one
// drives the pointer and what that one is doing. One reading serves the connection card, the
// options bar and the terminal lines, so they never disagree.

#include <vector>

#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Runtime;

// What the driving phone does.
enum class DrivingStage {
  None,       // no phone drives (none is connected)
  NotAiming,  // it sends no position: not calibrated yet, or it stopped streaming
  Aiming,     // its latest position is fresh: it moves the pointer
  Paused,     // paused from the options bar: it may not move the pointer
};

struct DesktopPhones {
  // The connected phones' player objects, oldest first; one whose connection ended is no longer
  // among them, though the registry holds it until the frame's end.
  std::vector<Ref<GameObject>> players;
  Ref<GameObject> driving;  // the driving phone's player object; empty: none
  DrivingStage stage = DrivingStage::None;

  // Read from the player registry and the cursor selector's current cursor. A position is
  // fresh for the selector's freshness window of real time.
  static DesktopPhones of(Runtime& runtime);
};

}  // namespace tiltaim
