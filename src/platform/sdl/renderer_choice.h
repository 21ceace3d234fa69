#pragma once
// Which of SDL's renderers a window draws with. SDL's own choice is its OpenGL renderer; where
// that OpenGL is Mesa's software rasteriser (no GPU, Xvfb, a remote X display), drawing a frame
// through it costs several times what SDL's software renderer costs, and loading the GL driver
// alone costs tens of megabytes. So where no GPU can draw for this process the window takes the
// software renderer and never loads GL. The test is cheap and made without GL: on Linux a GPU
// is a DRM render node (/dev/dri/renderD*) or NVIDIA's device, and on X11 the server must also
// offer this client direct rendering (DRI3, DRI2, NVIDIA's GLX) over a local socket; elsewhere
// (Windows, macOS, phones) the system's GPU renderer is taken.
//
// The user decides over the test: TILTAIM_RENDERER=software|accelerated forces one (auto, or
// unset, tests), and SDL_RENDER_DRIVER, when set, is left to SDL whatever the test says.
// Does not: tell a render node whose GL is itself software (a virtual GPU without 3D) from a
// real one; TILTAIM_RENDERER=software covers that.

#include <string>
#include <string_view>

namespace tiltaim {

enum class RendererPick {
  Software,     // SDL's software renderer, no GL loaded
  Accelerated,  // SDL's GPU renderer (its software one when that cannot start)
  SdlDecides    // SDL_RENDER_DRIVER names one
};

struct RendererFacts {
  std::string forced;             // TILTAIM_RENDERER as set (empty: not set)
  std::string sdl_driver;         // SDL_RENDER_DRIVER as set (empty: not set)
  bool linux_desktop = false;     // Linux and not Android: where the GPU test means something
  bool gpu_device = false;        // a render node or NVIDIA's device exists
  bool x11 = false;               // the window is on an X server
  bool direct_rendering = false;  // that server offers it (x11_screen.h)
};

struct RendererChoice {
  RendererPick pick = RendererPick::Accelerated;
  std::string reason;   // why, for the log: "no GPU (no /dev/dri/renderD*)", ...
  std::string warning;  // a TILTAIM_RENDERER value that means nothing, said to the user
};

RendererChoice choose_renderer(const RendererFacts& facts);

// Whether this machine has a GPU device a GL driver could open for this user:
// /dev/dri/renderD* (under `dev_dir`, for tests) or NVIDIA's /dev/nvidiactl, readable and
// writable.
bool gpu_device_present(const std::string& dev_dir = "/dev");

}  // namespace tiltaim
