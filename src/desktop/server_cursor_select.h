#pragma once
// The desktop's active-cursor driver. Of the phones connected, the newest connection drives the
// desktop cursor; when it leaves, the oldest one still connected takes over; and a phone that
// asks to drive (its holder tapped "another phone drives") is granted it at once, so the person
// holding an older phone is never left without the pointer. Every frame in
// which the driving phone's latest position is less than 0.5 s old, its screen fractions become
// pixels of the monitor it aims at (x = left + width * fraction, truncated towards zero, no flip
// or clamping; the primary monitor unless the "Monitor" preference picks another) and the cursor
// is moved there; otherwise the physical mouse is left alone. The monitor's size and place come
// from the screen layout (the injector's real screen), read at start and on every change.
// It also gives each connecting phone's cursor a back-link to itself, through which that
// phone's button commands reach the injection component.
//
// A position of the driving phone also moves the cursor the moment it arrives (between frames),
// so the pointer follows the phone within the network's own delay whatever the two frame rates
// are, and the desktop keeps its own frame rate; the frame's move then repeats the same pixel.
//
// Two conditions hold the driving phone's moves back (see PointerGate): the local mouse's yield
// (the pointer moved without this desktop moving it, as platform().pointer_watch tells; for the
// "LocalMouseYield" seconds after, and then until the phone turns) and a phone at rest (no turn
// for 5 s). While neither holds, the rule above applies unchanged.
//
// Pause (the desktop's options bar): the desktop's copy of a phone's GyroCalibrated flag is
// that phone's permission to drive; it is set when the selector first links the phone. While it
// is clear the selector neither moves the cursor for that phone nor passes its presses on;
// releases still pass, so a button held when the pause came is let go. The 0.05 s click waits
// and the freshness window go on counting real time, so a click begun before the pause ends on
// time.
//
// In the phone role it switches its object off when it starts. The current cursor is
// process-wide (held by the runtime, see State) and outlives the component. Each start
// subscribes one connect handler bound to this selector (skipped once the selector is destroyed)
// and one more use of a shared disconnect handler; handlers are withdrawn only with the registry
// (the runtime), so they accumulate across restarts. A start
// also takes the phones already registered (their connection events went to nobody): each gets
// the back-link, and the newest drives when no phone does.

#include <cstdint>
#include <optional>

#include "core/component.h"
#include "core/handle.h"
#include "desktop/pointer_gate.h"

namespace tiltaim {

class ClientCursor;
class Runtime;
class GameObject;
class ServerCursorCommand;

class ServerCursorSelect : public Component {
  TILTAIM_COMPONENT(ServerCursorSelect)

 public:
  // Seconds of real time a position stays fresh.
  static constexpr float kFreshness_s = 0.5f;

  // The injection component; set when the scene is built.
  Ref<ServerCursorCommand> _serverCursorCommand;
  // Desktop preference (integer, default 0): the monitor the phones aim at; 0 is the primary
  // one, N the Nth monitor in the system's order. One that does not exist reads as the primary.
  static constexpr const char* kMonitorKey = "Monitor";
  // Desktop preference (float, seconds, default 3): how long the phones yield the pointer after
  // the local mouse moved it.
  static constexpr const char* kLocalMouseYieldKey = "LocalMouseYield";
  static constexpr float kDefaultLocalMouseYield_s = 3.0f;

  // The size in pixels of the monitor the phones aim at, and its top-left corner in the
  // injector's pixels. Read when the component starts and again whenever the screen layout
  // reports a change (or the "Monitor" choice changes): from the screen layout when one is
  // installed, else the display's resolution at the origin.
  float screenResX = 0.0f;
  float screenResY = 0.0f;
  int screenLeftPx = 0;
  int screenTopPx = 0;

  // Class-level, one per runtime.
  struct State {
    // The phone cursor that drives the desktop cursor; empty when no phone is connected.
    Ref<ClientCursor> _currentCursor;
    // What holds the driving phone's moves back now, for the desktop's card.
    PointerHold pointerHold = PointerHold::None;
  };
  static State& state(Runtime& runtime);
  static State& state();

  // Whether the current cursor exists, has sent a position, and its latest one is strictly less
  // than kFreshness_s old.
  bool _mousePositionUpdate() const;

  // `resolution_px * fraction` in 32-bit floats, truncated towards zero. Pixels beyond the
  // 32-bit range saturate at its ends; nullopt for a fraction that is not finite.
  static std::optional<std::int32_t> FractionToPixel(float resolution_px, float fraction);
  // The same, then moved by the monitor's corner `origin_px`, saturating.
  static std::optional<std::int32_t> FractionToPixel(float resolution_px, float fraction,
                                                     int origin_px);

  // The injection component that `cursor`'s presses go through: nullptr while it is paused, so
  // only a release of what it already holds reaches the desktop (see link/cursor_buttons.h).
  ServerCursorCommand* CommandFor(const ClientCursor& cursor) const;

  // A linked phone asked to drive: it becomes the current cursor (at once, whoever drove).
  void HandOver(ClientCursor& cursor);

  // Called by the desktop's copy of a phone's cursor when its position has just been stored:
  // the driving phone's position moves the cursor now, another phone's does nothing.
  void PositionArrived(const ClientCursor& cursor);

 protected:
  void on_start() override;
  void on_update() override;

 private:
  // The current cursor when its latest position is fresh (see _mousePositionUpdate), else
  // nullptr; one lookup serves the check and the move.
  const ClientCursor* fresh_cursor() const;
  // Moves the cursor to the current cursor's latest position while it is fresh.
  void MoveCursor();
  // At start: links the phones already registered and, when none drives, makes the newest one
  // current.
  void TakePresentPlayers();
  // Reads the aimed-at monitor's size and corner (see screenResX).
  void ReadScreen();
  // Gives the phones the aimed-at monitor's size (link/client_cursor.h, RpcMonitorSize).
  void tell_phones_monitor_size() const;
  void OnPlayerConnected(GameObject* player);
  // Gives `cursor` the back-link to this selector.
  void link(ClientCursor& cursor);
  static void OnPlayerDisconnected(GameObject* player);

  int monitor_choice_ = 0;  // the "Monitor" value the current size was read for
  PointerGate gate_;
  Ref<ClientCursor> gated_cursor_;  // the phone the gate last saw drive
};

}  // namespace tiltaim
