/*
 * Decides how a window is drawn from the facts passed in, and probes the device folder for a
 * usable GPU. The first rule that matches wins: a forced renderer, then SDL's own driver setting,
 * then the GPU test.
 */
#include "platform/sdl/renderer_choice.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tiltaim {

RendererChoice choose_renderer(const RendererFacts& facts) {
  RendererChoice c;
  if (facts.forced == "software") return {RendererPick::Software, "TILTAIM_RENDERER=software", ""};
  if (facts.forced == "accelerated")
    return {RendererPick::Accelerated, "TILTAIM_RENDERER=accelerated", ""};
  // An unknown value only warns and the rules below still choose: "gpu" on a Linux desktop with no
  // device and no SDL driver set gives Software plus this warning.
  if (!facts.forced.empty() && facts.forced != "auto")
    c.warning = "TILTAIM_RENDERER=" + facts.forced +
                " is not a renderer: set it to software, accelerated or auto (chosen here)";
  if (!facts.sdl_driver.empty()) {
    c.pick = RendererPick::SdlDecides;
    c.reason = "SDL_RENDER_DRIVER=" + facts.sdl_driver;
  } else if (facts.linux_desktop && !facts.gpu_device) {
    c.pick = RendererPick::Software;
    c.reason = "no GPU (no /dev/dri/renderD*)";
  } else if (facts.linux_desktop && facts.x11 && !facts.direct_rendering) {
    c.pick = RendererPick::Software;
    c.reason = "the X server offers no direct rendering (no DRI3/DRI2, or not a local display)";
  } else {
    c.pick = RendererPick::Accelerated;
    c.reason = "a GPU";
  }
  return c;
}

bool gpu_device_present(const std::string& dev_dir) {
  // A device this user may not open (not in the "render" group) is no GPU for this process.
  const auto usable = [](const std::string& path) {
    return ::access(path.c_str(), R_OK | W_OK) == 0;
  };
  // With the error code, a missing dri folder means an empty loop instead of an exception, and the
  // NVIDIA check still runs.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dev_dir + "/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0 && usable(entry.path().string()))
      return true;
  return usable(dev_dir + "/nvidiactl");
}

}  // namespace tiltaim
