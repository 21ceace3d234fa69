#pragma once
// The phone as a user runs it, in one process and headless, on the program's real scenes and
// widget tree (see pc_ui/desktop_app_fixture.h, which this runs in the phone role): a window of
// the phone's size, scripted touches routed to the widgets, a fake head-tracking service, and a
// desktop that speaks the protocol by hand over the in-process loopback wire.

#include <string>

#include "aim/fake_head_tracking.h"
#include "link/phone_fixture.h"  // FakeDesktop, held_phone
#include "pc_ui/desktop_app_fixture.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim::test {

class PhoneApp : public DesktopApp {
 protected:
  static constexpr NetId kOwn = 7;

  PhoneApp() {
    use_window(default_window_size(BuildRole::Phone));
    platform().head_tracking = &tracking_;
    hold(0.0f, 0.0f);
    // After the phone's network input: the desktop answers what came in the frame before, and
    // like a desktop it reports every fire done once its click is over.
    runtime().add_pre_frame_hook([this] {
      desktop_.progress();
      const int fires = commands_named("CmdFire");
      for (; answered_fires_ < fires; ++answered_fires_) desktop_.send_rpc(kOwn, "RpcFireDone");
    });
  }
  ~PhoneApp() override { platform().head_tracking = nullptr; }

  // The phone held like a remote; degrees.
  void hold(float yaw_deg, float pitch_deg) { tracking_.rotation = held_phone(yaw_deg, pitch_deg); }

  // Boots the phone, connects it to the desktop and waits for its controller with its own
  // cursor.
  void connect_to_game() {
    boot(BuildRole::Phone);
    PersonalNetworkManager::Connect("127.0.0.1:" + std::to_string(desktop_.port()));
    for (int i = 0; i < 50 && runtime().active_scene() != kSceneGame; ++i) frame();
    ASSERT_EQ(runtime().active_scene(), kSceneGame);
    desktop_.spawn(kOwn, true);
    frames(3);
    ASSERT_NE(ClientCursor::InstanceLocal(), nullptr);
    forget_received();
  }

  // Script lines, then frames until they have all run. Their times count from the frame they
  // start in (the wait holds at once).
  void run_script(const std::string& text) {
    script("wait 1 scene " + runtime().active_scene() + "\n" + text);
    for (int i = 0; i < 1000 && !script_->finished(); ++i) frame();
    ASSERT_TRUE(script_->finished());
    frame();
  }

  UIGameClientScreen& carousel() { return component_of<UIGameClientScreen>("Carousel"); }
  // The names of the carousel's screens, in order.
  std::vector<std::string> screens() {
    std::vector<std::string> out;
    for (const Ref<GameObject>& s : carousel().ScreenList) out.push_back(s->name());
    return out;
  }
  std::string shown_screen() {
    UIGameClientScreen& c = carousel();
    return c.ScreenList.at(static_cast<size_t>(c.CurrentScreen()))->name();
  }
  bool shown(std::string_view name) { return get(name).active_in_hierarchy(); }

  void forget_received() {
    desktop_.forget_received();
    answered_fires_ = 0;
  }
  int commands_named(std::string_view name) const {
    return static_cast<int>(desktop_.commands_named(name).size());
  }

  FakeHeadTracking tracking_;
  FakeDesktop desktop_{wire_};
  int answered_fires_ = 0;
};

}  // namespace tiltaim::test
