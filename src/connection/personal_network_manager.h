#pragma once
// The connection manager: the one component that drives the networking layer in both roles. It
// holds the role flag, keeps LAN discovery running (desktop: broadcasting, phone: listening),
// keeps the desktop's server running, connects the phone on request, drops and rebuilds the
// phone's connection after the application resumes, and turns the user's leave request (the
// phone's back key, the desktop's exit button) into a press-twice confirmation.
//
// Its state is process-wide (held by the runtime, see State) and outlives every scene; the
// component itself sits on an object that survives scene loads, one per runtime (a second one
// woken on the same object removes itself). Everything runs on the main thread.
//
// Timing: the periodic check runs on the first frame at which more than 3.0 s of real frame time
// has gathered since the previous one; the timer starts at 2.0 s, so the first check comes about
// 1 s after the component starts updating. The checks count real time so that they go on while
// the mini-game holds scaled time at 0 (paused or over).
//
// With --verbose it logs "player registry: N players" whenever the registered player objects
// change, so a person or a test reading the log sees who is connected.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/handle.h"
#include "core/result.h"
#include "core/routine.h"

namespace tiltaim {

class Discovery;
class GameObject;
class Runtime;

class PersonalNetworkManager : public Component {
  TILTAIM_COMPONENT(PersonalNetworkManager)
 public:
  // Placed in every announcement by both roles; announcements with another key are not heard.
  static constexpr std::int32_t BroadcastKey = 0x7417A13D;
  // Seconds of real frame time between two periodic checks; reaching it exactly is not enough.
  static constexpr float kCheckInterval_s = 3.0f;
  // Seconds already on the timer when a manager is made, so its first check comes after ~1 s.
  static constexpr float kInitialTimer_s = 2.0f;

  // --- process-wide state: one per runtime, held by it (the program has one runtime for its
  // whole life, so it outlives every scene) ---
  struct State {
    // The role flag: true in the desktop role; the phone build clears it when its manager wakes.
    bool ServerDesign = true;
    // The address this phone last asked to connect to; cleared only by a confirmed disconnect.
    // Memory only, never stored.
    std::string lastConnectionIp;
    // The fingerprint of the key the desktop at lastConnectionIp proved in its handshake, once a
    // connection to it was accepted; empty before that. Connecting to another address or a
    // confirmed disconnect clears it. AutoRejoin rejoins only a desktop announcing this key.
    std::string lastConnectionKey;
    // The discovery facility this manager drives, taken from the platform when it starts; null
    // before that. NOTE: a platform service, not owned; it outlives every component.
    Discovery* discovery = nullptr;
    // Set when a manager has started; the timed checks do nothing before that.
    bool ComponentStarted = false;
    // Desktop: why the latest attempt to start the server failed; see
    // last_server_start_failure.
    std::optional<Error> server_start_failure;
  };
  // The state of `runtime`, or of the current runtime.
  static State& state(Runtime& runtime);
  static State& state();

  // Seconds of real frame time gathered towards the next periodic check.
  float currentTimer = kInitialTimer_s;

  // Phone: connects to `ServerIp` (passed on unchecked; the networking layer refuses what it
  // cannot use) unless the networking layer is already active, in which case nothing changes.
  static void Connect(const std::string& ServerIp);
  // The user's request to leave: asks the press-twice banner, and on a confirmed press quits,
  // disconnects the phone or takes the desktop back to "Game", by role and active scene.
  static void ManualDisconnect();
  // Phone: stops listening until the next periodic check. Desktop: nothing.
  static void StopBroadcast();

  // Whether a check restarts what runs (the periodic check does not; a resume does).
  enum class Reset { IfStopped, Force };

  // Routines, started on a component. Keeps discovery running in the role's mode; with
  // Reset::Force it restarts it (the received table starts empty again). Acts one frame later.
  static Routine CheckBroadcast(Reset forceReset);
  // Desktop: keeps the server running; with Reset::Force it asks for it again even while it runs
  // (one frame later). Phone: with Reset::Force it drops the client at once; otherwise nothing.
  // Every failed start is an error line saying why and what to do (another program holds the
  // port: close it, or choose another with --port), and is kept for the status below.
  Routine CheckClientServerOpen(Reset forceReset);

  // Desktop: why the latest attempt to start the server failed, for a window to show that the
  // server is not running and why; empty before the first attempt and once a start succeeded.
  static const std::optional<Error>& last_server_start_failure() {
    return state().server_start_failure;
  }

 protected:
  void on_wake() override;
  void on_start() override;
  void on_update() override;
  void on_application_pause(bool paused) override;

 private:
  void log_player_count();
  // Phone: keeps lastConnectionKey up to date while a connection is accepted.
  void remember_connection_key();

  bool removed_ = false;                         // a duplicate on the same object, on its way out
  std::vector<Ref<GameObject>> logged_players_;  // the registry as last logged
};

}  // namespace tiltaim
