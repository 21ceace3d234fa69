#include "link/client_cursor.h"

#include <cmath>
#include <optional>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/network_player_manager.h"
#include "connection/personal_network_manager.h"
#include "core/game_object.h"
#include "core/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"

namespace tiltaim {

ClientCursor::State& ClientCursor::state(Runtime& runtime) {
  return runtime.state<State>();
}

ClientCursor::State& ClientCursor::state() {
  return Runtime::current_state<State>();
}

ClientCursor* ClientCursor::InstanceLocal() {
  Runtime& runtime = Runtime::current();
  Ref<ClientCursor>& cache = state(runtime)._clientCursor;
  if (PersonalNetworkManager::state(runtime).ServerDesign) {
    cache = ServerCursorSelect::state(runtime)._currentCursor;
    return cache.get();
  }
  if (ClientCursor* cached = cache.get()) return cached;
  GameObject* mine = NetworkPlayerManager::state(runtime).MyPlayer.get();
  if (!mine) return nullptr;
  cache = Ref<ClientCursor>(mine->get_component<ClientCursor>());
  return cache.get();
}

SpecialActionClicType ClientCursor::StoredReloadClick() {
  const Preferences* prefs = platform().prefs;
  if (!prefs || !prefs->has_key(kReloadClickKey)) return kDefaultReloadClick;
  return static_cast<SpecialActionClicType>(prefs->get_int(kReloadClickKey, 0));
}

void ClientCursor::SetSpecialActionClic(SpecialActionClicType value) {
  if (PersonalNetworkManager::state(game_object().runtime()).ServerDesign) {
    if (value == SpecialActionClic_) return;
    SpecialActionClic_ = value;
    set_dirty_bit(kSpecialActionClicBit);
    return;
  }
  CmdChangeReloadOption(static_cast<std::int32_t>(value));
  if (Preferences* prefs = platform().prefs)
    prefs->set_int(kReloadClickKey, static_cast<int>(value));
}

// --- sending -----------------------------------------------------------------------------------

void ClientCursor::CmdUpdateMousePosition(float x, float y) {
  send_command("CmdUpdateMousePosition", x, y);
}
void ClientCursor::CmdLeftClic() {
  send_command("CmdLeftClic");
}
void ClientCursor::CmdLeftRelease() {
  send_command("CmdLeftRelease");
}
void ClientCursor::CmdRightClic() {
  send_command("CmdRightClic");
}
void ClientCursor::CmdRightRelease() {
  send_command("CmdRightRelease");
}
void ClientCursor::CmdFire() {
  send_command("CmdFire");
}
void ClientCursor::CmdReload() {
  send_command("CmdReload");
}
void ClientCursor::CmdSpecialActionClic() {
  send_command("CmdSpecialActionClic");
}
void ClientCursor::CmdSpecialActionRelease() {
  send_command("CmdSpecialActionRelease");
}
void ClientCursor::CmdChangeReloadOption(std::int32_t newReloadClickType) {
  send_command("CmdChangeReloadOption", newReloadClickType);
}
void ClientCursor::CmdRequestDrive() {
  send_command("CmdRequestDrive");
}
void ClientCursor::RpcFireDone() {
  send_rpc("RpcFireDone");
}
void ClientCursor::RpcMonitorSize(std::uint32_t width_px, std::uint32_t height_px) {
  send_rpc("RpcMonitorSize", width_px, height_px);
}

void ClientCursor::declare_remote_calls(RemoteCallTable& calls) {
  calls.command("CmdUpdateMousePosition", &ClientCursor::handle_update_mouse_position,
                Delivery::UnreliableSequenced);
  calls.command("CmdLeftClic", &ClientCursor::handle_left_clic);
  calls.command("CmdLeftRelease", &ClientCursor::handle_left_release);
  calls.command("CmdRightClic", &ClientCursor::handle_right_clic);
  calls.command("CmdRightRelease", &ClientCursor::handle_right_release);
  calls.command("CmdFire", &ClientCursor::handle_fire);
  calls.command("CmdReload", &ClientCursor::handle_reload);
  calls.command("CmdSpecialActionClic", &ClientCursor::handle_special_action_clic);
  calls.command("CmdSpecialActionRelease", &ClientCursor::handle_special_action_release);
  calls.command("CmdChangeReloadOption", &ClientCursor::handle_change_reload_option);
  calls.command("CmdRequestDrive", &ClientCursor::handle_request_drive);
  calls.rpc("RpcFireDone", &ClientCursor::handle_fire_done);
  calls.rpc("RpcMonitorSize", &ClientCursor::handle_monitor_size);
}

// --- phone side --------------------------------------------------------------------------------

void ClientCursor::on_start() {
  if (is_server()) {
    // This start comes a frame after the object's spawn went out, so its phone holds it.
    const State& s = state(game_object().runtime());
    if (s.MonitorWidthPx > 0 && s.MonitorHeightPx > 0)
      RpcMonitorSize(s.MonitorWidthPx, s.MonitorHeightPx);
    return;
  }
  // Only the phone's own cursor pushes its mode: the desktop's new copy starts at Nothing at
  // every connection. Other phones' cursors here cannot send commands. A phone that never chose
  // pushes the default and stores it, so the first connection fixes the choice the screen shows.
  if (!is_client() || !has_authority()) return;
  own_phone_cursor_ = true;
  // A phone calibrated earlier in this process (before it lost and rebuilt its connection)
  // still holds a valid centre; its new cursor streams at once, since no screen would send the
  // user to calibrate again and the pointer would otherwise stay dead.
  if (GyroToMouseConvertor::IsCalibrationDone()) GyroCalibrated = true;
  SetSpecialActionClic(StoredReloadClick());
}

void ClientCursor::on_late_update() {
  if (is_server()) {
    refresh_phone_status();
    return;
  }
  if (!is_client()) return;
  // The aim pointer's update of this frame has already run; no change detection on purpose, so
  // a phone held still keeps the desktop's freshness window open.
  Runtime& runtime = game_object().runtime();
  const State& s = state(runtime);
  const Vec2 pos = s.OverrideMouse ? s.OverrideMouseCoord
                                   : GyroToMouseConvertor::state(runtime).MediumMouseCoordinate;
  _currentMousePosPercentX = pos.x;
  _currentMousePosPercentY = pos.y;
  if (GyroCalibrated) CmdUpdateMousePosition(pos.x, pos.y);
}

void ClientCursor::EndOverrideIfUnheld() {
  State& s = state();
  if (s.OverridePressesHeld <= 0 && s.OverrideFiresUnanswered <= 0) s.OverrideMouse = false;
}

void ClientCursor::handle_fire_done() {
  // Another phone's fire answers none of ours; it still ends an override nothing holds.
  State& s = state(game_object().runtime());
  if (own_phone_cursor_ && s.OverrideFiresUnanswered > 0) --s.OverrideFiresUnanswered;
  EndOverrideIfUnheld();
}

// --- desktop side ------------------------------------------------------------------------------

void ClientCursor::handle_update_mouse_position(float x, float y) {
  // A fraction that is not finite cannot become a pixel (the conversion would be undefined);
  // the desktop keeps the last good position and its time.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  _currentMousePosPercentX = x;
  _currentMousePosPercentY = y;
  _lastTimeUpdateMousePos = static_cast<float>(real_time_s());
  has_mouse_position_ = true;
  // The driving phone's position moves the cursor now rather than at the next frame (up to a
  // whole desktop frame later); the selector ignores the other phones'.
  if (ServerCursorSelect* select = ServerOnlyServerCursorSelect_.get())
    select->PositionArrived(*this);
}

ServerCursorCommand* ClientCursor::command_link() const {
  ServerCursorSelect* select = ServerOnlyServerCursorSelect_.get();
  return select ? select->CommandFor(*this) : nullptr;
}

void ClientCursor::handle_left_clic() {
  buttons_.press(MouseButton::Left, command_link(), "ClientCursor.CmdLeftClic");
}
void ClientCursor::handle_left_release() {
  buttons_.release(MouseButton::Left, command_link(), "ClientCursor.CmdLeftRelease");
}
void ClientCursor::handle_right_clic() {
  buttons_.press(MouseButton::Right, command_link(), "ClientCursor.CmdRightClic");
}
void ClientCursor::handle_right_release() {
  buttons_.release(MouseButton::Right, command_link(), "ClientCursor.CmdRightRelease");
}
void ClientCursor::handle_fire() {
  start_routine(DoFire());
}
void ClientCursor::handle_reload() {
  start_routine(DoSpecialAction());
}
void ClientCursor::handle_special_action_clic() {
  SpecialActionClicAction();
}
void ClientCursor::handle_special_action_release() {
  SpecialActionReleaseAction();
}
void ClientCursor::handle_change_reload_option(std::int32_t newReloadClickType) {
  SetSpecialActionClic(static_cast<SpecialActionClicType>(newReloadClickType));
}
void ClientCursor::handle_request_drive() {
  // A phone that no selector has linked yet has nothing to drive; it drives once linked.
  if (ServerCursorSelect* select = ServerOnlyServerCursorSelect_.get()) select->HandOver(*this);
  refresh_phone_status();
}

void ClientCursor::refresh_phone_status() {
  // Looked at every frame rather than at each change: the driving phone changes in several
  // places (a connection, a leave, a hand-over) and the pause in the options bar.
  const bool drives =
      ServerCursorSelect::state(game_object().runtime())._currentCursor.get() == this;
  // A phone no selector has linked drives nothing and so is not paused either.
  const bool paused = ServerOnlyServerCursorSelect_.get() != nullptr && !GyroCalibrated;
  if (drives == DrivesPointer && paused == PausedFromDesktop) return;
  DrivesPointer = drives;
  PausedFromDesktop = paused;
  set_dirty_bit(kPhoneStatusBit);
}

namespace {

// The button a special-action mode clicks; none for Nothing or a value outside the members.
std::optional<MouseButton> special_button(SpecialActionClicType mode) {
  switch (mode) {
    case SpecialActionClicType::RightClic:
      return MouseButton::Right;
    case SpecialActionClicType::MiddleClic:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace

void ClientCursor::press_special(SpecialActionClicType mode, const char* where) {
  if (const auto button = special_button(mode)) buttons_.press(*button, command_link(), where);
}

void ClientCursor::release_special(SpecialActionClicType mode, const char* where) {
  if (const auto button = special_button(mode)) buttons_.release(*button, command_link(), where);
}

void ClientCursor::SpecialActionClicAction() {
  press_special(SpecialActionClic_, "ClientCursor.SpecialActionClicAction");
}

void ClientCursor::SpecialActionReleaseAction() {
  release_special(SpecialActionClic_, "ClientCursor.SpecialActionReleaseAction");
}

double ClientCursor::real_time_s() const {
  return game_object().runtime().time().unscaled_time_s;
}

bool ClientCursor::real_time_reached(double until_s) const {
  // The frame that starts nearest to the deadline ends the wait: 0.05 s at 60 Hz is three
  // frames, and a frame that starts a little late does not add a fourth.
  const FrameTime& t = game_object().runtime().time();
  return t.unscaled_time_s + 0.5 * t.unscaled_delta_s >= until_s;
}

Routine ClientCursor::DoFire() {
  buttons_.press(MouseButton::Left, command_link(), "ClientCursor.DoFire");
  // Commands are handled between frames: the press happened at the start of the coming frame,
  // not at the last one's, so the wait is measured from there.
  co_await next_frame();
  const double until_s = real_time_s() + TimeToDoubleAction;
  while (!real_time_reached(until_s)) co_await next_frame();
  buttons_.release(MouseButton::Left, command_link(), "ClientCursor.DoFire");
  // Also without a back-link: the phone's precise-aim override ends only with this call.
  RpcFireDone();
}

Routine ClientCursor::DoSpecialAction() {
  // The release follows the button that was pressed, even if the mode changes meanwhile.
  const SpecialActionClicType pressed = SpecialActionClic_;
  press_special(pressed, "ClientCursor.DoSpecialAction");
  co_await next_frame();
  const double until_s = real_time_s() + TimeToDoubleAction;
  while (!real_time_reached(until_s)) co_await next_frame();
  release_special(pressed, "ClientCursor.DoSpecialAction");
}

void ClientCursor::AimedMonitorSize(Runtime& runtime, std::uint32_t width_px,
                                    std::uint32_t height_px) {
  State& s = state(runtime);
  if (s.MonitorWidthPx == width_px && s.MonitorHeightPx == height_px) return;
  s.MonitorWidthPx = width_px;
  s.MonitorHeightPx = height_px;
  if (width_px == 0 || height_px == 0) return;
  for (const Ref<GameObject>& player : NetworkPlayerManager::GetAllPlayerGameObject(runtime)) {
    ClientCursor* cursor = player ? player->get_component<ClientCursor>() : nullptr;
    if (cursor && cursor->is_server()) {
      cursor->RpcMonitorSize(width_px, height_px);
      return;
    }
  }
}

void ClientCursor::handle_monitor_size(std::uint32_t width_px, std::uint32_t height_px) {
  // A size no monitor has is not kept: the phone would offer a shape from it.
  if (width_px == 0 || height_px == 0 || width_px > 1000000 || height_px > 1000000) return;
  State& s = state(game_object().runtime());
  s.MonitorWidthPx = width_px;
  s.MonitorHeightPx = height_px;
}

void ClientCursor::on_destroy() {
  if (own_phone_cursor_) {
    // No answer can come any more: the pointer must not stay frozen into the next connection.
    State& s = state(game_object().runtime());
    s.OverrideFiresUnanswered = 0;
    s.OverrideMouse = false;
    // Another desktop may come next: what this one told is not its size.
    s.MonitorWidthPx = s.MonitorHeightPx = 0;
  }
  // The routines of this object end at their wait without their release step.
  buttons_.release_all("ClientCursor.on_destroy");
}

void ClientCursor::on_owner_lost() {
  buttons_.release_all("ClientCursor.on_owner_lost");
}

// --- replicated state --------------------------------------------------------------------------

std::uint8_t ClientCursor::phone_status_flags() const {
  return static_cast<std::uint8_t>((DrivesPointer ? kDrivesFlag : 0u) |
                                   (PausedFromDesktop ? kPausedFlag : 0u));
}

void ClientCursor::take_phone_status_flags(std::uint8_t flags) {
  const bool was_paused = PausedFromDesktop;
  DrivesPointer = (flags & kDrivesFlag) != 0;
  PausedFromDesktop = (flags & kPausedFlag) != 0;
  if (own_phone_cursor_ && PausedFromDesktop != was_paused)
    state(game_object().runtime()).PausedFromDesktopChanged.raise(PausedFromDesktop);
}

bool ClientCursor::on_serialize(Writer& writer, StatePart part) {
  if (part == StatePart::Full) {
    writer.write_i32(static_cast<std::int32_t>(SpecialActionClic_));
    writer.write_u8(phone_status_flags());
    return true;
  }
  const std::uint32_t changed = dirty_mask() & (kSpecialActionClicBit | kPhoneStatusBit);
  writer.write_packed_u32(changed);
  if (changed & kSpecialActionClicBit)
    writer.write_i32(static_cast<std::int32_t>(SpecialActionClic_));
  if (changed & kPhoneStatusBit) writer.write_u8(phone_status_flags());
  return changed != 0;
}

void ClientCursor::on_deserialize(Reader& reader, StatePart part) {
  const std::uint32_t changed =
      part == StatePart::Full ? kSpecialActionClicBit | kPhoneStatusBit : reader.read_packed_u32();
  if (changed & kSpecialActionClicBit) {
    const std::int32_t mode = reader.read_i32();
    if (reader.ok()) SpecialActionClic_ = static_cast<SpecialActionClicType>(mode);
  }
  if (changed & kPhoneStatusBit) {
    const std::uint8_t flags = reader.read_u8();
    if (reader.ok()) take_phone_status_flags(flags);
  }
}

}  // namespace tiltaim
