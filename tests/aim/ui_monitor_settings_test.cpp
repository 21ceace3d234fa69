// The monitor-settings panel: the generated aspect-ratio choices and which one is selected
// (fresh install, a stored ratio in the table, one that is not), storing a choice and the size,
// never writing at start-up; the desktop's own shape offered while nothing is stored, and chosen;
// the state in words; the ratio preview and the slider-driven picture scale.
#include <gtest/gtest.h>

#include "aim/aim_fixture.h"
#include "aim/gyro_to_mouse_convertor.h"
#include "aim/ui_monitor_settings.h"
#include "aim/ui_screen_ratio_preview.h"
#include "aim/ui_screen_slider_adjustement.h"
#include "core/ui/rect_transform.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"
#include "core/ui/toggle_group.h"
#include "link/client_cursor.h"

namespace tiltaim {
namespace {

using G = GyroToMouseConvertor;

class MonitorSettings : public AimFixture {
 protected:
  // The panel as a scene builds it, with a placeholder left in the list; it starts at the next
  // frame.
  UIMonitorSettings& build() {
    GameObject& panel = runtime_.create_object("Monitor");
    list_ = &panel.create_child("Ratios");
    list_->add_component<ToggleGroup>();
    list_->create_child("Placeholder").add_component<Toggle>();
    slider_ = &panel.create_child("Size").add_component<Slider>();
    auto& settings = panel.add_component<UIMonitorSettings>();
    settings.AspectRatioList = Ref<GameObject>(list_);
    settings.SliderScreenSize = Ref<Slider>(slider_);
    slider_->on_value_changed.subscribe(settings,
                                        [&settings](float v) { settings.SlideScreenSize(v); });
    settings.AspectRatioButton = ObjectTemplate("Ratio", [](GameObject& o) {
      o.create_child("Label").add_component<Text>();
      o.add_component<Toggle>();
    });
    offer_ = &panel.create_child("Offer");
    settings.DesktopRatioOffer = Ref<GameObject>(offer_);
    settings.DesktopRatioCaption = Ref<Text>(&offer_->add_component<Text>());
    picture_ = &panel.create_child("Picture");
    settings.RatioPicture = Ref<GameObject>(picture_);
    settings.ShapeWords = Ref<Text>(&panel.create_child("Shape").add_component<Text>());
    settings.SizeWords = Ref<Text>(&panel.create_child("Size").add_component<Text>());
    runtime_.step(0.02f);
    return settings;
  }
  // The desktop telling its phones the size of the monitor they aim at.
  void desktop_monitor(std::uint32_t width_px, std::uint32_t height_px) {
    ClientCursor::state().MonitorWidthPx = width_px;
    ClientCursor::state().MonitorHeightPx = height_px;
  }

  // The labels of the choices that show, and which of them are on.
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < list_->child_count(); ++i) {
      const GameObject& c = list_->child(i);
      if (c.destroy_requested() || !c.active_self()) continue;
      out.push_back(c.get_component_in_children<Text>()->text);
    }
    return out;
  }
  std::vector<std::string> selected() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < list_->child_count(); ++i) {
      const GameObject& c = list_->child(i);
      if (c.destroy_requested()) continue;
      if (c.get_component<Toggle>()->is_on())
        out.push_back(c.get_component_in_children<Text>()->text);
    }
    return out;
  }
  Toggle& choice(const std::string& label) const {
    for (size_t i = 0; i < list_->child_count(); ++i) {
      const GameObject& c = list_->child(i);
      if (!c.destroy_requested() && c.get_component_in_children<Text>()->text == label)
        return *c.get_component<Toggle>();
    }
    throw std::runtime_error("no choice " + label);
  }

  GameObject* list_ = nullptr;
  Slider* slider_ = nullptr;
  GameObject* offer_ = nullptr;
  GameObject* picture_ = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(MonitorSettings, AFreshInstallListsTheSevenRatiosWith1To1SelectedAndTheMiddleSize) {
  build();
  EXPECT_EQ(labels(), (Strings{"1:1", "16:9", "16:10", "4:3", "3:4", "3:2", "3:1"}));
  EXPECT_EQ(selected(), Strings{"1:1"});
  EXPECT_FLOAT_EQ(slider_->value(), 0.5f);
  runtime_.step(0.02f);
  EXPECT_EQ(list_->child_count(), 7u) << "the placeholder is gone";
  EXPECT_FALSE(prefs_.has_key("ScreenRatioX")) << "showing the panel stores nothing";
  EXPECT_FALSE(prefs_.has_key("screenSize"));
}

TEST_F(MonitorSettings, AStoredRatioSelectsItsChoiceAndOneNotInTheTableSelectsNoneAndStays) {
  const std::pair<Vec2, Strings> cases[] = {{{16, 10}, {"16:10"}}, {{21, 9}, {}}};
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(UIMonitorSettings::label(stored));
    G::SetScreenRatio(stored);
    G::SetScreenSizeAlpha(0.8f);
    build();
    EXPECT_EQ(selected(), expected);
    EXPECT_EQ(G::ScreenRatio(), stored) << "setting the start-up values wrote nothing";
    EXPECT_FLOAT_EQ(slider_->value(), 0.8f);
  }
}

TEST_F(MonitorSettings, PickingAChoiceStoresItsRatioWhateverTheGroupSwitchesOff) {
  build();
  choice("16:9").click();
  EXPECT_EQ(G::ScreenRatio(), (Vec2{16, 9}));
  choice("3:4").click();
  EXPECT_EQ(G::ScreenRatio(), (Vec2{3, 4}));
  EXPECT_EQ(selected(), Strings{"3:4"});
  slider_->set_value(0.25f);
  EXPECT_FLOAT_EQ(G::ScreenSizeAlpha(), 0.25f);
}

TEST_F(MonitorSettings, ThePreviewTakesTheStoredRatioAndTheSlidersScaleThePicture) {
  GameObject& picture = runtime_.create_object("Picture");
  auto& rect = picture.add_component<RectTransform>();
  picture.add_component<UIScreenRatioPreview>().box_px = {400, 300};
  auto& scale = picture.add_component<UIScreenSliderAdjustement>();
  auto& x = runtime_.create_object("X").add_component<Slider>();
  auto& y = runtime_.create_object("Y").add_component<Slider>();
  x.set_range(0, 100);
  y.set_range(0, 100);
  scale._sliderX = Ref<Slider>(&x);
  scale._sliderY = Ref<Slider>(&y);
  G::SetScreenRatio({16, 9});
  runtime_.step(0.02f);
  EXPECT_EQ(rect.size(), (Vec2{400, 225}));
  EXPECT_EQ(picture.transform().local_scale, (Vec3{0.5f, 0.5f, 1}));
  G::SetScreenRatio({3, 4});
  x.set_value(100);
  y.set_value(100);
  runtime_.step(0.02f);
  EXPECT_EQ(rect.size(), (Vec2{225, 300}));
  EXPECT_EQ(picture.transform().local_scale, (Vec3{1.0f, 1.5f, 1}));
}

TEST_F(MonitorSettings, WhileNothingIsStoredTheDesktopsOwnShapeIsOfferedAndOneTapChoosesIt) {
  struct Case {
    std::uint32_t width_px, height_px;
    Vec2 offered;
    Strings selected_after;
  };
  const Case cases[] = {
      {1920, 1080, {16, 9}, {"16:9"}},
      {1366, 768, {16, 9}, {"16:9"}},  // 16:9 to 0.05 %
      {1280, 1024, {5, 4}, {}},        // not in the table: its own shape, no choice on
      {2560, 1080, {64, 27}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width_px) + "x" + std::to_string(c.height_px));
    prefs_.delete_all();
    desktop_monitor(0, 0);
    UIMonitorSettings& settings = build();
    EXPECT_FALSE(offer_->active_self()) << "no offer before the desktop told its size";
    EXPECT_TRUE(picture_->active_self());
    desktop_monitor(c.width_px, c.height_px);
    runtime_.step(0.02f);
    ASSERT_TRUE(offer_->active_self());
    EXPECT_FALSE(picture_->active_self()) << "the offer shows in the picture's place";
    EXPECT_EQ(settings.DesktopRatioCaption->text,
              "Use this computer's shape: " + UIMonitorSettings::label(c.offered) + "\n(" +
                  std::to_string(c.width_px) + " \u00D7 " + std::to_string(c.height_px) +
                  " pixels)");
    EXPECT_EQ(settings.ShapeWords->text, "Shape: 1:1 (not chosen yet)");
    EXPECT_FALSE(prefs_.has_key("ScreenRatioX")) << "offering stores nothing";

    settings.ChooseDesktopRatio();
    EXPECT_EQ(G::ScreenRatio(), c.offered);
    EXPECT_EQ(selected(), c.selected_after);
    runtime_.step(0.02f);
    EXPECT_FALSE(offer_->active_self()) << "a stored shape needs no offer";
    EXPECT_TRUE(picture_->active_self());
    EXPECT_EQ(settings.ShapeWords->text, "Shape: " + UIMonitorSettings::label(c.offered));
    runtime_.destroy(*list_->parent());
    runtime_.step(0.02f);
  }
}

TEST_F(MonitorSettings, AStoredShapeIsNotOfferedAnotherAndTheSizeIsSaidInDegrees) {
  G::SetScreenRatio({4, 3});
  desktop_monitor(1920, 1080);
  UIMonitorSettings& settings = build();
  runtime_.step(0.02f);
  EXPECT_FALSE(offer_->active_self());
  EXPECT_EQ(settings.ShapeWords->text, "Shape: 4:3");
  EXPECT_EQ(settings.SizeWords->text, "Size: 47.5\u00B0 across the shorter side");
  slider_->set_value(1.0f);
  EXPECT_EQ(settings.SizeWords->text, "Size: 90.0\u00B0 across the shorter side");
  choice("16:9").click();
  runtime_.step(0.02f);
  EXPECT_EQ(settings.ShapeWords->text, "Shape: 16:9");
}

}  // namespace
}  // namespace tiltaim
