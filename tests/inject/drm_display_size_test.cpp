// The uinput pointer's display size from the kernel's DRM connectors: the first connected and
// enabled connector's first mode; nothing when none is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/inject/drm_display_size.h"
#include "support/process.h"

namespace tiltaim {
namespace {

TEST(DrmDisplaySize, TakesTheFirstConnectedEnabledConnectorsPreferredMode) {
  test::TempDir root;
  EXPECT_FALSE(drm_display_size((root / "none").string())) << "no DRM at all";
  const auto connector = [&](const std::string& name, const char* status, const char* enabled,
                             const char* modes) {
    std::filesystem::create_directories(root / name);
    root.write(name + "/status", status);
    root.write(name + "/enabled", enabled);
    root.write(name + "/modes", modes);
  };
  connector("card0-DP-1", "disconnected\n", "disabled\n", "");
  EXPECT_FALSE(drm_display_size(root.path().string()));
  connector("card0-HDMI-A-1", "connected\n", "disabled\n", "1920x1080\n");  // switched off
  connector("card0-HDMI-A-2", "connected\n", "enabled\n", "2560x1440\n1920x1080\n");
  const auto size = drm_display_size(root.path().string());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width_px, 2560);
  EXPECT_EQ(size->height_px, 1440);
}

}  // namespace
}  // namespace tiltaim
