#pragma once
// Watches the desktop's own pointer for moves this process did not inject, installed as
// `platform().pointer_watch` beside the mouse injector it belongs to: a person at the computer
// reaching for the mouse (or another program moving the pointer) makes the phones yield it.
// Backends live in platform/inject with their injector; where none can tell (uinput, log, none)
// no watch is installed and the phones never yield to the local mouse.

namespace tiltaim {

class LocalPointerWatch {
 public:
  virtual ~LocalPointerWatch() = default;

  // True when the pointer moved since the previous call by anything but this process's own
  // injected moves: a pointing device other than the injector's, or the pointer found away from
  // where the injector's last move left it. Reads only what has arrived, without waiting for the
  // system; called before each injected move, so it must be cheap (well under a millisecond).
  virtual bool take_local_motion() = 0;
};

}  // namespace tiltaim
