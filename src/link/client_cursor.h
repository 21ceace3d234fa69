#pragma once
// The networked cursor object through which one phone drives the desktop: every player object
// carries one, in the desktop process and in every phone process that holds that player.
//
// Phone (owning client): after every frame's updates it takes the pointer position (the
// precise-aim override, or the aim pointer's smoothed position; screen fractions) and, while
// GyroCalibrated is set, sends it with CmdUpdateMousePosition. The controls send the button
// commands below. The phone's copy of the special-action mode follows the desktop's.
//
// Desktop (server): the desktop's copy of each phone's cursor stores the latest position for
// the cursor selector (desktop/server_cursor_select.h), presses and releases real buttons
// through the back-link that the selector sets, runs the timed fire and special-action clicks,
// and replicates the special-action mode to the phones (change bit 1).
//
// Who drives, and the pause: the desktop's copy of each cursor says whether its phone drives the
// desktop cursor and whether the desktop's options bar paused it, and replicates both (change
// bit 2) to the phones, so a phone can tell its holder whether its moves do anything. A phone
// that does not drive may ask to (CmdRequestDrive); the desktop grants it (see
// desktop/server_cursor_select.h).
//
// The desktop also tells its phones the pixel size of the monitor they aim at (RpcMonitorSize):
// each phone's cursor at its start, and every phone again when the size changes, so the phone
// can offer that monitor's shape on its screen-size page.
//
// Delivery: positions travel unreliable-sequenced (a lost one is replaced by the next frame's);
// every other command and both remote calls are reliable, all on channel 0, so a press always lands
// after the positions sent before it.
//
// Clicks the desktop finishes on its own (the fire and the special action) wait 0.05 s of real
// time, not of the game clock: with the mini-game paused (time scale 0) a scaled wait would hold
// the button down until the game resumed. A cursor object destroyed while it holds a button down
// (its phone left during a click, or between a press and a release command) releases it.

#include <cstdint>

#include "core/event.h"
#include "core/handle.h"
#include "core/input.h"
#include "core/network_behaviour.h"
#include "core/routine.h"
#include "core/vector.h"
#include "link/cursor_buttons.h"
#include "link/special_action_clic_type.h"

namespace tiltaim {

class Runtime;
class ServerCursorCommand;
class ServerCursorSelect;

class ClientCursor : public NetworkBehaviour {
  TILTAIM_COMPONENT(ClientCursor)

 public:
  // Seconds of real time between the press and the release of the two timed clicks.
  static constexpr float TimeToDoubleAction = 0.05f;
  // The mode's bit in the replicated change mask.
  static constexpr std::uint32_t kSpecialActionClicBit = 1u;
  // The phone status's bit in the replicated change mask, and its flags on the wire.
  static constexpr std::uint32_t kPhoneStatusBit = 2u;
  static constexpr std::uint8_t kDrivesFlag = 1u;
  static constexpr std::uint8_t kPausedFlag = 2u;
  // Phone preference: the special-action mode last chosen here, as its member value (integer).
  static constexpr const char* kReloadClickKey = "ReloadClick";
  // The mode of a phone that has not chosen one: the right button, which is what the tutorial
  // and the mini-game teach the off-screen reload to click. With Nothing a new user's first
  // reload would click nothing.
  static constexpr SpecialActionClicType kDefaultReloadClick = SpecialActionClicType::RightClic;
  // Phone: the mode stored under "ReloadClick", or kDefaultReloadClick when none is stored.
  static SpecialActionClicType StoredReloadClick();

  // --- process-wide state, one per runtime (main thread only) ---
  struct State {
    // Cache of this device's cursor object; see InstanceLocal.
    Ref<ClientCursor> _clientCursor;
    // Phone: the precise-aim override is active. One flag per phone program, shared by every
    // cursor object in it; cleared by RpcFireDone (see below) and when this phone's connection
    // ends.
    bool OverrideMouse = false;
    // Phone: the overriding pointer position, screen fractions.
    Vec2 OverrideMouseCoord{0.0f, 0.0f};
    // Phone: what keeps the override on: precise presses still held on the fire screen, and the
    // fires sent from their releases that the desktop has not answered yet. RpcFireDone ends the
    // override only once neither is left, so the answer to a first tap does not end the freeze
    // of a second one; the end of this phone's own cursor object (its connection) ends it at
    // once.
    int OverridePressesHeld = 0;
    int OverrideFiresUnanswered = 0;
    // Phone: raised with the new value when the desktop pauses or resumes this phone's own
    // cursor (its options bar's pause), as the change arrives.
    Event<bool> PausedFromDesktopChanged;
    // Desktop: the pixel size of the monitor the phones aim at, which every phone is told
    // (RpcMonitorSize); 0 while unknown. Phone: the size its desktop told, 0 until told (and
    // again once this phone's own cursor object is gone).
    std::uint32_t MonitorWidthPx = 0;
    std::uint32_t MonitorHeightPx = 0;
  };
  // The state of `runtime`, or of the current runtime.
  static State& state(Runtime& runtime);
  static State& state();
  // Ends the override when nothing keeps it on (in the current runtime).
  static void EndOverrideIfUnheld();
  // Desktop: the aimed monitor's size is now `width_px` x `height_px`. When it changed, every
  // phone is told at once (through any cursor object: a remote call reaches every phone, and
  // every phone holds every player object); a phone that connects later is told by its own
  // cursor's start.
  static void AimedMonitorSize(Runtime& runtime, std::uint32_t width_px, std::uint32_t height_px);

  // This device's cursor object, or nullptr. Desktop role: the selector's current cursor.
  // Phone role: the cursor of this phone's own player object; a destroyed one counts as absent
  // and is replaced by the next local player's.
  static ClientCursor* InstanceLocal();

  // --- per object ---
  // Phone: the position stream is on. The phone's own new cursor starts with it set when a
  // calibration was made earlier in this runtime (a reconnection keeps the calibrated centre).
  // Desktop: this phone may drive the cursor (set when it connects, flipped by the options bar's
  // pause; see desktop/server_cursor_select.h). Not replicated: every process has its own copy.
  bool GyroCalibrated = false;
  // The special-action mode, replicated from the desktop to the phones.
  SpecialActionClicType SpecialActionClic_ = SpecialActionClicType::Nothing;
  // Phone: the pointer computed this frame, sent or not. Desktop: the latest position received
  // (the last finite one). Screen fractions.
  float _currentMousePosPercentX = 0.0f;
  float _currentMousePosPercentY = 0.0f;
  // Desktop: the real (unscaled) frame time, seconds, at which the latest position was handled.
  // Real time, so the selector's freshness window keeps running while the game clock stands.
  float _lastTimeUpdateMousePos = 0.0f;
  // Desktop: the selector whose injection component carries this cursor's button events; set
  // and cleared by the selector.
  Ref<ServerCursorSelect> ServerOnlyServerCursorSelect_;

  // Desktop: whether this phone drives the desktop cursor, and whether the options bar paused
  // it (its GyroCalibrated copy is clear), worked out each frame. Phone: the desktop's word on
  // both, replicated.
  bool DrivesPointer = false;
  bool PausedFromDesktop = false;

  // The mode of this process's copy.
  SpecialActionClicType SpecialActionClic() const { return SpecialActionClic_; }
  // Desktop role: sets the mode and replicates a change. Phone role: asks the desktop with
  // CmdChangeReloadOption and remembers the choice under "ReloadClick"; this copy changes only
  // when the desktop's update arrives.
  void SetSpecialActionClic(SpecialActionClicType value);

  // --- commands, sent by the owning phone (elsewhere: an error line, nothing sent) ---
  void CmdUpdateMousePosition(float x, float y);
  void CmdLeftClic();
  void CmdLeftRelease();
  void CmdRightClic();
  void CmdRightRelease();
  void CmdFire();
  void CmdReload();
  void CmdSpecialActionClic();
  void CmdSpecialActionRelease();
  void CmdChangeReloadOption(std::int32_t newReloadClickType);
  // Asks the desktop to let this phone drive its cursor.
  void CmdRequestDrive();
  // --- remote calls, sent by the desktop to every phone holding the object ---
  void RpcFireDone();
  // The pixel size of the monitor the desktop aims its phones at.
  void RpcMonitorSize(std::uint32_t width_px, std::uint32_t height_px);

  // Desktop: presses / releases the special-action button of the current mode (right or
  // middle; any other mode does nothing).
  void SpecialActionClicAction();
  void SpecialActionReleaseAction();

  // Desktop routines: a left click, then RpcFireDone; a special-action click. Each command
  // starts one of its own; running ones are neither cancelled nor merged.
  Routine DoFire();
  Routine DoSpecialAction();

  // Desktop: whether any position has been received. Until then the cursor has nothing to
  // show, whatever _lastTimeUpdateMousePos says.
  bool HasMousePosition() const { return has_mouse_position_; }

  // Which buttons this cursor holds down on the desktop.
  const CursorButtons& buttons() const { return buttons_; }

  bool on_serialize(Writer& writer, StatePart part) override;
  void on_deserialize(Reader& reader, StatePart part) override;

 protected:
  void declare_remote_calls(RemoteCallTable& calls) override;
  void on_start() override;
  void on_late_update() override;
  void on_destroy() override;
  // Desktop: the phone's connection was lost and its place is kept; it cannot send the
  // releases of what it holds, so they are made here.
  void on_owner_lost() override;

 private:
  // Handlers run on the desktop's copy (commands) or on each phone's copy (the remote call).
  void handle_update_mouse_position(float x, float y);
  void handle_left_clic();
  void handle_left_release();
  void handle_right_clic();
  void handle_right_release();
  void handle_fire();
  void handle_reload();
  void handle_special_action_clic();
  void handle_special_action_release();
  void handle_change_reload_option(std::int32_t newReloadClickType);
  void handle_request_drive();
  void handle_fire_done();
  // Desktop: works out DrivesPointer and PausedFromDesktop and marks a change for the phones.
  void refresh_phone_status();
  std::uint8_t phone_status_flags() const;
  // Phone: takes the flags of the desktop's copy.
  void take_phone_status_flags(std::uint8_t flags);
  void handle_monitor_size(std::uint32_t width_px, std::uint32_t height_px);

  // The back-link's injection component, or nullptr.
  ServerCursorCommand* command_link() const;
  void press_special(SpecialActionClicType mode, const char* where);
  void release_special(SpecialActionClicType mode, const char* where);
  // This frame's real time, seconds since the runtime started.
  double real_time_s() const;
  // Whether this frame is the one nearest to `until_s` (real time) or later.
  bool real_time_reached(double until_s) const;

  CursorButtons buttons_;
  bool has_mouse_position_ = false;
  // Phone: this is this phone's own cursor (known at start; the registry may forget it first
  // when the object goes).
  bool own_phone_cursor_ = false;
};

}  // namespace tiltaim
