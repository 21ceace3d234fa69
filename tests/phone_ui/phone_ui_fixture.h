#pragma once
// The phone's controller screens on a connected phone (see link/phone_fixture.h): a carousel of
// recording screens beside a recording game view, built the way a scene builds them.

#include <memory>
#include <string>
#include <vector>

#include "core/stick_arcade.h"
#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/rect_transform.h"
#include "link/phone_fixture.h"
#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim::test {

// The arcade events a screen received, as "Name:Operation".
inline std::vector<std::string>& arcade_log() {
  static std::vector<std::string> log;
  return log;
}

struct RecordingScreen : Component, I_StickArcade {
  TILTAIM_COMPONENT(RecordingScreen)
  void note(const char* operation) {
    arcade_log().push_back(game_object().name() + ":" + operation);
  }
  void ButtonStickPress() override { note("StickPress"); }
  void ButtonStickRelease() override { note("StickRelease"); }
  void ButtonAPress() override { note("APress"); }
  void ButtonARelease() override { note("ARelease"); }
  void ButtonBPress() override { note("BPress"); }
  void ButtonBRelease() override { note("BRelease"); }
};

// "Blink" restarts a short state; the test reads the trigger before the late update takes it.
inline std::shared_ptr<const AnimatorController> blink_controller() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->add_state("Idle");
    c->add_state("Blink");
    c->add_any_state_transition("Blink", "Blink");
    return c;
  }();
  return controller;
}

inline constexpr Colour kOnColour{1, 0, 0, 1};
inline constexpr Colour kOffColour{0, 0, 1, 1};

class PhoneUiFixture : public PhoneFixture {
 protected:
  // A controller with one screen per name (each recording its arcade events and blinkable),
  // built in one batch; `extra` adds components to the screens before the carousel wakes.
  UIGameClientScreen& build_carousel(const std::vector<std::string>& names,
                                     const std::function<void(GameObject&)>& extra = {}) {
    Runtime::BuildBatch batch(runtime_);
    GameObject& root = runtime_.create_object("Controller");
    menu_ = &root.create_child("OptionMenu");
    for (const std::string& name : names) {
      GameObject& screen = menu_->create_child(name);
      screen.set_active(false);
      screen.add_component<RecordingScreen>();
      screen.add_component<Animator>().set_controller(blink_controller());
      if (extra) extra(screen);
    }
    GameObject& strip = root.create_child("Sliders");
    strip.add_component<RectTransform>();
    for (Colour c : {kOnColour, kOffColour}) {
      GameObject& t = strip.create_child("Template");
      t.add_component<RectTransform>().size_delta = {30, 20};
      t.add_component<Image>().colour = c;
    }
    game_ = &root.create_child("Game");
    game_->set_active(false);
    game_->add_component<RecordingScreen>();
    GameObject& menu_button = root.create_child("MenuButton");
    auto& blink_menu = menu_button.add_component<Animator>();
    blink_menu.set_controller(blink_controller());
    auto& carousel = root.create_child("Carousel").add_component<UIGameClientScreen>();
    carousel.OptionMenu = Ref<GameObject>(menu_);
    carousel.Sliders = Ref<GameObject>(&strip);
    carousel.NoMenu = Ref<GameObject>(game_);
    carousel.blinkMenu = Ref<Animator>(&blink_menu);
    return carousel;
  }

  // Which screens are active, by name.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < menu_->child_count(); ++i)
      if (menu_->child(i).active_self() && !menu_->child(i).destroy_requested())
        out.push_back(menu_->child(i).name());
    return out;
  }

  // The calibrated flag of this phone's cursor, as the calibration sets it.
  void calibrated(bool on) {
    ClientCursor* local = ClientCursor::InstanceLocal();
    ASSERT_NE(local, nullptr);
    local->GyroCalibrated = on;
  }

  // The commands the desktop received, by name, positions left out.
  std::vector<std::string> commands_sent() const {
    static const char* const names[] = {"CmdLeftClic",
                                        "CmdLeftRelease",
                                        "CmdRightClic",
                                        "CmdRightRelease",
                                        "CmdFire",
                                        "CmdReload",
                                        "CmdSpecialActionClic",
                                        "CmdSpecialActionRelease",
                                        "CmdChangeReloadOption"};
    std::vector<std::string> out;
    for (const SeenCall& c : desktop_.commands())
      for (const char* name : names)
        if (c.is(name)) out.push_back(name);
    return out;
  }
  // The positions the desktop received, screen fractions.
  std::vector<Vec2> positions_sent() const {
    std::vector<Vec2> out;
    for (const SeenCall& c : desktop_.commands_named("CmdUpdateMousePosition"))
      out.push_back({c.f32(0), c.f32(1)});
    return out;
  }

  GameObject* menu_ = nullptr;
  GameObject* game_ = nullptr;
};

}  // namespace tiltaim::test
